// IniWriter: PELOX.INI written back with some settings changed. Every other line of the file
// stays as it was, byte for byte: comments, blank lines, unknown sections and keys, the line
// endings and the encoding (8-bit, UTF-8 with a mark, UTF-16 with a mark). A changed key's last
// line (the one that counts) takes the new value; a key not yet written goes at the end of its
// section's last part, and a section not yet written at the end of the file. The file is written
// atomically (a temporary file beside it, then renamed over it), its folder made first; what
// fails is named with the reason and leaves the file as it was.
#pragma once

#include "IniText.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct IniChange
{
    QString section;
    QString key;
    QString value;
};

// The text of a file with the changes made (bytes: the file as it is, empty for a new file).
// The result keeps the encoding of bytes; problem is set instead when bytes are no text Pelox
// reads (see decodeIniText), so that such a file is never overwritten.
struct IniRewrite
{
    QByteArray bytes;
    QString problem;
};
IniRewrite rewriteIniText(const QByteArray &bytes, const std::vector<IniChange> &changes);

struct IniWriteResult
{
    bool ok = false;
    QString path; // the file written (or that could not be)
    QString error; // why it could not be written
};

// Where Apply writes: the PELOX.INI in use when there is one (whichever of the places it is in),
// else the user's own file.
QString peloxIniWritePath();

// Makes the changes in the file at path (creating it and its folder as needed).
IniWriteResult writeIniChanges(const QString &path, const std::vector<IniChange> &changes);
