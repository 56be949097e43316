<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English texts of the settings dialog; its French sources are the program's own. -->
<TS version="2.1" language="en" sourcelanguage="fr">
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
