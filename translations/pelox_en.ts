<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English texts of the window and of the fatal messages. The French sources are the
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
</context>
</TS>
