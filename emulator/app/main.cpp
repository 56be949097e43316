// pelox-emulator: the display unit emulator as a program. With --headless it runs without any
// widget (see Headless.h); otherwise it opens the emulator window. Either way it serves the unit
// on a pseudo-terminal whose symlink path it prints, and removes that link on exit.
#include "Headless.h"
#include "MainWindow.h"
#include "Options.h"
#include "Script.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

int runWindow(int argc, char **argv, const EmulatorOptions &options)
{
    const ScriptParse script = parseScript(options.script);
    if (!script.ok) {
        std::fprintf(stderr, "pelox-emulator: script %s\n", script.error.c_str());
        return 2;
    }
    QApplication app(argc, argv);
    EmulatedUnit unit;
    unit.setFaults(options.faults);
    PtyLink link(unit);
    link.setLine(options.baud, options.replyLatencyMs);

    // SIGTERM, SIGINT, SIGHUP (the terminal closed) and SIGQUIT close the window like the user
    // would, so the link is removed. A signal before the event loop runs waits in the pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        installEndingSignals(onSignal);
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QApplication::quit);
    }
    if (!link.start(options.link)) {
        std::fprintf(stderr, "pelox-emulator: %s\n", link.error().c_str());
        return 1;
    }
    std::printf("pelox-emulator: link %s -> %s\n", link.path().c_str(), link.slaveName().c_str());
    std::fflush(stdout);

    int result = 0;
    {
        MainWindow window(unit, link, options, script.steps);
        window.resize(window.sizeHint());
        window.show();
        if (options.positioned)
            window.placeWithinScreen(options.x, options.y);
        result = app.exec();
        ScriptRunner exitDumps(unit, {}, {});
        if (!options.png.empty() && !exitDumps.savePng(options.png, options.scale))
            result = 1;
        if (!options.ascii.empty() && !exitDumps.saveAscii(options.ascii))
            result = 1;
        if (!window.dumpsOk())
            result = 1;
    }
    link.stop();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    const OptionsParse parsed = parseOptions(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "pelox-emulator: %s\n%s", parsed.error.c_str(), usageText());
        return 2;
    }
    if (parsed.options.version) {
        std::printf("pelox-emulator %s\n", PELOX_VERSION);
        return 0;
    }
    if (parsed.options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (parsed.options.headless)
        return runHeadless(parsed.options);
    return runWindow(argc, argv, parsed.options);
}
