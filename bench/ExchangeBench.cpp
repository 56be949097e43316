// Benchmarks of whole exchanges with the display unit: the application's SerialPort and
// DisplayUnit against the emulated unit on a pseudo-terminal, so each figure holds the system
// calls, the link's thread and the unit's answer as well as the frame work. A pseudo-terminal
// does not pace bytes at 57600 baud, so these are the floor under the line's own cost (about
// 2 ms for a key request). The silent unit shows what one unanswered attempt costs: the 110 ms
// wait for the first acknowledgement byte and the 3 ms pause.
#include "DisplayUnit.h"
#include "SerialPort.h"

#include "EmulatedUnit.h"
#include "PtyLink.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// One emulated unit served on its link, with the port opened as the application opens it.
struct Rig
{
    EmulatedUnit unit;
    PtyLink link { unit };
    SerialPort port;
    std::unique_ptr<DisplayUnit> display;

    bool start(benchmark::State &state)
    {
        if (!link.start() || port.open(link.path().c_str(), 57600, true, 100) != 1) {
            state.SkipWithError("no pseudo-terminal link to the emulated unit");
            return false;
        }
        display = std::make_unique<DisplayUnit>(port);
        return true;
    }
};

void clearScreenExchange(benchmark::State &state)
{
    Rig rig;
    if (!rig.start(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.display->clearScreen(7));
}
BENCHMARK(clearScreenExchange)->Unit(benchmark::kMicrosecond);

void readKeyExchange(benchmark::State &state)
{
    Rig rig;
    if (!rig.start(state))
        return;
    std::uint32_t key = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.display->readKey(key, 7));
}
BENCHMARK(readKeyExchange)->Unit(benchmark::kMicrosecond);

void titleLineExchange(benchmark::State &state)
{
    Rig rig;
    if (!rig.start(state))
        return;
    const std::string title(40, 'T');
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.display->putText(title.c_str(), 0, 0, 0, 10));
}
BENCHMARK(titleLineExchange)->Unit(benchmark::kMicrosecond);

void pictureExchanges(benchmark::State &state)
{
    Rig rig;
    if (!rig.start(state))
        return;
    const std::uint8_t picture[DisplayUnit::PictureSize] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.display->putPicture(picture, 7));
}
BENCHMARK(pictureExchanges)->Unit(benchmark::kMillisecond);

void silentUnitAttempt(benchmark::State &state)
{
    Rig rig;
    if (!rig.start(state))
        return;
    rig.unit.setSilent(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.display->clearScreen(1));
}
BENCHMARK(silentUnitAttempt)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
