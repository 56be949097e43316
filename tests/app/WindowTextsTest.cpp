// The window's two texts: a status line new only in its position is shown at most once a second
// (the latest one, even when no other line follows), any other change and a new title at once,
// and neither label's new text runs the window's layout again.
#include "AppTestSupport.h"
#include "ElidedTitle.h"
#include "PacedStatus.h"
#include "SteadyLabel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
const QString Line1 = QStringLiteral("128 KBPS  44 KHz  2 CH  Pos=0:01.10  Len=3:12  TrkNb=4  "
                                     "Status=1 ir=FFFFFFFF");
const QString Line1Later = QStringLiteral("128 KBPS  44 KHz  2 CH  Pos=0:01.40  Len=3:12  TrkNb=4  "
                                          "Status=1 ir=FFFFFFFF");
const QString Line1Key = QStringLiteral("128 KBPS  44 KHz  2 CH  Pos=0:01.70  Len=3:12  TrkNb=4  "
                                        "Status=1 ir=02730C00");
const QString Line1KeyLater = QStringLiteral("128 KBPS  44 KHz  2 CH  Pos=0:02.00  Len=3:12  "
                                             "TrkNb=4  Status=1 ir=02730C00");

TEST(WindowTexts, OnlyAPositionOfItsOwnIsHeldBack)
{
    const struct
    {
        QString shown;
        QString next;
        bool onlyPosition;
    } rows[] = {
        { Line1, Line1Later, true }, { Line1, Line1, false },
        { Line1Later, Line1Key, false }, // a key's code
        { Line1, QString(Line1Later).replace("Status=1", "Status=3"), false },
        { Line1, QString(Line1Later).replace("TrkNb=4", "TrkNb=5"), false },
        { "vlc: " + Line1, "mpv: " + Line1Later, false }, // another player followed
        { "vlc: " + Line1, "vlc: " + Line1Later, true },
        { QStringLiteral("Time"), QStringLiteral("Time2"), false }, // no position at all
        { Line1, QString(Line1).replace("Pos=0:01.10", "Pos="), true }, // the position gone
    };
    for (const auto &row : rows)
        EXPECT_EQ(onlyPositionDiffers(row.shown, row.next), row.onlyPosition)
            << row.shown.toStdString() << " -> " << row.next.toStdString();
}

// Counts the layout runs the window is asked for.
class LayoutRequests : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

class WindowTextsShown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&m_window);
        m_titleLabel = new QLabel(QStringLiteral("Titre"), &m_window);
        m_statusLabel = new QLabel(QStringLiteral("Time"), &m_window);
        layout->addWidget(m_titleLabel);
        layout->addWidget(m_statusLabel);
        keepLabelSize(m_titleLabel, LabelWidth::FromLayout);
        keepLabelSize(m_statusLabel, LabelWidth::WidestShown);
        m_title = new ElidedTitle(m_titleLabel);
        m_status = new PacedStatus(m_statusLabel);
        m_window.resize(400, 100); // as Pelox's window opens
        m_window.show();
        m_window.installEventFilter(&m_requests);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QWidget m_window;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    ElidedTitle *m_title = nullptr;
    PacedStatus *m_status = nullptr;
    LayoutRequests m_requests;
};

TEST_F(WindowTextsShown, ThePositionOnceASecondEverythingElseAtOnce)
{
    m_status->setText(Line1);
    EXPECT_EQ(m_statusLabel->text(), Line1) << "the first line at once";
    m_status->setText(Line1Later);
    EXPECT_EQ(m_statusLabel->text(), Line1) << "a new position is held back";
    m_status->setText(Line1Key);
    EXPECT_EQ(m_statusLabel->text(), Line1Key) << "a key's code shows in the same cycle";
    m_title->setText(QStringLiteral("Artiste - Titre"));
    EXPECT_EQ(m_titleLabel->text(), "Artiste - Titre") << "a new title at once";

    // The last position held back shows once its second is up, though no line follows it.
    m_status->setText(Line1KeyLater);
    EXPECT_EQ(m_statusLabel->text(), Line1Key);
    EXPECT_TRUE(waitUntil(
        [&] { return m_statusLabel->text() == Line1KeyLater; }, 10 * StatusPositionEveryMs));
}

// The status line widens the window when it is wider than any line before, and only then; a new
// title never does.
TEST_F(WindowTextsShown, ANewTextRunsNoLayoutUnlessItIsTheWidestYet)
{
    m_status->setText(Line1Key);
    settle();
    const QSize fitted = m_window.size();
    EXPECT_GE(m_statusLabel->width(), m_statusLabel->fontMetrics().horizontalAdvance(Line1Key))
        << "the line is seen whole";

    m_requests.count = 0;
    m_status->setText(Line1);
    m_title->setText(
        QStringLiteral("A title far longer than the window, and then some more words"));
    m_status->setText(QStringLiteral("x"));
    settle();
    EXPECT_EQ(m_requests.count, 0);
    EXPECT_EQ(m_window.size(), fitted);
    EXPECT_EQ(m_statusLabel->text(), "x");
    EXPECT_EQ(m_statusLabel->size(), m_statusLabel->parentWidget()->size())
        << "the label fills its place";

    const QString wider = Line1Key + QStringLiteral("  and a tail longer than any line before");
    m_status->setText(wider);
    settle();
    EXPECT_GE(m_statusLabel->width(), m_statusLabel->fontMetrics().horizontalAdvance(wider));
    EXPECT_GT(m_window.width(), fitted.width());
}
} // namespace
