// The window's two labels: neither one's new text runs the window's layout again, unless the
// status line is wider than any before.
#include "AppTestSupport.h"
#include "ElidedTitle.h"
#include "SteadyLabel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
const QString Line1 = QStringLiteral("128 KBPS  44 KHz  2 CH  Pos=0:01.10  Len=3:12  TrkNb=4  "
                                     "Status=1 ir=FFFFFFFF");
const QString Line1Key = QStringLiteral("128 KBPS  44 KHz  2 CH  Pos=0:01.70  Len=3:12  TrkNb=4  "
                                        "Status=1 ir=02730C00");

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
        m_window.resize(400, 100); // as Pelox's window opens
        m_window.show();
        m_window.installEventFilter(&m_requests);
        settle();
    }
    // As the window shows each status line the worker hands over.
    void showStatus(const QString &text)
    {
        m_statusLabel->setText(text);
        fitLabelText(m_statusLabel);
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
    LayoutRequests m_requests;
};

// The status line widens the window when it is wider than any line before, and only then; a new
// title never does.
TEST_F(WindowTextsShown, ANewTextRunsNoLayoutUnlessItIsTheWidestYet)
{
    showStatus(Line1Key);
    settle();
    const QSize fitted = m_window.size();
    EXPECT_GE(m_statusLabel->width(), m_statusLabel->fontMetrics().horizontalAdvance(Line1Key))
        << "the line is seen whole";

    m_requests.count = 0;
    showStatus(Line1);
    m_title->setText(
        QStringLiteral("A title far longer than the window, and then some more words"));
    showStatus(QStringLiteral("x"));
    settle();
    EXPECT_EQ(m_requests.count, 0);
    EXPECT_EQ(m_window.size(), fitted);
    EXPECT_EQ(m_statusLabel->text(), "x");
    EXPECT_EQ(m_statusLabel->size(), m_statusLabel->parentWidget()->size())
        << "the label fills its place";

    const QString wider = Line1Key + QStringLiteral("  and a tail longer than any line before");
    showStatus(wider);
    settle();
    EXPECT_GE(m_statusLabel->width(), m_statusLabel->fontMetrics().horizontalAdvance(wider));
    EXPECT_GT(m_window.width(), fitted.width());
}
} // namespace
