// The emulator window's keypad and LCD, offscreen: a keypad button reports its code to key
// requests while it is held and for at least a frame's time, a keyboard shortcut does the same
// with the focus on the LCD from the start, the window fits the screen, every key code of the
// table has its button, a typed code is sent while its button is held, the line controls and
// the script's line steps set the link's timing, and the LCD's backlight follows the level.
#include "EmulatedUnit.h"
#include "KeyMap.h"
#include "LcdWidget.h"
#include "MainWindow.h"
#include "RemoteKeys.h"
#include "Script.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

using Clock = EmulatedUnit::Clock;
using std::chrono::milliseconds;

// A key request answered as if it arrived at the given time (the unit's clock, no waiting).
std::uint32_t pollKey(EmulatedUnit &unit, Clock::time_point at = Clock::now())
{
    std::uint8_t frame[] = { 0x01, 0x04, 'i', 0x6E };
    std::vector<std::uint8_t> reply;
    for (const auto &chunk : unit.consume(frame, sizeof frame, at))
        reply.insert(reply.end(), chunk.bytes.begin(), chunk.bytes.end());
    if (reply.size() != 7)
        return 0;
    return std::uint32_t(reply[3]) << 24 | std::uint32_t(reply[4]) << 16
        | std::uint32_t(reply[5]) << 8 | reply[6];
}

QPushButton *buttonFor(QWidget &window, std::uint32_t code)
{
    const QString tip = QStringLiteral("0x%1")
                            .arg(code, 8, 16, QLatin1Char('0'))
                            .toUpper()
                            .replace(QLatin1String("0X"), QLatin1String("0x"));
    for (QPushButton *b : window.findChildren<QPushButton *>()) {
        if (b->toolTip().startsWith(tip))
            return b;
    }
    return nullptr;
}

// The code field (the spin boxes hold line edits of their own).
QLineEdit *codeField(QWidget &window)
{
    for (QLineEdit *field : window.findChildren<QLineEdit *>()) {
        if (field->placeholderText() == QStringLiteral("0x800F0420"))
            return field;
    }
    return nullptr;
}

// The code field's button.
QPushButton *sendButton(QWidget &window)
{
    for (QPushButton *b : window.findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Hold to send"))
            return b;
    }
    return nullptr;
}

class EmulatorWindowTest : public ::testing::Test
{
protected:
    EmulatedUnit m_unit;
    PtyLink m_link { m_unit }; // not started: the window only reads its counters
    MainWindow m_window { m_unit, m_link, EmulatorOptions {}, {} };
};

// A click reports its code for at least 110 ms however short it was, and a button held longer
// reports it for as long as it is held; a keyboard shortcut acts the same.
TEST_F(EmulatorWindowTest, KeypadButtonSendsItsCodeWhileHeldAndForAWholeFrame)
{
    QPushButton *next = buttonFor(m_window, 0x02730C00);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), QStringLiteral("Next"));
    EXPECT_EQ(pollKey(m_unit), EmulatedUnit::NoKey);

    const auto before = Clock::now();
    QTest::mousePress(next, Qt::LeftButton);
    QTest::mouseRelease(next, Qt::LeftButton);
    const auto after = Clock::now();
    EXPECT_EQ(pollKey(m_unit), 0x02730C00u) << "an instant click is still reported";
    EXPECT_EQ(pollKey(m_unit, before + milliseconds(105)), 0x02730C00u);
    EXPECT_EQ(pollKey(m_unit, after + milliseconds(111)), EmulatedUnit::NoKey);

    QTest::mousePress(next, Qt::LeftButton);
    const auto held = Clock::now() + std::chrono::seconds(10);
    EXPECT_EQ(pollKey(m_unit, held), 0x02730C00u) << "held: reported for as long as it is held";
    QTest::mouseRelease(next, Qt::LeftButton);
    EXPECT_EQ(pollKey(m_unit, held + milliseconds(1)), EmulatedUnit::NoKey);

    QTest::keyPress(&m_window, Qt::Key_Right);
    QTest::keyRelease(&m_window, Qt::Key_Right);
    EXPECT_EQ(pollKey(m_unit), 0x02730C00u);
    EXPECT_EQ(pollKey(m_unit, Clock::now() + milliseconds(111)), EmulatedUnit::NoKey);
}

