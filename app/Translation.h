// The language of the window's texts: the original French ones, or their English translation
// (translations/pelox_en.ts, built into the program). PELOX.INI's [General] Language=fr|en
// decides where it is given; otherwise the system's UI languages do, in their order of
// preference: the first of them that is French or English wins, and a C or POSIX locale, or none
// of the two, keeps the original texts. What the LCD shows is never translated.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// "en" for the English translation, "fr" for the original texts. setting is the value of
// [General] Language (empty when not given); an unknown value counts as not given.
QString chooseLanguage(const QStringList &uiLanguages, const QString &setting);

// Installs the translation of the language chosen from the system's locale and PELOX.INI.
// Returns the language chosen.
QString installTranslation(QCoreApplication &app);
