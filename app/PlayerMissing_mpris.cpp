// The first lines of the no-player message on Linux, where the players are MPRIS media players.
#include "FatalMessages.h"

#include <QCoreApplication>

QString playerMissingText()
{
    return QCoreApplication::translate("FatalMessages",
        "Lecteur multimédia introuvable\nlancez un lecteur multimédia (VLC, mpv, Rhythmbox…)\n"
        "puis Pelox");
}
