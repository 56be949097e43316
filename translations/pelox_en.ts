<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English texts of the window, the fatal messages, the tray icon, the About box and the
     settings dialog. The French sources are the
     program's own texts; the LCD's texts are not translated. The form's texts go through
     trForm(), which lupdate knows with: lupdate -tr-function-alias tr+=trForm -->
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>maindialogBase</name>
    <message>
        <source>Titre</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Update Info</source>
        <translation>Update Info</translation>
    </message>
    <message>
        <source>Form3</source>
        <translation>Form3</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Qt - Winamp Téléco Infrarouge + LCD</source>
        <translation>Qt - Winamp Infrared Remote + LCD</translation>
    </message>
    <message>
        <source>Pelox, télécommande et afficheur</source>
        <translation>Pelox, remote control and display</translation>
    </message>
</context>
<context>
    <name>FatalMessages</name>
    <message>
        <source>Winamp Introuvable
relancez Winamp puis Pelox


FERMETURE DE L&apos;APPLICATION</source>
        <translation>Winamp not found
start Winamp, then Pelox again


THE APPLICATION IS CLOSING</translation>
    </message>
    <message>
        <source>Problème d&apos;ouverture du port COM
Port COM déjà ouvert
ou inexistant !
Modifier le port COM dans
dans le fichier PELOX.INI</source>
        <translation>Cannot open the COM port
The COM port is already in use
or does not exist!
Change the COM port
in the file PELOX.INI</translation>
    </message>
    <message>
        <source>Lecteur multimédia introuvable
lancez un lecteur multimédia (VLC, mpv, Rhythmbox…)
puis Pelox</source>
        <translation>No media player found
start a media player (VLC, mpv, Rhythmbox…)
then Pelox</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Attendre un lecteur</source>
        <translation>Wait for a player</translation>
    </message>
    <message>
        <source>Réglages…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>Fichier de réglages : %1</source>
        <translation>Settings file: %1</translation>
    </message>
    <message>
        <source>Pas de fichier de réglages : Réglages… le crée en %1</source>
        <translation>No settings file: Settings… makes one at %1</translation>
    </message>
    <message>
        <source>Port : %1
Cause : %2
%3</source>
        <translation>Port: %1
Cause: %2
%3</translation>
    </message>
    <message>
        <source>(aucun nom)</source>
        <translation>(no name)</translation>
    </message>
    <message>
        <source>Cause : %1
</source>
        <translation>Cause: %1
</translation>
    </message>
    <message>
        <source>Attendre un lecteur : Pelox démarre dès qu&apos;il en voit un.
%1</source>
        <translation>Wait for a player: Pelox starts as soon as it sees one.
%1</translation>
    </message>
</context>
<context>
    <name>maindialogImpl</name>
    <message>
        <source>En attente d&apos;un lecteur : Pelox démarre dès qu&apos;il en voit un.</source>
        <translation>Waiting for a player: Pelox starts as soon as one appears.</translation>
    </message>
    <message>
        <source>Pas de réponse de l&apos;afficheur sur %1 : est-il allumé, et est-ce bien son port ?</source>
        <translation>no answer from the display unit on %1: is it switched on, and is this its port?</translation>
    </message>
    <message>
        <source>Liaison perdue avec l&apos;afficheur sur %1
(%2).
Nouvel essai chaque seconde.</source>
        <translation>Lost the link to the display unit on %1
(%2).
Trying again every second.</translation>
    </message>
    <message>
        <source>Réglages laissés de côté :
%1</source>
        <translation>Settings left out:
%1</translation>
    </message>
    <message>
        <source>Plus de lecteur : %1.</source>
        <translation>No player any more: %1.</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Réglages…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>À propos de Pelox</source>
        <translation>About Pelox</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Masquer Pelox</source>
        <translation>Hide Pelox</translation>
    </message>
    <message>
        <source>Afficher Pelox</source>
        <translation>Show Pelox</translation>
    </message>
    <message>
        <source>Pelox continue de tourner ici : un clic sur l&apos;icône rouvre sa fenêtre, et son menu a Quitter.</source>
        <translation>Pelox keeps running here: a click on the icon opens its window again, and its menu has Quit.</translation>
    </message>
