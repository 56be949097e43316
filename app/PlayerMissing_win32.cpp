// The first lines of the no-player message on Windows: the original's.
#include "FatalMessages.h"

#include <QCoreApplication>

QString playerMissingText()
{
    return QCoreApplication::translate("FatalMessages",
        "Winamp Introuvable\nrelancez Winamp puis Pelox\n\n\nFERMETURE DE L'APPLICATION");
}
