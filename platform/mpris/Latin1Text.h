// Latin1Text: turns a Unicode text into the Latin-1 bytes the LCD and the title clean-up take.
// Latin-1 characters pass unchanged; common letters and signs outside Latin-1 are transliterated
// (Ł to L, œ to oe, a curly quote to a straight one, a dash to "-"); anything else becomes "?".
// Combining accents are composed with their letter first, and dropped where no composed form
// exists.
// Control characters become blanks, so the result is always printable Latin-1.
#pragma once

#include <QString>

#include <cstddef>
#include <string>

std::string toLatin1Text(const QString &text, std::size_t maxBytes);