</context>
<context>
    <name>AboutBox</name>
    <message>
        <source>Pelox %1, télécommande et afficheur

%2
Port : %3
Qt %4
Licence MIT
Guide de l&apos;utilisateur : %5</source>
        <translation>Pelox %1, remote control and display

%2
Port: %3
Qt %4
MIT licence
User guide: %5</translation>
    </message>
    <message>
        <source>aucun pour l&apos;instant</source>
        <translation>none yet</translation>
    </message>
    <message>
        <source>docs/user-guide.md, avec les sources de Pelox</source>
        <translation>docs/user-guide.md, in Pelox&apos;s source</translation>
    </message>
    <message>
        <source>À propos de Pelox</source>
        <translation>About Pelox</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>celle du système</source>
        <translation>the system's</translation>
    </message>
    <message>
        <source>Français</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Réglages de Pelox</source>
        <translation>Pelox settings</translation>
    </message>
    <message>
        <source>Port série</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>Port :</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Trouver l&apos;afficheur</source>
        <translation>Find the unit</translation>
    </message>
    <message>
        <source>Lecteurs</source>
        <translation>Players</translation>
    </message>
    <message>
        <source>Lecteur (Winamp) :</source>
        <translation>Player (Winamp):</translation>
    </message>
    <message>
        <source>Media Player :</source>
        <translation>Media Player:</translation>
    </message>
    <message>
        <source>Télévision :</source>
        <translation>TV:</translation>
    </message>
    <message>
        <source>Démarrage</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Langue (au prochain démarrage) :</source>
        <translation>Language (at the next start):</translation>
    </message>
    <message>
        <source>Démarrer caché (l&apos;icône seulement)</source>
        <translation>Start hidden (the tray icon only)</translation>
    </message>
    <message>
        <source>Démarrer à l&apos;ouverture de session</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>une lecture par cycle</source>
        <translation>one read per cycle</translation>
    </message>
    <message>
        <source>Lecture des touches (au prochain démarrage) :</source>
        <translation>Key sampling (at the next start):</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Appliquer</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Fichier des réglages : %1</source>
        <translation>Settings file: %1</translation>
    </message>
    <message>
        <source>Fichier des réglages : %1 (celui en usage, à la place de %2)</source>
        <translation>Settings file: %1 (the one in use, in place of %2)</translation>
    </message>
    <message>
        <source>celui qui joue</source>
        <translation>the one playing</translation>
    </message>
    <message>
        <source>aucun</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1 — le port en usage</source>
        <translation>%1 — the port in use</translation>
    </message>
    <message>
        <source>Recherche de l&apos;afficheur sur %1 ports…</source>
        <translation>Looking for the unit on %1 ports…</translation>
    </message>
    <message>
        <source>afficheur trouvé (%1)</source>
        <translation>display unit found (%1)</translation>
    </message>
    <message>
        <source>pas d&apos;afficheur</source>
        <translation>no display unit</translation>
    </message>
    <message>
        <source>occupé par un autre programme</source>
        <translation>held by another program</translation>
    </message>
    <message>
        <source>ne s&apos;ouvre pas : %1</source>
        <translation>does not open: %1</translation>
    </message>
    <message>
        <source>le port en usage</source>
        <translation>the port in use</translation>
    </message>
    <message>
        <source>Aucun afficheur n&apos;a répondu.</source>
        <translation>No display unit answered.</translation>
    </message>
    <message>
        <source>Afficheur trouvé sur %1.</source>
        <translation>Display unit found on %1.</translation>
    </message>
    <message>
        <source>Impossible d&apos;écrire %1 : %2. Rien n&apos;a été changé.</source>
        <translation>Cannot write %1: %2. Nothing was changed.</translation>
    </message>
    <message>
        <source>Démarrage à l&apos;ouverture de session : %1</source>
        <translation>Start at login: %1</translation>
    </message>
    <message>
        <source>Rien à enregistrer.</source>
        <translation>Nothing to save.</translation>
    </message>
    <message>
        <source>Enregistré dans %1.</source>
        <translation>Saved in %1.</translation>
    </message>
</context>
</TS>
