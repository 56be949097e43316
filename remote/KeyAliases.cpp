// Parsing of the [Keys] section: codes in the file's notation, and the checks that keep an alias
// from taking away another row's code or meaning nothing.
#include "KeyAliases.h"

#include "DisplayUnit.h"
#include "FrameCodec.h"
#include "KeyMap.h"

#include <QList>

#include <map>

namespace {
constexpr int MaxHexDigits = 8;

QString hexCode(std::uint32_t code)
{
    return QString::asprintf("0x%08X", static_cast<unsigned>(code));
}

// Where a code was given: the row and the line that gave it.
struct Given
{
    std::uint32_t rowCode;
    int line;
};

// Why one code of a line cannot be given to rowCode, or an empty text when it can.
QString refusal(QStringView text, std::optional<std::uint32_t> code, std::uint32_t rowCode,
    const std::map<std::uint32_t, Given> &given)
{
    if (!code)
        return QStringLiteral("\"%1\" is not a 32-bit hexadecimal code; ignored")
            .arg(text.trimmed());
    if (*code == DisplayUnit::NoKey)
        return QStringLiteral("0xFFFFFFFF means no key and cannot be given to a row; ignored");
    if (*code == rowCode)
        return QStringLiteral("%1 is mapped to itself; ignored").arg(hexCode(*code));
    const auto earlier = given.find(*code);
    if (earlier != given.end() && earlier->second.rowCode != rowCode)
        return QStringLiteral("%1 is already given to %2 on line %3; ignored")
            .arg(hexCode(*code), hexCode(earlier->second.rowCode))
            .arg(earlier->second.line);
    return {};
}
} // namespace

std::optional<std::uint32_t> parseKeyCode(QStringView text)
{
    QStringView digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    if (digits.isEmpty() || digits.size() > MaxHexDigits)
        return std::nullopt;
    std::uint32_t code = 0;
    for (const QChar c : digits) {
        // A character past Latin-1 reads as 0, which is no digit either.
        const int digit = frame_codec::hexDigit(static_cast<std::uint8_t>(c.toLatin1()));
        if (digit < 0)
            return std::nullopt;
        code = code << 4 | static_cast<std::uint32_t>(digit);
    }
    return code;
}

KeyAliases parseKeyAliases(const std::vector<KeySettingLine> &lines)
{
    KeyAliases out;
    std::map<std::uint32_t, Given> given;
    const auto problem = [&](int line, const QString &reason) {
        out.problems.push_back({ line, reason });
    };

    for (const KeySettingLine &entry : lines) {
        const std::optional<std::uint32_t> rowCode = parseKeyCode(entry.key);
        if (!rowCode || !findKeyRow(*rowCode)) {
            problem(entry.line,
                QStringLiteral("\"%1\" is not a code of the key table; line ignored")
                    .arg(entry.key.trimmed()));
            continue;
        }
        if (entry.value.trimmed().isEmpty()) {
            problem(entry.line,
                QStringLiteral("no code given for %1; line ignored").arg(hexCode(*rowCode)));
            continue;
        }
        for (const QStringView text : QStringView(entry.value).split(QLatin1Char(','))) {
            const std::optional<std::uint32_t> code = parseKeyCode(text);
            const QString why = refusal(text, code, *rowCode, given);
            if (!why.isEmpty()) {
                problem(entry.line, why);
                continue;
            }
            if (given.emplace(*code, Given { *rowCode, entry.line }).second)
                out.aliases.push_back({ *code, *rowCode });
        }
    }
    return out;
}
