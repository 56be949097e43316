// The main window's start-up, actions and live labels, in-process: the real maindialogImpl with
// its RemoteThread, the real SerialPort and DisplayUnit on a pseudo-terminal to the display unit
// emulator, and a FakeWindowSystem standing in for Winamp and the media players.
#include "AppTestSupport.h"
#include "FakeWindowSystem.h"
#include "MessageCapture.h"
#include "PeloxIni.h"
#include "Pictures.h"
#include "PtyLink.h"
#include "RemoteThread.h"
#include "maindialogImpl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLCDNumber>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr std::uintptr_t WinampStatusQuery = 104;
constexpr std::intptr_t WinampSetVolume = 122;
constexpr std::uintptr_t MediaPlayer2Command = 0x10C84;
constexpr int CycleTimeoutMs = 5000;

std::vector<EmulatedUnit::FrameRecord> framesWith(
    const std::vector<EmulatedUnit::FrameRecord> &all, char opcode)
{
    std::vector<EmulatedUnit::FrameRecord> found;
    std::copy_if(all.begin(), all.end(), std::back_inserter(found),
        [opcode](const EmulatedUnit::FrameRecord &f) { return f.opcode == opcode; });
    return found;
}

class WindowActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_link.start(m_dir.filePath(QStringLiteral("unit")).toStdString()))
            << m_link.error();
        ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(m_link.path())));
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        peloxIniLookAgain();
        m_winamp = m_windows.addWindow("Winamp v2.x", "1. Artiste - Titre - Winamp");
    }

    void TearDown() override
    {
        RemoteThread *worker = m_window ? m_window->worker() : nullptr;
        m_window.reset();
        // The window only asks the worker to stop; it must end before the fakes go.
        if (worker) {
            EXPECT_TRUE(worker->wait(CycleTimeoutMs));
        }
        // The worker used the fake under its lock; taking that lock once more orders its last
        // use before the fake's destruction for tools that do not see inside QThread::wait.
        m_windows.searches();
        QDir::setCurrent(m_previousDir);
        peloxIniLookAgain();
    }

    void createWindow() { m_window = std::make_unique<maindialogImpl>(); }

    // Waits until the worker has run count more cycles: the player screen sends its volume
    // indicator once in each, after the cycle's texts went out. Then the window takes in what
    // they brought (the texts, and a layout run that a wider line asks for).
    bool waitForCycles(int count)
    {
        const std::size_t before = framesWith(m_unit.frames(), 'b').size();
        const bool ran
            = waitUntil([&] { return framesWith(m_unit.frames(), 'b').size() >= before + count; },
                CycleTimeoutMs * count);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return ran;
    }

    std::vector<FakeWindowSystem::Message> commandsTo(WindowHandle window) const
    {
        std::vector<FakeWindowSystem::Message> commands;
        for (const auto &m : m_windows.messagesTo(window))
            if (m.message == WM_COMMAND_MESSAGE)
                commands.push_back(m);
        return commands;
    }

    QTemporaryDir m_dir;
    QString m_previousDir;
    EmulatedUnit m_unit;
    PtyLink m_link { m_unit };
    FakeWindowSystem m_windows;
    ScopedDefaultWindowSystem m_default { m_windows };
    WindowHandle m_winamp = 0;
    std::unique_ptr<maindialogImpl> m_window;
};

TEST_F(WindowActions, StartUpClearsTheLcdOnceAndLeavesWinampsVolumeAlone)
{
    MessageCapture capture;
    createWindow();
    // attachPort's clearing is the first frame; the first cycle comes one period (400 ms) later.
    const auto frames = m_unit.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].opcode, 'C');
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i].time - frames[0].time, std::chrono::milliseconds(300))
            << "frame " << i << " '" << frames[i].opcode << "'";
    EXPECT_EQ(m_window->Slider2->value(), 127);
    EXPECT_EQ(m_window->LCDNumber4->intValue(), 0);
    // Asking for the volume (wParam -666) is all the start-up says about it.
    for (const auto &m : m_windows.messages())
        EXPECT_FALSE(m.message == WM_USER_MESSAGE && m.lParam == WinampSetVolume
            && m.wParam != std::uintptr_t(-666))
            << m;
    EXPECT_TRUE(capture.warnings.isEmpty()) << capture.warnings.join('\n').toStdString();
    EXPECT_STREQ(m_window->metaObject()->className(), "maindialogImpl");
}

