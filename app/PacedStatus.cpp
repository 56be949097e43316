// PacedStatus: a line held back is kept as the latest one and shown by a single-shot timer once a
// second has passed since the label last changed, so a paused player's last position still
// shows; a line with any other change stops the timer and is shown at once.
#include "PacedStatus.h"

#include "SteadyLabel.h"

#include <QLabel>

namespace {
// The line without its "Pos=" field (up to the next space), or the whole line when it has none.
QString withoutPosition(const QString &line)
{
    const qsizetype at = line.indexOf(QLatin1String("Pos="));
    if (at < 0)
        return line;
    const qsizetype end = line.indexOf(QLatin1Char(' '), at);
    return line.left(at) + (end < 0 ? QString() : line.mid(end));
}
} // namespace

bool onlyPositionDiffers(const QString &shown, const QString &next)
{
    return shown != next && shown.contains(QLatin1String("Pos="))
        && withoutPosition(shown) == withoutPosition(next);
}

PacedStatus::PacedStatus(QLabel *label)
    : QObject(label)
    , m_label(label)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { show(QString(m_waiting)); });
}

void PacedStatus::setText(const QString &text)
{
    const QString shown = m_label->text();
    if (text == shown) {
        m_timer.stop();
        return;
    }
    const qint64 since = m_sinceShown.isValid() ? m_sinceShown.elapsed() : StatusPositionEveryMs;
    if (since < StatusPositionEveryMs && onlyPositionDiffers(shown, text)) {
        m_waiting = text;
        if (!m_timer.isActive())
            m_timer.start(int(StatusPositionEveryMs - since));
        return;
    }
    show(text);
}

void PacedStatus::show(const QString &text)
{
    m_timer.stop();
    m_label->setText(text);
    fitLabelText(m_label);
    m_waiting.clear();
    m_sinceShown.start();
}
