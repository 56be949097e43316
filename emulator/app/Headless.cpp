// The headless main loop: plain C++ with a signal flag; it sleeps in short steps between script
// steps so that a signal that ends it (SIGTERM, SIGINT, SIGHUP when its terminal goes, SIGQUIT)
// does so within a few milliseconds, the link removed on the way out.
#include "Headless.h"

#include "PtyLink.h"
#include "ScriptRunner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

} // namespace

void installEndingSignals(void (*handler)(int))
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : { SIGTERM, SIGINT, SIGHUP, SIGQUIT })
        ::sigaction(signal, &action, nullptr);
}

int runHeadless(const EmulatorOptions &options)
{
    const ScriptParse script = parseScript(options.script);
    if (!script.ok) {
        std::fprintf(stderr, "pelox-emulator: script %s\n", script.error.c_str());
        return 2;
    }
    EmulatedUnit unit;
    unit.setFaults(options.faults);
    PtyLink link(unit);
    link.setLine(options.baud, options.replyLatencyMs);
    bool quit = false;
    ScriptRunner::Hooks hooks;
    hooks.quit = [&quit] { quit = true; };
    hooks.baud = [&link](std::uint32_t baud) { link.setLine(baud, link.replyLatencyMs()); };
    hooks.replyLatency = [&link](int ms) { link.setLine(link.baud(), ms); };
    // When each tap began on the steady clock (CLOCK_MONOTONIC, shared by every process), so that
    // a measurement can set it against the time another program acted on it.
    hooks.tapped = [](std::uint32_t code, long long ms) {
        const double now = std::chrono::duration<double, std::milli>(
            std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        std::printf(
            "pelox-emulator: tap %08X %lld ms at %.3f\n", static_cast<unsigned>(code), ms, now);
        std::fflush(stdout);
    };
    ScriptRunner runner(unit, script.steps, hooks);
    // Steps at time 0 take effect before the first byte can arrive.
    bool ok = runner.runDue(0);

    installEndingSignals(onSignal);
    if (!link.start(options.link)) {
        std::fprintf(stderr, "pelox-emulator: %s\n", link.error().c_str());
        return 1;
    }
    std::printf("pelox-emulator: link %s -> %s\n", link.path().c_str(), link.slaveName().c_str());
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    while (!g_stop && !quit) {
        const long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start)
                                      .count();
        ok = runner.runDue(elapsed) && ok;
        if (quit || (options.exitAfterMs >= 0 && elapsed >= options.exitAfterMs))
            break;
        long long nap = 5;
        const long long next = runner.nextDueIn(elapsed);
        if (next >= 0)
            nap = std::min(nap, next);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1LL, nap)));
    }

    link.stop();
    if (!options.png.empty())
        ok = runner.savePng(options.png, options.scale) && ok;
    if (!options.ascii.empty())
        ok = runner.saveAscii(options.ascii) && ok;
    if (options.log)
        runner.printLog(stdout);
    return ok ? 0 : 1;
}