TEST_F(WindowActions, SlotTableListsTheSixSlotsInItsOwnOrder)
{
    const QMetaObject *mo = &maindialogImpl::staticMetaObject;
    EXPECT_STREQ(mo->className(), "maindialogImpl");
    EXPECT_STREQ(mo->superClass()->className(), "maindialogBase");
    QStringList names;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        EXPECT_EQ(mo->method(i).methodType(), QMetaMethod::Slot);
        EXPECT_EQ(mo->method(i).access(), QMetaMethod::Public);
        names << QString::fromLatin1(mo->method(i).methodSignature());
    }
    EXPECT_EQ(names,
        QStringList({ "play_click()", "updateInfo_click()", "previous_click()", "next_click()",
            "stop_click()", "volume_changed(int)" }));
}

TEST_F(WindowActions, PlaySendsWinampsCommandByStatusThenTheRawText)
{
    struct Row
    {
        std::intptr_t status;
        std::uintptr_t command;
    };
    const Row rows[] = { { 1, 40046 }, { 3, 40046 }, { 0, 40045 } };
    // Shared with the responder, which the worker also calls until it has ended.
    struct Seen
    {
        std::mutex lock;
        std::intptr_t status = 0;
        std::vector<std::pair<std::uintptr_t, std::uint64_t>> commands; // command, stray count
    };
    auto seen = std::make_shared<Seen>();
    EmulatedUnit *unit = &m_unit;
    m_windows.setResponder(m_winamp, [seen, unit](const FakeWindowSystem::Message &m) {
        std::lock_guard<std::mutex> guard(seen->lock);
        if (m.message == WM_COMMAND_MESSAGE)
            seen->commands.emplace_back(m.wParam, unit->strayByteCount());
        return m.message == WM_USER_MESSAGE && m.lParam == WinampStatusQuery ? seen->status
                                                                             : std::intptr_t(0);
    });
    createWindow();
    MessageCapture capture;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.status);
        {
            std::lock_guard<std::mutex> guard(seen->lock);
            seen->status = row.status;
            seen->commands.clear();
        }
        const std::uint64_t straysBefore = m_unit.strayByteCount();
        const std::uint64_t badBefore = m_unit.unacknowledgedCount();
        m_window->btnPlay->click();
        // The six bytes of "PLAY\n\r" are no frame: the unit skips them as stray bytes.
        EXPECT_TRUE(waitUntil([&] { return m_unit.strayByteCount() >= straysBefore + 6; }, 2000));
        QThread::msleep(50);
        EXPECT_EQ(m_unit.strayByteCount(), straysBefore + 6);
        EXPECT_EQ(m_unit.unacknowledgedCount(), badBefore); // no exchange was broken into
        std::lock_guard<std::mutex> guard(seen->lock);
        ASSERT_EQ(seen->commands.size(), 1u);
        EXPECT_EQ(seen->commands[0].first, row.command);
        EXPECT_EQ(seen->commands[0].second, straysBefore); // the command came before the text
    }
    EXPECT_TRUE(capture.warnings.filter("maindialogBase::").isEmpty());
}

TEST_F(WindowActions, ButtonsSendWinampTheirCommands)
{
    createWindow();
    MessageCapture capture;
    const std::pair<QPushButton *, std::uintptr_t> rows[] = { { m_window->btnPrevious, 40044 },
        { m_window->btnNext, 40048 }, { m_window->btnStop, 40047 } };
    for (const auto &[button, command] : rows) {
        m_windows.clearMessages();
        button->click();
        EXPECT_EQ(commandsTo(m_winamp),
            (std::vector<FakeWindowSystem::Message> {
                { m_winamp, WM_COMMAND_MESSAGE, command, 0 } }));
    }
    EXPECT_TRUE(capture.warnings.filter("maindialogBase::").isEmpty());
}

