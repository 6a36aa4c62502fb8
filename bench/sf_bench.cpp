// A special function called through the registry (binary search among 328 ids, permission table
// of 328 entries, call) beside a direct call of the same function object; and filling the table.
#include "GoogleAims.h"

#include <sf/SpecialFunctions.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint16_t TableSize = 328;

// Ids rise with the index and never repeat: 0 gives 3, 1 gives 20 and 327 gives 5562, well within
// 16 bits. The gaps of 17 keep an id from being usable as an index.
std::uint16_t IdAt(std::uint16_t index)
{
    return static_cast<std::uint16_t>(index * 17 + 3);
}

// Gives the called function an effect outside itself. Being unsigned, the sum may wrap over many
// iterations without undefined behaviour.
unsigned g_Sink = 0;

// One function object, built at the first call, is the source for both the registry and the direct
// calls, so the cases differ only in the way to it.
const SF::SpecialFunctions::Function& Counting()
{
    static const SF::SpecialFunctions::Function function =
        [](std::uint16_t id, const SF::Param&, const SF::Param&, std::uint16_t, SF::Caller,
           SF::SpecialFunctions::Completion&) {
            g_Sink += id;
            return true;
        };
    return function;
}

// Every id that Fill registers gets an entry with the same mask, so the lookup works on a table of
// full size.
SF::detail::Permissions FullTable()
{
    SF::detail::Permissions table;
    for (std::uint16_t i = 0; i < TableSize; ++i) {
        table.Insert(IdAt(i), 0x0F);
    }
    return table;
}

// The test comes before the decrement, so the unsigned index runs from 327 down to 0 and stops
// without wrapping; ids are added from 5562 down to 3.
void Fill(SF::SpecialFunctions& registry)
{
    // In the order of the table builder's groups, not sorted.
    for (std::uint16_t i = TableSize; i-- > 0;) {
        registry.Add(IdAt(i), Counting());
    }
}

// The registry gets the table's address, so the table is declared first and outlives it. Both are
// filled before the timed loop and do not count.
void BM_ThroughTheRegistry(benchmark::State& state)
{
    const SF::detail::Permissions table = FullTable();
    SF::SpecialFunctions registry(&table);
    Fill(registry);
    std::uint16_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.Execute(IdAt(i), {}, {}, SF::Caller::Script, 0));
        // Steps through all 328 ids and starts again, so the time is a mean over the whole table
        // and not that of one favoured position.
        i = static_cast<std::uint16_t>((i + 1) % TableSize);
    }
}
BENCHMARK(BM_ThroughTheRegistry);

// The index leads straight to the function, with no search and no permission table. Ids and steps
// match the registry case, so the difference between the two is the registry's cost.
void BM_DirectCall(benchmark::State& state)
{
    std::vector<SF::SpecialFunctions::Function> functions(TableSize, Counting());
    SF::SpecialFunctions::Completion none;
    std::uint16_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(functions[i](IdAt(i), {}, {}, 0, SF::Caller::Script, none));
        i = static_cast<std::uint16_t>((i + 1) % TableSize);
    }
}
BENCHMARK(BM_DirectCall);

// Construction, 328 additions and destruction are all inside the timed loop. No function is
// called, and the registry gets no permission table.
void BM_FillTheTable(benchmark::State& state)
{
    for (auto _ : state) {
        SF::SpecialFunctions registry(nullptr);
        Fill(registry);
        benchmark::DoNotOptimize(registry.Size());
    }
}
BENCHMARK(BM_FillTheTable);

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("sf_bench", argc, argv);
    auto times = Halyard::Bench::RunCases(aims, argc, argv);
    // Three is the number of cases registered above; adding or removing one must change it. The
    // names looked up below must match the function names too.
    aims.Check("every case ran", times.size() == 3);
    aims.Shown("through the registry", times["BM_ThroughTheRegistry"].cpu,
               times["BM_DirectCall"].cpu, "ns");
    aims.Shown("fill the table", times["BM_FillTheTable"].cpu, NAN, "ns");
    return aims.Exit();
}
