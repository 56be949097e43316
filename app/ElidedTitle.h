// ElidedTitle: keeps a label that shows one line of text from growing its window. The label's
// width follows the layout, not the text: a text too long for it is shown elided at the right
// ("…"), the whole of it in the label's tool tip, and shown again in full or elided anew
// whenever the label is resized or shown.
#pragma once

#include <QObject>
#include <QString>

class QLabel;

class ElidedTitle : public QObject
{
public:
    // Takes over the label's text and tool tip; the label owns this object.
    explicit ElidedTitle(QLabel *label);

    void setText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elide();

    QLabel *m_label;
    QString m_text;
};
