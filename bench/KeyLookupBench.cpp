// Benchmarks of the key poll's lookup: the row of a table code, of a code PELOX.INI gives to a
// row, and of a code with no row, in a lookup holding the table and a second remote's worth of
// aliases (one for every row). All three are the same binary search over one sorted array built
// before the loop starts, so the three figures should lie close together.
#include "KeyAliases.h"
#include "KeyLookup.h"
#include "KeyMap.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// One alias per row, as a user who teaches Pelox a whole other remote would write them.
std::vector<KeyAlias> secondRemote()
{
    std::vector<KeyAlias> aliases;
    std::uint32_t code = 0x800F0400;
    for (const KeyRow *row = keyRowsBegin(); row != keyRowsEnd(); ++row)
        aliases.push_back({ code++, row->code });
    return aliases;
}

void lookUp(benchmark::State &state, std::uint32_t code)
{
    const KeyLookup lookup(secondRemote());
    for (auto _ : state) {
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(lookup.find(code));
    }
}

void tableCode(benchmark::State &state)
{
    lookUp(state, 0x02730C00);
}
BENCHMARK(tableCode);

void aliasCode(benchmark::State &state)
{
    lookUp(state, 0x800F0418);
}
BENCHMARK(aliasCode);

void codeWithoutARow(benchmark::State &state)
{
    lookUp(state, 0x800F0499);
}
BENCHMARK(codeWithoutARow);

} // namespace