TEST_F(WindowActions, SliderSetsWinampsVolumeButNotTheLcdIndicator)
{
    createWindow();
    ASSERT_TRUE(waitForCycles(1));
    struct Row
    {
        QAbstractSlider::SliderAction action;
        int expected;
    };
    // From 127: one line step, then to both ends.
    const Row rows[] = { { QAbstractSlider::SliderSingleStepAdd, 135 },
        { QAbstractSlider::SliderToMaximum, 255 }, { QAbstractSlider::SliderToMinimum, 0 } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expected);
        m_windows.clearMessages();
        m_window->Slider2->triggerAction(row.action);
        EXPECT_EQ(m_window->LCDNumber4->intValue(), row.expected);
        std::vector<FakeWindowSystem::Message> volumes;
        for (const auto &m : m_windows.messagesTo(m_winamp))
            if (m.message == WM_USER_MESSAGE && m.lParam == WinampSetVolume)
                volumes.push_back(m);
        EXPECT_EQ(volumes,
            (std::vector<FakeWindowSystem::Message> {
                { m_winamp, WM_USER_MESSAGE, std::uintptr_t(row.expected), WinampSetVolume } }));
    }
    // The next cycles still draw the worker's own volume.
    m_unit.clearFrames();
    ASSERT_TRUE(waitForCycles(2));
    const auto indicators = framesWith(m_unit.frames(), 'b');
    ASSERT_FALSE(indicators.empty());
    for (const auto &f : indicators)
        EXPECT_EQ(f.bytes[3], 127);
}

