// Pelox's entry point: the command line (--help and --version answer at once, an unknown option
// ends with status 2), the application object with the Fusion style and the window's language,
// the main window (whose constructor does the real start-up) at 400 x 300 on (10, 10), and the
// event loop. When the window is closed its destructor asks the worker to stop; main then lets the
// worker's last cycle end before the process's objects go, since that cycle still uses the port,
// the display and the window system, and ends the process (ProcessEnd.h).
#include "BrokenPipe.h"
#include "CommandLine.h"
#include "ConsoleText.h"
#include "ProcessEnd.h"
#include "RemoteThread.h"
#include "Translation.h"
#include "maindialogImpl.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QStyleFactory>

#include <atomic>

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

    ignoreBrokenPipe(); // stderr piped to a reader that has gone must not end Pelox
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installTranslation(app);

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
        window.show();
        result = app.exec();
    }
    finishWorker(worker, result);
    endProcess(result); // on Windows the process ends here
    return result;
}
