// The text view's notices, kept by kind and shown together.
#include "TextViewNotices.h"

#include <QStringList>
#include <QTextBrowser>

// Every change that matters rebuilds the whole view from the stored map, so showing a kind again
// replaces its paragraph; the view is only borrowed and must outlive its use here.
TextViewNotices::TextViewNotices(QTextBrowser *view)
    : m_view(view)
{
}

void TextViewNotices::show(Kind kind, const QString &text)
{
    m_texts[kind] = text;
    render();
}

void TextViewNotices::withdraw(Kind kind)
{
    // Withdrawing a kind not in force leaves the view untouched.
    if (m_texts.erase(kind) != 0)
        render();
}

void TextViewNotices::render()
{
    QStringList paragraphs;
    for (const auto &[kind, text] : m_texts)
        paragraphs << text;
    if (paragraphs.isEmpty())
        m_view->clear();
    else
        m_view->setPlainText(paragraphs.join(QStringLiteral("\n\n")));
}
