// SteadyLabel: a QLabel whose minimum and maximum sizes are equal does not ask its parent's
// layout to run again when its text changes; the holder gives the label that fixed size each time
// the layout resizes the holder, and measures its own hint on the label's font and the widest
// text it was told of, never on the text of the moment.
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
    LabelHolder(QLabel *label, LabelWidth width)
        : QWidget(label->parentWidget())
        , m_label(label)
        , m_width(width)
    {
        setObjectName(label->objectName() + QStringLiteral("Holder"));
        setSizePolicy(
            width == LabelWidth::FromLayout ? QSizePolicy::Ignored : QSizePolicy::Preferred,
            QSizePolicy::Fixed);
        label->installEventFilter(this);
        m_widest = textWidth();
    }

    void fit()
    {
        const int width = textWidth();
        if (width <= m_widest)
            return;
        m_widest = width;
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        const QMargins margins = m_label->contentsMargins();
        const int extra = 2 * m_label->margin();
        const int width = m_width == LabelWidth::FromLayout ? 0 : m_widest;
        return { width + extra + margins.left() + margins.right(),
            m_label->fontMetrics().height() + extra + margins.top() + margins.bottom() };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        m_label->setFixedSize(event->size());
        m_label->move(0, 0);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::FontChange) {
            m_widest = textWidth();
            updateGeometry();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    int textWidth() const
    {
        return m_width == LabelWidth::FromLayout
            ? 0
            : m_label->fontMetrics().horizontalAdvance(m_label->text());
    }

    QLabel *m_label;
    LabelWidth m_width;
    int m_widest = 0;
};
} // namespace

void keepLabelSize(QLabel *label, LabelWidth width)
{
    QWidget *parent = label->parentWidget();
    if (!parent || !parent->layout())
        return;
    auto *holder = new LabelHolder(label, width);
    delete parent->layout()->replaceWidget(label, holder);
    label->setParent(holder);
    label->show();
}

void fitLabelText(QLabel *label)
{
    if (auto *holder = dynamic_cast<LabelHolder *>(label->parentWidget()))
        holder->fit();
}