TEST_F(WindowActions, UpdateInfoClearsShowsTheTvPictureAndCommandsMediaPlayer2)
{
    for (const bool playerOpen : { false, true }) {
        SCOPED_TRACE(playerOpen);
        const WindowHandle player
            = playerOpen ? m_windows.addWindow("Media Player 2", "anything") : 0;
        auto picturesAtCommand = std::make_shared<std::atomic<std::size_t>>(0);
        EmulatedUnit *unit = &m_unit;
        if (player)
            m_windows.setResponder(
                player, [picturesAtCommand, unit](const FakeWindowSystem::Message &) {
                    *picturesAtCommand = framesWith(unit->frames(), 'P').size();
                    return std::intptr_t(0);
                });
        if (!m_window) {
            createWindow();
            // Past the first cycle's mode change, so every clearing from now on is Update Info's.
            ASSERT_TRUE(waitForCycles(2));
        }
        m_unit.clearFrames();
        m_windows.clearMessages();
        m_windows.clearSearches();
        m_window->btnUpdateInfo->click();

        const auto frames = m_unit.frames();
        const auto clears = framesWith(frames, 'C');
        const auto blocks = framesWith(frames, 'P');
        ASSERT_EQ(clears.size(), 1u);
        ASSERT_EQ(blocks.size(), 8u);
        EXPECT_LT(clears[0].number, blocks[0].number);
        const int order[] = { 0, 2, 4, 6, 1, 3, 5, 7 };
        for (int k = 0; k < 8; ++k) {
            ASSERT_EQ(blocks[k].bytes.size(), 66u);
            EXPECT_EQ(blocks[k].bytes[3], order[k]);
            EXPECT_TRUE(std::equal(
                blocks[k].bytes.begin() + 4, blocks[k].bytes.begin() + 65, tvPicture + 61 * k))
                << "block " << k;
        }

        bool searched = false;
        for (const auto &s : m_windows.searches())
            searched |= s.hasClassName && s.className == "Media Player 2" && !s.hasTitle;
        EXPECT_TRUE(searched);
        std::vector<FakeWindowSystem::Message> sent;
        for (const auto &m : m_windows.messages())
            if (m.wParam == MediaPlayer2Command)
                sent.push_back(m);
        if (player) {
            EXPECT_EQ(sent,
                (std::vector<FakeWindowSystem::Message> {
                    { player, WM_COMMAND_MESSAGE, MediaPlayer2Command, 0 } }));
            EXPECT_EQ(picturesAtCommand->load(), 8u); // the picture was on its way first
            m_windows.removeWindow(player);
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(WindowActions, LabelsShowTheWorkersTexts)
{
    m_windows.setAnswer(m_winamp, WM_USER_MESSAGE, 0, WinampStatusQuery, 1);
    m_windows.setAnswer(m_winamp, WM_USER_MESSAGE, 1, 126, 128); // bit rate
    createWindow();
    EXPECT_EQ(m_window->lblTime->text(), "Time");
    ASSERT_TRUE(waitForCycles(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_window->lblTime->text().startsWith("128 KBPS  "))
        << m_window->lblTime->text().toStdString();
    EXPECT_TRUE(m_window->lblTime->text().endsWith("Status=1 ir=FFFFFFFF"))
        << m_window->lblTime->text().toStdString();
    EXPECT_EQ(m_window->lblTitre->text(), "Artiste - Titre");
    EXPECT_TRUE(m_window->TxtEeprom->toPlainText().isEmpty());

    // A hidden window's labels go on following Winamp.
    m_window->hide();
    m_windows.setAnswer(m_winamp, WM_USER_MESSAGE, 0, WinampStatusQuery, 3);
    m_windows.setTitle(m_winamp, "2. Autre - Piste - Winamp [Paused]");
    EXPECT_TRUE(waitUntil(
        [&] {
            return m_window->lblTime->text().endsWith("Status=3 ir=FFFFFFFF")
                && m_window->lblTitre->text() == "Autre - Piste";
        },
        2 * CycleTimeoutMs))
        << m_window->lblTime->text().toStdString() << " / "
        << m_window->lblTitre->text().toStdString();
}

TEST_F(WindowActions, TextViewSaysSoWhileTheUnitIsUnplugged)
{
    createWindow();
    ASSERT_TRUE(waitForCycles(1));
    const std::string port = m_link.path();
    const auto notice = [this] { return m_window->TxtEeprom->toPlainText(); };

    m_link.stop(); // unplugged: the link goes and the line hangs up
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }, CycleTimeoutMs));
    EXPECT_TRUE(
        notice().startsWith("Liaison perdue avec l'afficheur sur " + QString::fromStdString(port)))
        << notice().toStdString();
    EXPECT_TRUE(m_window->lblTime->text().endsWith(" ir=FFFFFFFF"))
        << "the status line keeps its format: " << m_window->lblTime->text().toStdString();

    ASSERT_TRUE(m_link.start(port)) << m_link.error(); // plugged back in
    EXPECT_TRUE(waitUntil([&] { return notice().isEmpty(); }, CycleTimeoutMs))
        << notice().toStdString();
}

TEST_F(WindowActions, ALongTitleIsElidedAndLeavesTheWindowsWidthAlone)
{
    createWindow();
    m_window->show();
    ASSERT_TRUE(waitForCycles(1));
    QCoreApplication::processEvents();
    const int width = m_window->width();
    const int minimumWidth = m_window->minimumSizeHint().width();
    QLabel *label = m_window->lblTitre;
    EXPECT_EQ(label->text(), "Artiste - Titre");

    // The longest window text there is: 1,023 bytes, of which the title keeps 1,011.
    const std::string longTitle = "Long " + std::string(1006, 'x');
    m_windows.setTitle(m_winamp, "1. " + longTitle + " - Winamp");
    ASSERT_TRUE(waitForCycles(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->width(), width);
    EXPECT_EQ(m_window->minimumSizeHint().width(), minimumWidth);
    const QString shown = label->text();
    EXPECT_TRUE(shown.startsWith("Long x")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(label->toolTip().toStdString(), longTitle);

    // A wider window shows more of it; a short title again shows whole.
    m_window->resize(width * 2, m_window->height());
    QCoreApplication::processEvents();
    EXPECT_GT(label->text().size(), shown.size());
    m_windows.setTitle(m_winamp, "2. Autre - Piste - Winamp");
    ASSERT_TRUE(waitForCycles(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), "Autre - Piste");
    EXPECT_EQ(label->toolTip(), "Autre - Piste");
}

TEST_F(WindowActions, TheRemotesShowHideKeyTogglesTheWindowWithoutEndingTheApplication)
{
    createWindow();
    m_window->show();
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The worker emits this from its own thread when the remote's show/hide key arrives.
    const auto toggle = [this] { emit m_window->worker()->visibilityToggleRequested(); };
    toggle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_window->isHidden());
    toggle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_window->isHidden());
    EXPECT_EQ(lastClosed.count(), 0);
}

// PELOX.INI's [Keys] reaches the worker before its first poll: another remote's code acts as the
// row it is given to, while a bad line next to it is left out. Once the file is changed, the
// running worker takes the new section.
TEST_F(WindowActions, CodesGivenInTheKeysSectionActAsTheirRows)
{
    const QString port = QString::fromStdString(m_link.path());
    ASSERT_TRUE(writePeloxIni(
        m_dir, port, "[Keys]\n0x12345678=0x800F0499\n0x02730C00 = 0x800F0420, 0x800F8420\n"));
    createWindow();
    m_unit.holdKey(0x800F8420, 1);
    ASSERT_TRUE(waitUntil([&] { return commandsTo(m_winamp).size() == 1; }, CycleTimeoutMs));
    ASSERT_TRUE(
        waitUntil([&] { return m_window->lblTime->text().endsWith(QLatin1String("ir=800F8420")); },
            CycleTimeoutMs));

    // The same code given to the previous-track key instead. The file is read once its writes
    // have settled: until then the code still gives the next track, so it is pressed again and
    // again until it gives the previous one. Each press comes after the silence the worker waits
    // for after the last one (11 empty polls): a press during that wait would prolong it.
    ASSERT_TRUE(writePeloxIni(m_dir, port, "[Keys]\n0x027C0000=0x800F8420\n"));
    const FakeWindowSystem::Message next { m_winamp, WM_COMMAND_MESSAGE, 40048, 0 };
    const FakeWindowSystem::Message back { m_winamp, WM_COMMAND_MESSAGE, 40044, 0 };
    std::uint64_t pressedAt = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (commandsTo(m_winamp).back() == back)
                return true;
            if (m_unit.keyPollCount() > pressedAt + 15) {
                m_unit.holdKey(0x800F8420, 1);
                pressedAt = m_unit.keyPollCount();
            }
            return false;
        },
        4 * CycleTimeoutMs));
    const auto commands = commandsTo(m_winamp);
    for (std::size_t i = 0; i + 1 < commands.size(); ++i)
        EXPECT_EQ(commands[i], next) << i;
}

} // namespace

