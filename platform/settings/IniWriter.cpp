// IniWriter: the edit of the decoded text line by line (splitIniLine, as the parser reads it),
// and the atomic write with QSaveFile.
#include "IniWriter.h"

#include "PeloxIni.h"
#include "UserIniPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {
const QString GeneralGroup = QStringLiteral("General");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The decoded text as lines, and where each section and key stands in it.
class IniLines
{
public:
    IniLines(const QString &text, IniEncoding encoding)
        : m_encoding(encoding)
    {
        m_newline
            = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        if (!text.isEmpty())
            m_lines = text.split(u'\n');
        // A last line ending in a line feed leaves an empty piece after it: not a line.
        m_endsWithNewline = !m_lines.isEmpty() && m_lines.last().isEmpty();
        if (m_endsWithNewline)
            m_lines.removeLast();
    }

    void apply(const IniChange &change)
    {
        const QString line = change.key + u'=' + iniTextOfValue(change.value, m_encoding);
        int lastOfKey = -1, endOfSection = -1, firstHeader = -1;
        QString group = GeneralGroup;
        bool inSection = sameName(group, change.section);
        for (int i = 0; i < m_lines.size(); ++i) {
            const IniLine split = splitIniLine(m_lines[i]);
            if (split.kind == IniLineKind::Header) {
                if (firstHeader < 0)
                    firstHeader = i;
                group = split.name;
                inSection = sameName(group, change.section);
                if (inSection)
                    endOfSection = i;
                continue;
            }
            if (!inSection)
                continue;
            if (split.kind == IniLineKind::Entry) {
                endOfSection = i;
                if (sameName(split.name, change.key))
                    lastOfKey = i;
            }
        }
        if (lastOfKey >= 0) {
            // The key as the user wrote it stays, and the line's own ending (a carriage return).
            QString &old = m_lines[lastOfKey];
            const bool cr = old.endsWith(u'\r');
            old = old.left(old.indexOf(u'=') + 1) + iniTextOfValue(change.value, m_encoding)
                + (cr ? QStringLiteral("\r") : QString());
            return;
        }
        if (endOfSection >= 0) {
            insert(endOfSection + 1, line);
            return;
        }
        if (sameName(change.section, GeneralGroup) && firstHeader >= 0) {
            insert(firstHeader, line); // lines before the first header are [General]'s
            return;
        }
        // A new section at the end, a blank line before it when the file has text.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            append(QString());
        append(u'[' + change.section + u']');
        append(line);
    }

    QString text() const
    {
        QString joined = m_lines.join(u'\n');
        if (m_endsWithNewline || m_added)
            joined += u'\n';
        return joined;
    }

private:
    // A line of its own, ending as the file's lines end.
    QString ended(const QString &line) const { return m_newline.size() == 2 ? line + u'\r' : line; }
    void insert(int at, const QString &line)
    {
        // A new last line: the one before it gets its line ending.
        if (at == m_lines.size()) {
            if (!m_endsWithNewline && !m_added && !m_lines.isEmpty()
                && !m_lines.last().endsWith(u'\r'))
                m_lines.last() = ended(m_lines.last());
            m_added = true;
        }
        m_lines.insert(at, ended(line));
    }
    void append(const QString &line) { insert(int(m_lines.size()), line); }

    IniEncoding m_encoding;
    QString m_newline;
    QStringList m_lines; // without their line feeds (a carriage return stays)
    bool m_endsWithNewline = false;
    bool m_added = false;
};
} // namespace

IniRewrite rewriteIniText(const QByteArray &bytes, const std::vector<IniChange> &changes)
{
    const IniDecoded decoded = decodeIniText(bytes);
    if (!decoded.problem.isEmpty())
        return { {}, decoded.problem };
    for (const IniChange &change : changes)
        if (change.value.contains(u'\n') || change.value.contains(u'\r'))
            return { {},
                QStringLiteral("would get a line break in the value of %1").arg(change.key) };
    IniLines lines(decoded.text, decoded.encoding);
    for (const IniChange &change : changes)
        lines.apply(change);
    return { encodeIniText(lines.text(), decoded.encoding), {} };
}

QString peloxIniWritePath()
{
    const QString inUse = peloxIniPath();
    return inUse.isEmpty() ? peloxUserIniPath() : inUse;
}

IniWriteResult writeIniChanges(const QString &path, const std::vector<IniChange> &changes)
{
    IniWriteResult result;
    result.path = path;
    const auto fail = [&result](const QString &why) {
        result.error = why;
        return result;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("there is no place for a settings file"));
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("its folder %1 cannot be made")
                        .arg(QDir::toNativeSeparators(info.absolutePath())));
    QByteArray bytes;
    if (info.exists()) {
        if (!info.isFile())
            return fail(QStringLiteral("it is not a regular file"));
        QFile current(path);
        if (!current.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("it cannot be read: %1").arg(current.errorString()));
        if (current.size() > PeloxIniMaxBytes)
            return fail(QStringLiteral("it is larger than %1 bytes").arg(PeloxIniMaxBytes));
        bytes = current.readAll();
    }
    const IniRewrite rewrite = rewriteIniText(bytes, changes);
    if (!rewrite.problem.isEmpty())
        return fail(QStringLiteral("it is left as it is: it %1").arg(rewrite.problem));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(rewrite.bytes) != rewrite.bytes.size()) {
        file.cancelWriting();
        return fail(file.errorString());
    }
    if (!file.commit())
        return fail(file.errorString());
    result.ok = true;
    return result;
}
