// Pelox's entry point: the command line (--help and --version answer at once, an unknown option
// ends with status 2), the application object with the Fusion style, Pelox's icon and the
// window's language, the session's one Pelox (a later start shows the running one's window and
// ends), the main window (whose constructor does the real start-up) at 400 x 300 on (10, 10),
// the tray icon where the desktop has a tray (then the window may start hidden), and the event
// loop. When the window is closed its destructor asks the worker to stop; main then lets the
// worker's last cycle end before the process's objects go, since that cycle still uses the port,
// the display and the window system, and ends the process (ProcessEnd.h).
#include "AboutBox.h"
#include "BrokenPipe.h"
#include "CommandLine.h"
#include "ConsoleText.h"
#include "FatalMessages.h"
#include "OpenFileLimit.h"
#include "PlayerNames.h"
#include "ProcessEnd.h"
#include "RemoteThread.h"
#include "SettingsRegistry.h"
#include "SingleInstance.h"
#include "Translation.h"
#include "TrayIcon.h"
#include "maindialogImpl.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QStyleFactory>

#include <atomic>
#include <memory>

#include <cstdio>
#include <cstdlib>

namespace {
// Longer than a cycle with a healthy unit (one period plus its exchanges); a cycle held up by a
// silent unit or a hung player is not waited for.
constexpr int WorkerFinishLimitMs = 3000;

QString windowCaption()
{
    return QCoreApplication::translate("main", "Qt - Winamp Téléco Infrarouge + LCD")
        + QStringLiteral("     ")
        + QCoreApplication::translate("main", "Pelox, télécommande et afficheur");
}

// The answer to a command line that asks for no run: 0 after --help or --version, 2 after a
// refused argument; -1 for a run.
int answerCommandLine(const CommandLine &line)
{
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(commandLineUsage(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("pelox %s\n", PELOX_VERSION);
        return 0;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "pelox: %s\n%s", line.error.c_str(), commandLineUsage());
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    return -1;
}

// 0 when this is the session's first Pelox; otherwise the exit status once the first one was
// asked to show its window.
int claimSession(SingleInstance &instance)
{
    switch (instance.claim()) {
    case SingleInstance::Role::First:
        return -1;
    case SingleInstance::Role::Shown:
        std::puts("pelox: already running; its window is shown");
        return 0;
    case SingleInstance::Role::Silent:
        std::fprintf(stderr,
            "pelox: another Pelox of this session holds %s but does not answer; not starting\n",
            instance.lockPath().toLocal8Bit().constData());
        return 1;
    }
    return 1;
}

// Whether to start with the tray icon only: --hidden or [General] StartHidden=1.
bool startHidden(const CommandLine &line)
{
    return line.hidden || settingBool(Setting::StartHidden);
}

void showAboutFor(maindialogImpl &window)
{
    showAbout({ QStringLiteral(PELOX_VERSION), currentSettingsFileLine(), window.portInUse(),
                  QString::fromLatin1(qVersion()), userGuideLocation() },
        nullptr);
}

// The window's own context menu: Settings… and About Pelox, with or without a tray.
void addWindowMenu(maindialogImpl &window)
{
    auto *settings = new QAction(QCoreApplication::translate("TrayIcon", "Réglages…"), &window);
    QObject::connect(settings, &QAction::triggered, &window, &maindialogImpl::openSettings);
    auto *about
        = new QAction(QCoreApplication::translate("TrayIcon", "À propos de Pelox"), &window);
    QObject::connect(about, &QAction::triggered, &window, [&window] { showAboutFor(window); });
    window.addActions({ settings, about });
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The player the tray's tool tip names: the one the loop follows, by the name it gives (on Linux,
// the MPRIS player's); until it gives one, on Windows Winamp, on Linux the one [Linux] Player=
// names, if any.
QString followedPlayer(const QString &followed)
{
    if (!followed.isEmpty())
        return followed;
    return playersAreNamed() ? settingText(Setting::Player) : QStringLiteral("Winamp");
}

// The tray icon's tool tip and menu wired to the window, its worker and the application.
void wireTray(TrayIcon &tray, maindialogImpl &window)
{
    tray.setPlayer(followedPlayer({}));
    RemoteThread *worker = window.worker();
    QObject::connect(
        worker, &RemoteThread::playerNameChanged, &tray, [&tray, worker](const QString &name) {
            worker->handOver();
            tray.setPlayer(followedPlayer(name));
        });
    window.setTitleWatcher([&tray](const QString &title) { tray.setTitle(title); });
    QObject::connect(&tray, &TrayIcon::settingsRequested, &window, &maindialogImpl::openSettings);
    QObject::connect(
        &tray, &TrayIcon::aboutRequested, &window, [&window] { showAboutFor(window); });
    QObject::connect(&tray, &TrayIcon::quitRequested, qApp, &QCoreApplication::quit);
}

// Set by the worker's own thread as it finishes. QThread::wait already orders the worker's last
// accesses before main's return; reading this flag afterwards makes that order visible to tools
// that do not see inside Qt (ThreadSanitizer with Debian's Qt).
std::atomic<bool> workerFinished { false };

void watchWorker(RemoteThread *worker)
{
    QObject::connect(
        worker, &QThread::finished, worker,
        [] { workerFinished.store(true, std::memory_order_release); }, Qt::DirectConnection);
}

// Returns once the worker has ended; if it does not end in time, ends the process without
// running the static destructors that the worker's cycle could still depend on.
void finishWorker(RemoteThread *worker, int result)
{
    if (worker->wait(QDeadlineTimer(WorkerFinishLimitMs))) {
        (void)workerFinished.load(std::memory_order_acquire);
        return;
    }
    endProcess(result);
    std::_Exit(result);
}
} // namespace

int main(int argc, char **argv)
{
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.action != CommandLine::Action::Run)
        writeAnswersToTheStartingConsole();
    const int answered = answerCommandLine(line);
    if (answered >= 0)
        return answered;

    if (!ensureOpenFileLimit(stderr))
        return 1;
    ignoreBrokenPipe(); // stderr piped to a reader that has gone must not end Pelox
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(peloxIcon());
    installTranslation(app);

    SingleInstance instance(currentSessionPlaces());
    const int claimed = claimSession(instance);
    if (claimed >= 0) {
        endProcess(claimed); // as at the end of a run: on Windows the process ends here
        return claimed;
    }

    int result = 0;
    RemoteThread *worker = nullptr;
    {
        maindialogImpl window(nullptr, nullptr, false, {},
            line.waitForPlayer ? PlayerAbsence::Wait : PlayerAbsence::Refuse);
        worker = window.worker();
        watchWorker(worker);
        window.setWindowTitle(windowCaption());
        window.resize(400, 300);
        window.move(10, 10);

        addWindowMenu(window);
        std::unique_ptr<TrayIcon> tray;
        if (TrayIcon::available()) {
            tray = std::make_unique<TrayIcon>(&window);
            wireTray(*tray, window);
        }
        QObject::connect(&instance, &SingleInstance::showRequested, &window, [&window] {
            window.showNormal();
            window.raise();
            window.activateWindow();
        });
        const bool hidden = startHidden(line);
        if (hidden && !tray) {
            std::fprintf(stderr, "pelox: no system tray on this desktop; the window is shown\n");
            std::fflush(stderr);
        }
        if (!hidden || !tray)
            window.show();
        result = app.exec();
        window.setTitleWatcher({});
    }
    finishWorker(worker, result);
    endProcess(result); // on Windows the process ends here
    return result;
}