// A player at full volume: the slider and its readout show 255 at once without sending it, and
// the remote's first volume-up leaves the player at full volume, which the LCD's indicator shows.
TEST_F(WindowActions, VolumeStartsFromThePlayersOwnAndTheSliderShowsItWithoutSendingIt)
{
    m_windows.setAnswer(m_winamp, WM_USER_MESSAGE, std::uintptr_t(-666), WinampSetVolume, 255);
    createWindow();
    EXPECT_EQ(m_window->Slider2->value(), 255);
    EXPECT_EQ(m_window->LCDNumber4->intValue(), 255);
    ASSERT_TRUE(waitForCycles(1));
    const auto volumesSet = [this] {
        std::vector<std::uintptr_t> set;
        for (const auto &m : m_windows.messagesTo(m_winamp))
            if (m.message == WM_USER_MESSAGE && m.lParam == WinampSetVolume
                && m.wParam != std::uintptr_t(-666))
                set.push_back(m.wParam);
        return set;
    };
    EXPECT_TRUE(volumesSet().empty()) << "showing the player's volume sends nothing";

    m_unit.holdKey(0x02018000, 1); // volume up
    ASSERT_TRUE(waitUntil([&] { return !volumesSet().empty(); }, CycleTimeoutMs));
    EXPECT_EQ(volumesSet(), std::vector<std::uintptr_t> { 255 });
    m_unit.clearFrames();
    ASSERT_TRUE(waitForCycles(2));
    const auto indicators = framesWith(m_unit.frames(), 'b');
    ASSERT_FALSE(indicators.empty());
    EXPECT_EQ(indicators.back().bytes[3], 255);
}

