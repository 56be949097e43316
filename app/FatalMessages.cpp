// Shows the fatal start-up messages. Nothing has been shown or started when one of them appears;
// the caller acts on the button chosen (waits for a player, opens the settings and tries again,
// or ends the process at once).
#include "FatalMessages.h"

#include "PeloxIni.h"
#include "UserIniPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("FatalMessages", text);
}

// The message with its buttons in order; Close is the default. Returns the choice made.
FatalChoice ask(
    const QString &text, const QString &details, FatalChoice other, const QString &otherLabel)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pelox"), text);
    box.setInformativeText(details);
    // Wide enough for a /dev/serial/by-id/ name or a settings path on one line.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 34em; }"));
    QPushButton *otherButton = box.addButton(otherLabel, QMessageBox::AcceptRole);
    QPushButton *close = box.addButton(tr("Fermer"), QMessageBox::RejectRole);
    box.setDefaultButton(close);
    box.setEscapeButton(close);
    box.exec();
    return box.clickedButton() == otherButton ? other : FatalChoice::Close;
}
} // namespace

void endAfterFatal()
{
    std::exit(0);
}

FatalChoice askPlayerMissing(const QString &details)
{
    return ask(playerMissingText(), details, FatalChoice::WaitForPlayer, tr("Attendre un lecteur"));
}

FatalChoice askPortUnavailable(const QString &details)
{
    return ask(tr("Problème d'ouverture du port COM\nPort COM déjà ouvert\nou inexistant !\n"
                  "Modifier le port COM dans\ndans le fichier PELOX.INI"),
        details, FatalChoice::Settings, tr("Réglages…"));
}

QString settingsFileLine(const QString &fileInUse, const QString &userFile)
{
    if (!fileInUse.isEmpty())
        return tr("Fichier de réglages : %1").arg(fileInUse);
    return tr("Pas de fichier de réglages : Réglages… le crée en %1").arg(userFile);
}

QString currentSettingsFileLine()
{
    const QString inUse = peloxIniPath();
    return settingsFileLine(
        inUse.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(inUse).absoluteFilePath()),
        QDir::toNativeSeparators(peloxUserIniPath()));
}

QString portProblemDetails(const QString &port, const QString &cause, const QString &settingsLine)
{
    return tr("Port : %1\nCause : %2\n%3")
        .arg(port.isEmpty() ? tr("(aucun nom)") : port, cause, settingsLine);
}

QString playerProblemDetails(const QString &cause, const QString &settingsLine)
{
    QString text = cause.isEmpty() ? QString() : tr("Cause : %1\n").arg(cause);
    return text
        + tr("Attendre un lecteur : Pelox démarre dès qu'il en voit un.\n%1").arg(settingsLine);
}