// The keyboard reaches the keypad from the start (the focus is on the LCD, not in the first
// spin box, which would take the digits), and a click on the LCD takes the focus back.
TEST_F(EmulatorWindowTest, ShortcutsWorkAtStartAndAClickOnTheLcdTakesTheFocusBack)
{
    m_window.show();
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    auto *lcd = m_window.findChild<LcdWidget *>();
    ASSERT_NE(lcd, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), lcd);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(pollKey(m_unit), 0x02730C00u);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(pollKey(m_unit, Clock::now() + milliseconds(111)), EmulatedUnit::NoKey);

    QSpinBox *spin = m_window.findChild<QSpinBox *>();
    ASSERT_NE(spin, nullptr);
    spin->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), spin);
    QTest::mouseClick(lcd, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), lcd);
}

// The window fits a 1280 x 800 screen (the frame log hidden) with room for a title bar, and a
// position given on the command line is kept within the screen.
TEST_F(EmulatorWindowTest, WindowFitsTheScreenWhereverItIsPlaced)
{
    const QSize size = m_window.sizeHint();
    EXPECT_LE(size.width(), 1280);
    EXPECT_LE(size.height(), 760);
    m_window.resize(size);
    m_window.show();
    const QRect area = m_window.screen()->availableGeometry();
    m_window.placeWithinScreen(area.left() + 10, area.top() + 10);
    EXPECT_EQ(m_window.frameGeometry().topLeft(), area.topLeft() + QPoint(10, 10));
    m_window.placeWithinScreen(area.right() - 10, area.bottom() - 10);
    if (m_window.frameGeometry().width() <= area.width()) {
        EXPECT_LE(m_window.frameGeometry().right(), area.right());
    }
    if (m_window.frameGeometry().height() <= area.height()) {
        EXPECT_LE(m_window.frameGeometry().bottom(), area.bottom());
    }
    EXPECT_GE(m_window.frameGeometry().left(), area.left());
    EXPECT_GE(m_window.frameGeometry().top(), area.top());
}

TEST_F(EmulatorWindowTest, EveryKeyOfTheTableHasOneButton)
{
    int count = 0;
    const RemoteKey *keys = remoteKeys(count);
    std::set<std::uint32_t> codes;
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(codes.insert(keys[i].code).second) << std::hex << keys[i].code;
        EXPECT_NE(buttonFor(m_window, keys[i].code), nullptr) << std::hex << keys[i].code;
    }
    // 37 remote codes and the unit's five keys.
    EXPECT_EQ(codes.size(), 42u);
    EXPECT_EQ(codes.count(0x88888802), 1u);
    // Every row of the application's key table has its button, labelled with the row's name.
    for (const KeyRow *row = keyRowsBegin(); row != keyRowsEnd(); ++row) {
        EXPECT_EQ(codes.count(row->code), 1u) << std::hex << row->code;
        QPushButton *button = buttonFor(m_window, row->code);
        if (button)
            EXPECT_EQ(button->text().toStdString(), row->name) << std::hex << row->code;
    }
}

TEST_F(EmulatorWindowTest, TypedCodeIsSentWhileItsButtonIsHeld)
{
    QLineEdit *field = codeField(m_window);
    ASSERT_NE(field, nullptr);
    QPushButton *send = sendButton(m_window);
    ASSERT_NE(send, nullptr);

    struct Case
    {
        const char *typed;
        const char *kept; // what the field keeps: it takes no character that cannot belong
        bool sendable;
        std::uint32_t code;
    };
    const Case cases[] = {
        { "0x800F0420", "0x800F0420", true, 0x800F0420u },
        { "800f8420", "800f8420", true, 0x800F8420u }, // no 0x, lower case
        { "0XFF", "0XFF", true, 0x000000FFu },
        { "", "", false, 0 },
        { "0x", "0x", false, 0 },
        { "123456789", "12345678", true, 0x12345678u }, // no ninth digit: 32 bits at most
        { "0xG", "0x", false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.kept));
        EXPECT_EQ(send->isEnabled(), c.sendable);
        EXPECT_EQ(pollKey(m_unit), EmulatedUnit::NoKey);
        QTest::mousePress(send, Qt::LeftButton);
        const std::uint32_t expected = c.sendable ? c.code : EmulatedUnit::NoKey;
        EXPECT_EQ(pollKey(m_unit), expected);
        EXPECT_EQ(pollKey(m_unit), expected) << "held: every poll reports it";
        QTest::mouseRelease(send, Qt::LeftButton);
        EXPECT_EQ(pollKey(m_unit, Clock::now() + milliseconds(111)), EmulatedUnit::NoKey);
    }
    // Typing a digit into the field is not the keypad's digit shortcut.
    field->clear();
    QTest::keyClick(field, Qt::Key_5);
    EXPECT_EQ(pollKey(m_unit), EmulatedUnit::NoKey);
}

