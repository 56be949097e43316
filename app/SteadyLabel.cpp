// SteadyLabel: a QLabel whose minimum and maximum sizes are equal does not ask its parent's
// layout to run again when its text changes; the holder gives the label that fixed size each time
// the layout resizes the holder, and measures its own hint on the label's font, never its text.
#include "SteadyLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>

namespace {
class LabelHolder : public QWidget
{
public:
    LabelHolder(QLabel *label, const QString &widest)
        : QWidget(label->parentWidget())
        , m_label(label)
        , m_widest(widest)
    {
        setObjectName(label->objectName() + QStringLiteral("Holder"));
        setSizePolicy(widest.isEmpty() ? QSizePolicy::Ignored : QSizePolicy::Preferred,
            QSizePolicy::Fixed);
        label->installEventFilter(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics = m_label->fontMetrics();
        const QMargins margins = m_label->contentsMargins();
        const int extra = 2 * (m_label->frameWidth() + m_label->margin());
        const int width = m_widest.isEmpty() ? 0 : metrics.horizontalAdvance(m_widest);
        return { width + extra + margins.left() + margins.right(),
            metrics.height() + extra + margins.top() + margins.bottom() };
    }
    // One line high; as narrow as the layout likes: a text too long for it is cut at the right.
    QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        m_label->setFixedSize(event->size());
        m_label->move(0, 0);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::FontChange)
            updateGeometry();
        return QWidget::eventFilter(watched, event);
    }

private:
    QLabel *m_label;
    QString m_widest;
};
} // namespace

void keepLabelSize(QLabel *label, const QString &widest)
{
    QWidget *parent = label->parentWidget();
    if (!parent || !parent->layout())
        return;
    auto *holder = new LabelHolder(label, widest);
    delete parent->layout()->replaceWidget(label, holder);
    label->setParent(holder);
    label->show();
}