// Started to wait for a player, the window says so and opens no port; once a player appears the
// start goes on as usual and the notice goes.
TEST_F(WindowActions, WaitingForAPlayerTheWindowSaysSoAndStartsOnceOneAppears)
{
    m_windows.removeWindow(m_winamp);
    m_window = std::make_unique<maindialogImpl>(
        nullptr, nullptr, false, Qt::WindowFlags {}, PlayerAbsence::Wait);
    EXPECT_EQ(m_window->TxtEeprom->toPlainText(),
        QString::fromUtf8("En attente d'un lecteur : Pelox démarre dès qu'il en voit un."));
    QThread::msleep(300);
    EXPECT_EQ(m_unit.frameCount(), 0u);

    m_winamp = m_windows.addWindow("Winamp v2.x", "1. Artiste - Titre - Winamp");
    m_windows.setAnswer(m_winamp, WM_USER_MESSAGE, std::uintptr_t(-666), WinampSetVolume, 200);
    ASSERT_TRUE(waitUntil([&] { return m_window->worker()->isRunning(); }, CycleTimeoutMs));
    ASSERT_TRUE(waitForCycles(1));
    EXPECT_TRUE(m_window->TxtEeprom->toPlainText().isEmpty());
    EXPECT_EQ(m_window->Slider2->value(), 200);
    EXPECT_EQ(m_unit.frames().at(0).opcode, 'C');
}

// A unit that acknowledges nothing for 5 s is told in the text view, naming the port, and the
// notice goes once it answers again; what goes on the wire does not change.
TEST_F(WindowActions, ASilentUnitIsToldAfterFiveSecondsAndTheNoticeGoesWhenItAnswers)
{
    createWindow();
    ASSERT_TRUE(waitForCycles(1));
    const auto notice = [this] { return m_window->TxtEeprom->toPlainText(); };
    EXPECT_TRUE(notice().isEmpty());

    m_unit.setSilent(true);
    QElapsedTimer silence;
    silence.start();
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }, 20000));
    EXPECT_GE(silence.elapsed(), 4000) << "told only after some 5 s without an answer";
    EXPECT_EQ(notice(),
        QString::fromUtf8("Pas de réponse de l'afficheur sur %1 : est-il allumé, et est-ce bien "
                          "son port ?")
            .arg(QString::fromStdString(m_link.path())));

    m_unit.setSilent(false);
    EXPECT_TRUE(waitUntil([&] { return notice().isEmpty(); }, 20000)) << notice().toStdString();
}

// A [Keys] line left out is told in the text view as on standard error, naming the file and the
// line; the notice goes once the file is fixed.
TEST_F(WindowActions, SettingsLinesLeftOutAreToldInTheTextViewUntilTheFileIsFixed)
{
    ASSERT_TRUE(writePeloxIni(
        m_dir, QString::fromStdString(m_link.path()), "[Keys]\n0x12345678=0x800F0001\n"));
    createWindow();
    const auto notice = [this] { return m_window->TxtEeprom->toPlainText(); };
    const QString ini = QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("PELOX.INI")));
    EXPECT_EQ(notice(),
        QString::fromUtf8("Réglages laissés de côté :\n") + ini
            + ":4: [Keys] \"0x12345678\" is not a code of the key table; line ignored");

    ASSERT_TRUE(writePeloxIni(
        m_dir, QString::fromStdString(m_link.path()), "[Keys]\n0x02730C00=0x800F0420\n"));
    EXPECT_TRUE(waitUntil([&] { return notice().isEmpty(); }, 10000)) << notice().toStdString();
}

// A settings file that Pelox cannot read at all (here UTF-16 without its byte order mark) is told
// in the text view, as on standard error, and the notice goes once the file reads again.
TEST_F(WindowActions, ASettingsFileThatDoesNotDecodeIsToldInTheTextView)
{
    createWindow();
    ASSERT_TRUE(waitForCycles(1));
    const auto notice = [this] { return m_window->TxtEeprom->toPlainText(); };
    EXPECT_TRUE(notice().isEmpty());

    QFile ini(m_dir.filePath(QStringLiteral("PELOX.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString text = QStringLiteral("[Serial]\nPort=") + QString::fromStdString(m_link.path());
    ini.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    ini.close();
    ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }, 10000));
    EXPECT_TRUE(notice().contains(QDir::toNativeSeparators(ini.fileName())))
        << notice().toStdString();
    EXPECT_TRUE(notice().contains(QLatin1String("holds NUL bytes"))) << notice().toStdString();
    EXPECT_TRUE(notice().endsWith(QLatin1String("the built-in settings apply")))
        << notice().toStdString();

    ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(m_link.path())));
    EXPECT_TRUE(waitUntil([&] { return notice().isEmpty(); }, 10000)) << notice().toStdString();
}
