// Shows the fatal start-up messages and ends the process. Nothing has been shown or started when
// one of them appears, so the process ends at once after the user dismisses it.
#include "FatalMessages.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <cstdlib>

namespace {
[[noreturn]] void fatal(const QString &text)
{
    QMessageBox::critical(nullptr, QStringLiteral("Pelox"), text);
    std::exit(0);
}
} // namespace

void fatalWinampMissing()
{
    fatal(QCoreApplication::translate("FatalMessages",
        "Winamp Introuvable\nrelancez Winamp puis Pelox\n\n\nFERMETURE DE L'APPLICATION"));
}

void fatalPortUnavailable()
{
    fatal(QCoreApplication::translate("FatalMessages",
        "Problème d'ouverture du port COM\nPort COM déjà ouvert\nou inexistant !\nModifier le port "
        "COM dans\ndans le fichier PELOX.INI"));
}
