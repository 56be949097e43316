// TitleCleanup: the one clean-up every track title passes before the window and the LCD show it,
// whichever player it comes from: one table of replacements (accented letters to plain ones,
// ".mp3" and a few "unknown artist" words removed), applied in order. Texts are Latin-1, one
// character per byte, in and out. A TitleCleaner keeps its compiled patterns and the last title
// it cleaned, so a title seen again costs nothing; each thread keeps its own.
#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>
#include <vector>

class TitleCleaner
{
public:
    QString clean(const QString &title);

private:
    struct Compiled
    {
        QRegularExpression pattern;
        QString replacement;
    };
    void compile();

    std::vector<Compiled> m_replacements; // compiled by the first clean
    std::optional<QString> m_source; // the title m_cleaned was made from, if any
    QString m_cleaned;
};
