// KeyAliases: more codes for the rows of the key table, from the [Keys] section of PELOX.INI, so
// that another remote (a TV's, a universal one) can drive the loop. Each entry names a row by the
// table's own code and lists the codes that act as that row does: "0x02730C00=0x800F0420,
// 0x800F8420". Parsing is a pure function over the section's lines; an entry that cannot be used
// is left out with one problem naming its line and the reason, and everything else still applies.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// One line of the [Keys] section: its line number in the file, the text left of '=' and the text
// right of it.
struct KeySettingLine
{
    int line;
    QString key;
    QString value;
    bool operator==(const KeySettingLine &other) const
    {
        return line == other.line && key == other.key && value == other.value;
    }
};

// code acts as the row of the key table whose own code is rowCode.
struct KeyAlias
{
    std::uint32_t code;
    std::uint32_t rowCode;
    bool operator==(const KeyAlias &other) const
    {
        return code == other.code && rowCode == other.rowCode;
    }
};

// A line, or one code of a line, that was left out, and why (one sentence, for a message).
struct KeySettingProblem
{
    int line;
    QString reason;
};

struct KeyAliases
{
    std::vector<KeyAlias> aliases;
    std::vector<KeySettingProblem> problems;
};

// A key code as written in the file: 1 to 8 hexadecimal digits, with or without 0x, any case,
// blanks around it allowed. Anything else has no value.
std::optional<std::uint32_t> parseKeyCode(QStringView text);

// The aliases of the section's lines, in the order given. A line whose key is not a code of the
// table is left out whole; in a usable line each code is taken or left out on its own: one that is
// not a code, 0xFFFFFFFF (no key), the row's own code, or a code an earlier line or code already
// gave to another row. Repeating a code for the same row is harmless and silently kept once.
KeyAliases parseKeyAliases(const std::vector<KeySettingLine> &lines);
