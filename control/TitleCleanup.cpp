// The clean-up table and the cleaner that applies it.
#include "TitleCleanup.h"

namespace {
// Each pattern replaced everywhere, left to right, in table order. Patterns and replacements are
// Latin-1 bytes; "." in ".mp3" is the pattern character that matches any one character.
struct Replacement
{
    const char *pattern;
    const char *replacement;
};
constexpr Replacement Replacements[] = {
    { "[\xE9\xE8\xEB\xEA]", "e" }, // é è ë ê
    { "[\xC8\xC9\xCA\xCB]", "E" }, // È É Ê Ë
    { "[\xC0\xC1\xC2\xC3\xC4\xC5]", "A" }, // À Á Â Ã Ä Å
    { "[\xE0\xE4\xE2]", "a" }, // à ä â
    { "[\xF9\xFB\xFC]", "u" }, // ù û ü
    { "[\xEF\xEE\xEC]", "i" }, // ï î ì
    { "[\xDB\xDC]", "U" }, // Û Ü
    { "\xF6", "o" }, // ö
    { "\xE7", "c" }, // ç
    { "\xC7", "C" }, // Ç
    { "\xF1", "n" }, // ñ
    { ".mp3", "" },
    { "Artiste inconnu - ", "" },
    { "Unknown Artist - ", "" },
    { "Inconnu - ", "" },
};
} // namespace

// The table is compiled once per cleaner, so no pattern object is shared between threads (each
// thread has its own cleaner). It is not a thread_local: mingw-w64's GCC frees a thread's
// emulated TLS block before it runs the destructors of the thread's thread_local objects, so
// their destructors would write into freed heap memory when the thread ends. "." matches every
// character, newline included, as the patterns were written to mean.
void TitleCleaner::compile()
{
    if (!m_replacements.empty())
        return;
    m_replacements.reserve(std::size(Replacements));
    for (const Replacement &r : Replacements)
        m_replacements.push_back({ QRegularExpression(QString::fromLatin1(r.pattern),
                                       QRegularExpression::DotMatchesEverythingOption),
            QString::fromLatin1(r.replacement) });
}

QString TitleCleaner::clean(const QString &title)
{
    if (m_source == title)
        return m_cleaned;
    m_source = title;
    compile();
    QString cleaned = title;
    for (const Compiled &r : m_replacements)
        cleaned.replace(r.pattern, r.replacement);
    m_cleaned = cleaned;
    return cleaned;
}
