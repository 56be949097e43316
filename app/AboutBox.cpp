// The About box and its facts. The user guide is looked for where the packages put it: the Debian
// package's documents folder (from the program's own folder in bin/), then a docs folder beside
// the program (the Windows zip and installer).
#include "AboutBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("AboutBox", text);
}

const char *const GuidePlaces[] = {
    "../share/doc/pelox/docs/user-guide.md",
    "docs/user-guide.md",
    "user-guide.md",
};
} // namespace

QString aboutText(const AboutFacts &facts)
{
    return tr("Pelox %1, télécommande et afficheur\n\n%2\nPort : %3\nQt %4\nLicence MIT\n"
              "Guide de l'utilisateur : %5")
        .arg(facts.version, facts.settingsLine,
            facts.port.isEmpty() ? tr("aucun pour l'instant") : facts.port, facts.qtVersion,
            facts.userGuide);
}

QString userGuideLocation()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const char *place : GuidePlaces) {
        const QFileInfo guide(programDir.filePath(QString::fromLatin1(place)));
        if (guide.isFile())
            return QDir::toNativeSeparators(guide.canonicalFilePath());
    }
    return tr("docs/user-guide.md, avec les sources de Pelox");
}

void showAbout(const AboutFacts &facts, QWidget *parent)
{
    QMessageBox box(QMessageBox::Information, tr("À propos de Pelox"), aboutText(facts),
        QMessageBox::Close, parent);
    box.setIconPixmap(QIcon(QStringLiteral(":/icons/pelox-64.png")).pixmap(64, 64));
    box.exec();
}
