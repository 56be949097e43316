// ElidedTitle: the label's horizontal size policy is Ignored, so neither its text nor its
// minimum size hint widens the layout; the text is elided to the width the layout gives it, and
// elided again when that width changes or the label is shown.
#include "ElidedTitle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

ElidedTitle::ElidedTitle(QLabel *label)
    : QObject(label)
    , m_label(label)
    , m_text(label->text())
{
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    label->installEventFilter(this);
    // The tool tip holds the whole text; it changes only with the text, not with each elision.
    label->setToolTip(m_text);
    elide();
}

// The worker hands the title over every cycle, mostly unchanged: the same text is not elided,
// set and repainted again.
void ElidedTitle::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_label->setToolTip(m_text);
    elide();
}

bool ElidedTitle::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_label
        && (type == QEvent::Resize || type == QEvent::Show || type == QEvent::FontChange))
        elide();
    return QObject::eventFilter(watched, event);
}

void ElidedTitle::elide()
{
    // A label that is not shown has no width of its own yet: it keeps the whole text until it is.
    if (!m_label->isVisible()) {
        m_label->setText(m_text);
        return;
    }
    m_label->setText(
        m_label->fontMetrics().elidedText(m_text, Qt::ElideRight, m_label->contentsRect().width()));
}
