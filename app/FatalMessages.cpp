// Shows the fatal start-up messages and ends the process. Nothing has been shown or started when
// one of them appears, so the process ends at once after the user dismisses it.
#include "FatalMessages.h"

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
    fatal(QStringLiteral("Winamp Introuvable") + QStringLiteral("\nrelancez Winamp puis Pelox\n")
        + QStringLiteral("\n\nFERMETURE DE L'APPLICATION"));
}

void fatalPortUnavailable()
{
    fatal(QStringLiteral("Problème d'ouverture du port COM\nPort COM déjà ouvert\nou inexistant "
                         "!\nModifier le port COM dans\ndans le fichier PELOX.INI"));
}
