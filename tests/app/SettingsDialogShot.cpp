// pelox-settings-shot: the settings dialog on screen for the user guide's pictures, in the
// language PELOX.INI says, with the display unit emulator on a pseudo-terminal among the ports
// listed, a pseudo-terminal it holds itself (shown as held by another program) and Find the unit
// already run. It prints "ready" once the search has ended and stays
// until it is ended (app/settings-shots.sh takes the picture).
//   pelox-settings-shot PORT...
#include "PtyLink.h"
#include "SerialPort.h"
#include "SettingsDialog.h"
#include "Translation.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installTranslation(app);
    QTemporaryDir dir;
    EmulatedUnit unit;
    PtyLink link(unit);
    if (!dir.isValid() || !link.start(dir.filePath(QStringLiteral("unit")).toStdString())) {
        std::fprintf(stderr, "pelox-settings-shot: no emulator link\n");
        return 1;
    }
    QStringList ports { QString::fromStdString(link.path()) };
    for (int i = 1; i < argc; ++i)
        ports << QString::fromLocal8Bit(argv[i]);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    SerialPort held;
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0
        && held.open(ptsname(master), 57600, true, 100) == 1)
        ports << QString::fromLocal8Bit(ptsname(master));

    SettingsDialog dialog(ports.value(1));
    dialog.setPorts(ports);
    dialog.move(40, 40);
    dialog.show();
    auto *find = dialog.findChild<QPushButton *>(QStringLiteral("findUnit"));
    QTimer::singleShot(300, find, &QPushButton::click);
    auto *finder = dialog.findChild<UnitFinder *>();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        finder = finder ? finder : dialog.findChild<UnitFinder *>();
        if (finder && !finder->running() && find->isEnabled()) {
            poll.stop();
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });
    poll.start(100);
    return app.exec();
}
