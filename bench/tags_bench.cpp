// Pool look-up against a plain vector index, and formatting 10,000 values against std::to_chars.
#include <tags/NumericValue.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManagerImpl.h>

#include "GoogleAims.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t TagCount = 10000;

// The pool owns the values; plain keeps raw pointers to the same objects, with each value's
// position equal to its tag id, so both look-ups reach the same value for one id.
struct PoolFixture
{
    PoolFixture()
    {
        pool.AddBucket(0, TagCount);
        // No value is stored in this second bucket; the cases only ask for ids below TagCount.
        pool.AddBucket(0x1000000, 27);
        for (std::uint32_t id = 0; id < TagCount; ++id) {
            auto value = std::make_unique<Tag::NumericValueImpl<int>>(static_cast<int>(id));
            // The raw pointer is taken before release() empties the unique_ptr and ownership
            // passes to the pool.
            plain.push_back(value.get());
            pool.SetValue(id, Tag::Value::OwnedPtr(value.release()));
        }
    }
    Tag::ValueManagerImpl pool;
    std::vector<Tag::Value*> plain;
};

// Built on the first call and then shared by the cases, which fetch it before their timed loops so
// that filling the pool isn't measured.
PoolFixture& Pool()
{
    static PoolFixture fixture;
    return fixture;
}

void ReferenceVectorIndex(benchmark::State& state)
{
    auto& plain = Pool().plain;
    std::uint32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain[id]);
        // 7919 shares no factor with 10,000, so the ids 0, 7919, 5838, 3757 and so on visit every
        // tag once before repeating. The pool cases use the same step, so its cost is in all three
        // figures.
        id = (id + 7919) % TagCount;
    }
}
BENCHMARK(ReferenceVectorIndex);

void PoolFind(benchmark::State& state)
{
    auto& pool = Pool().pool;
    std::uint32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.Find(id));
        id = (id + 7919) % TagCount;
    }
}
BENCHMARK(PoolFind);

void PoolGetTagId(benchmark::State& state)
{
    auto& fixture = Pool();
    std::uint32_t id = 0;
    for (auto _ : state) {
        // The reverse look-up, from data object to id; the vector index and GetData() are timed
        // with it.
        benchmark::DoNotOptimize(fixture.pool.GetTagId(fixture.plain[id]->GetData()));
        id = (id + 7919) % TagCount;
    }
}
BENCHMARK(PoolGetTagId);

void ReferenceToChars10000(benchmark::State& state)
{
    auto& plain = Pool().plain;
    char buffer[32];
    for (auto _ : state) {
        for (Tag::Value* value : plain) {
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value->AsInt32());
            benchmark::DoNotOptimize(result.ptr);
        }
    }
}
BENCHMARK(ReferenceToChars10000);

void Format10000(benchmark::State& state)
{
    auto& plain = Pool().plain;
    Tag::FormatTable table;
    auto entry = std::make_unique<Tag::FormatEntry>();
    entry->decimals = 2;
    entry->digits = 6;
    entry->leadingZeros = 1;
    table.AddEntry(std::move(entry));
    table.AddConversion(
        std::make_unique<Tag::Conversion>(nullptr, std::vector<std::uint16_t>{0}, 0, 0));
    std::vector<Tag::ValueFormatter> formatters;
    formatters.reserve(plain.size());
    // The formatters borrow values the pool keeps owning, and point to the table, which is
    // declared before them and so is destroyed after them.
    for (Tag::Value* value : plain)
        formatters.emplace_back(Tag::Value::OwnedPtr::Borrow(value), 0, &table, 0, 0);
    // One iteration formats all 10,000 values, as in the std::to_chars case, so the two times
    // compare directly.
    for (auto _ : state) {
        for (Tag::ValueFormatter& formatter : formatters)
            benchmark::DoNotOptimize(formatter.GetText().data());
    }
}
BENCHMARK(Format10000);

} // namespace

// The look-ups and the formatting beside their plain references; no aims of their own: the
// ratios show a change of the pool or the formatter between runs.
int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("tags_bench", argc, argv);
    auto times = Halyard::Bench::RunCases(aims, argc, argv);
    // Matches the five BENCHMARK registrations above; adding or removing a case means changing
    // this number.
    aims.Check("every case ran", times.size() == 5);
    const double index = times["ReferenceVectorIndex"].cpu;
    aims.Shown("pool find", times["PoolFind"].cpu, index, "ns");
    aims.Shown("pool tag id", times["PoolGetTagId"].cpu, index, "ns");
    aims.Shown("format 10000", times["Format10000"].cpu, times["ReferenceToChars10000"].cpu, "ns");
    return aims.Exit();
}