// A typed code is let go through its button, as a click (reported for a frame's time); a key
// held by a 'press' step is let go at the step's time exactly.
TEST(EmulatorWindowScriptTest, TypeStepFillsTheFieldAndHoldsItsButtonUntilRelease)
{
    struct Case
    {
        const char *script;
        bool typed;
        bool held;
        std::uint32_t now; // reported at once
    };
    for (const Case c : { Case { "at 0 type 0x800F0420", true, true, 0x800F0420u },
             Case { "at 0 type 0x800F0420; at 0 release", true, false, 0x800F0420u },
             Case { "at 0 press 0x800F0420; at 0 release", false, false, EmulatedUnit::NoKey } }) {
        SCOPED_TRACE(c.script);
        EmulatedUnit unit;
        PtyLink link(unit);
        const ScriptParse script = parseScript(c.script);
        ASSERT_TRUE(script.ok) << script.error;
        MainWindow window(unit, link, EmulatorOptions {}, script.steps);
        QLineEdit *field = codeField(window);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), c.typed ? QStringLiteral("0x800F0420") : QString());
        QPushButton *send = sendButton(window);
        ASSERT_NE(send, nullptr);
        EXPECT_EQ(send->isDown(), c.held);
        EXPECT_EQ(pollKey(unit), c.now);
        EXPECT_EQ(pollKey(unit, Clock::now() + milliseconds(111)),
            c.held ? 0x800F0420u : EmulatedUnit::NoKey);
    }
}

TEST_F(EmulatorWindowTest, LineControlsAndScriptStepsSetTheLinkTiming)
{
    auto *baud = m_window.findChild<QComboBox *>();
    ASSERT_NE(baud, nullptr);
    QSpinBox *latency = nullptr;
    for (QSpinBox *box : m_window.findChildren<QSpinBox *>()) {
        if (box->suffix() == QStringLiteral(" ms"))
            latency = box;
    }
    ASSERT_NE(latency, nullptr);
    EXPECT_EQ(baud->currentData().toUInt(), 0u) << "the controls start at the link's setting";

    baud->setCurrentIndex(baud->findData(9600u));
    EXPECT_EQ(m_link.baud(), 9600u);
    latency->setValue(16);
    EXPECT_EQ(m_link.replyLatencyMs(), 16);

    // A script's line steps reach the link and show in the controls, an odd rate included.
    EmulatedUnit unit;
    PtyLink link(unit);
    const ScriptParse script = parseScript("at 0 baud 4321; at 0 reply-latency 2");
    ASSERT_TRUE(script.ok) << script.error;
    MainWindow scripted(unit, link, EmulatorOptions {}, script.steps);
    EXPECT_EQ(link.baud(), 4321u);
    EXPECT_EQ(link.replyLatencyMs(), 2);
    auto *shown = scripted.findChild<QComboBox *>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentText(), QStringLiteral("4321"));
}

TEST(LcdWidgetTest, BacklightFollowsTheLevelAndDotsAreDark)
{
    Framebuffer fb;
    fb.setDot(0, 0, true);
    LcdWidget lcd;
    lcd.resize(128 * 4, 38 * 4);
    auto glassAt = [&](int level) {
        lcd.setState(fb.dots(), level, 32);
        const QImage image = lcd.grab().toImage();
        // Scale 4, three dots of border: dot (0, 0) starts at pixel 12 + the centring offset.
        const int x0 = (image.width() - 128 * 4) / 2 + 3 * 4;
        const int y0 = (image.height() - 38 * 4) / 2 + 3 * 4;
        return std::make_pair(
            qGray(image.pixel(x0 + 4 * 5 + 1, y0 + 4 * 5 + 1)), qGray(image.pixel(x0 + 1, y0 + 1)));
    };
    const auto [brightClear, brightSet] = glassAt(255);
    const auto [dimClear, dimSet] = glassAt(0);
    EXPECT_GT(brightClear, dimClear + 40);
    EXPECT_LT(brightSet, brightClear - 60);
    EXPECT_LT(dimSet, dimClear);
}

} // namespace
