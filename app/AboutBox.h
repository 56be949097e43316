// About Pelox: the version, the settings file in use, the port in use, Qt's version, the licence
// and where the user guide is, in a box of its own.
#pragma once

#include <QString>

class QWidget;

struct AboutFacts
{
    QString version;
    QString settingsLine; // settingsFileLine(): the file in use, or where to make one
    QString port; // empty while no port is open
    QString qtVersion;
    QString userGuide;
};

// The box's text, one fact a line.
QString aboutText(const AboutFacts &facts);
// Where the user guide is: the first of the places it is installed in that holds it, else where
// it comes from.
QString userGuideLocation();
// Shows the box (modal) for the facts.
void showAbout(const AboutFacts &facts, QWidget *parent);
