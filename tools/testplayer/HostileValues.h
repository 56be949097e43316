// HostileValues: the table of misbehaving property values the stand-in player can publish
// (--hostile NAME): numbers no sane player sends (NaN and infinite volumes, a position of 2^63 - 1,
// a huge rate, 64-bit stream figures, numbers sent as text). Each row overrides some Player
// properties and some metadata entries; the tests run the bridge against every row.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

struct HostileValues
{
    const char *name;
    QVariantMap (*properties)(); // Player properties that replace the player's own
    QVariantMap (*metadata)(); // metadata entries that replace the track's own
};

// nullptr for a name the table does not have.
const HostileValues *findHostileValues(const QString &name);
QStringList hostileValueNames();
