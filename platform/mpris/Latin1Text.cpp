// Unicode to printable Latin-1 for window texts. The text is composed first (NFC), so a letter
// written with combining accents ("e" + U+0301) becomes the one Latin-1 letter it names; then
// each character goes through a table for the signs and letters that have no decomposition, then
// its compatibility decomposition with the accents dropped, else "?". A combining mark that is
// still left over (no composed form exists) is an accent on the letter before it: dropped.
#include "Latin1Text.h"

#include <QList>

namespace {
struct Transliteration
{
    char32_t from;
    const char *to;
};

// Letters and signs whose decomposition gives nothing usable.
const Transliteration Transliterations[] = {
    { U'Œ', "OE" },
    { U'œ', "oe" },
    { U'Ł', "L" },
    { U'ł', "l" },
    { U'Đ', "D" },
    { U'đ', "d" },
    { U'Ħ', "H" },
    { U'ħ', "h" },
    { U'ı', "i" },
    { U'Ŋ', "N" },
    { U'ŋ', "n" },
    { U'ĸ', "k" },
    { U'Ŧ', "T" },
    { U'ŧ', "t" },
    { U'ẞ', "SS" },
    { U'Ə', "E" },
    { U'ə', "e" },
    { U'ƒ', "f" },
    { U'‘', "'" },
    { U'’', "'" },
    { U'‚', "," },
    { U'‛', "'" },
    { U'“', "\"" },
    { U'”', "\"" },
    { U'„', "\"" },
    { U'‹', "<" },
    { U'›', ">" },
    { U'‐', "-" },
    { U'‑', "-" },
    { U'‒', "-" },
    { U'–', "-" },
    { U'—', "-" },
    { U'―', "-" },
    { U'−', "-" },
    { U'…', "..." },
    { U'•', "*" },
    { U'€', "EUR" },
    { U'™', "TM" },
    { U'′', "'" },
    { U'″', "\"" },
    { U'⁄', "/" },
};

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// The letters left when accents are dropped from the compatibility decomposition, when they
// are all printable Latin-1; empty otherwise.
std::string decomposed(char32_t c)
{
    const QString d = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    std::string out;
    for (char32_t part : d.toUcs4()) {
        if (isMark(part))
            continue;
        if (part > 0xFF || isControl(part))
            return {};
        out.push_back(char(part));
    }
    return out;
}

std::string latin1For(char32_t c)
{
    if (isControl(c))
        return " ";
    if (c <= 0xFF)
        return std::string(1, char(c));
    if (isMark(c))
        return {};
    for (const Transliteration &row : Transliterations) {
        if (row.from == c)
            return row.to;
    }
    const std::string d = decomposed(c);
    return d.empty() ? "?" : d;
}
} // namespace

std::string toLatin1Text(const QString &text, std::size_t maxBytes)
{
    std::string out;
    for (char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        const std::string piece = latin1For(c);
        if (out.size() + piece.size() > maxBytes)
            break;
        out += piece;
    }
    return out;
}
