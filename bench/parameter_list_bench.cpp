// Rebuild of a parameter list of 5,000 entries in 20 groups (a table showing all 20), sorted by
// id and by description, beside a stable sort of the same keys in the same order. Prints ms and
// the ratio; the aim is below 50 ms a rebuild.
#include "Aims.h"
#include "support/FakeRunnerGUI.h"

#include <controls/ParameterList.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Must stay at or below 65,536: the reference sort keeps entry indices in uint16_t.
constexpr int Entries = 5000;
constexpr int Groups = 20;
constexpr int Runs = 20;

// Lists groups 0 to Groups - 1, and entries get their group as e % Groups, so no entry falls
// outside the table. The rebuild callback is left empty because nothing here is drawn.
class AllGroups final : public ParameterList::TableAbs
{
public:
    AllGroups()
    {
        for (uint16_t g = 0; g < Groups; ++g)
            groups.push_back(g);
    }
    const std::vector<uint16_t>& GetGroups() const override { return groups; }
    void OnListRebuilt() override {}
    std::vector<uint16_t> groups;
};

// Writes the low byte first whatever the host's byte order: Put(at, 0x1234, 2) stores 0x34, then
// 0x12. The caller provides the room, and bytes may be at most 4, since a shift by 32 or more is
// undefined for a uint32_t.
void Put(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count() / Runs;
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("parameter_list_bench", argc, argv);
    Halyard::Test::FakeRunnerGUI runner;
    ParameterList list;
    // The fixed seed gives the same ids and texts in each run of the program, so results stay
    // comparable.
    std::mt19937 random(5000);
    std::vector<uint32_t> ids;
    std::vector<std::string> texts;
    for (int e = 0; e < Entries; ++e) {
        // Zeroed anew for each entry, so bytes that no Put call touches stay 0.
        uint8_t record[ParameterList::RecordSize] = {};
        const uint32_t id = random() % 100000;
        Put(record, 0xFFFF, 2);
        Put(record + 4, 0xFFFFFFFF, 4);
        Put(record + 48, id, 4);
        // The same number keys the entry's text in runner.texts below, and the reference looks its
        // text up by it too.
        Put(record + 52, static_cast<uint32_t>(e), 4);
        Put(record + 56, static_cast<uint32_t>(e % Groups), 2);
        runner.texts[static_cast<uint32_t>(e)] = "Parameter " + std::to_string(random() % 100000);
        list.AddEntry(record, nullptr);
        ids.push_back(id);
        texts.push_back(runner.texts[static_cast<uint32_t>(e)]);
    }
    AllGroups table;
    list.DefineList(1);

    const auto rebuild = [&](uint8_t flags) {
        list.SetListFlags(1, flags);
        // Started after the flags are set, so only the rebuilds are timed.
        const auto start = Clock::now();
        for (int r = 0; r < Runs; ++r)
            list.Rebuild(table, 1, true);
        return Ms(Clock::now() - start) / Runs;
    };
    // The reference: the same items in the same group order, stably sorted by the same key.
    const auto reference = [&](bool byId) {
        const auto start = Clock::now();
        for (int r = 0; r < Runs; ++r) {
            // Built afresh in each run; sorting the previous run's result would time input already
            // in order.
            std::vector<uint16_t> items;
            items.reserve(Entries);
            // Exactly one group matches each entry: e = 45 is pushed only at g = 5. The 5,000
            // reserved places are therefore filled without a reallocation.
            for (int e = 0; e < Entries; ++e)
                for (uint16_t g : table.groups)
                    if (e % Groups == g)
                        items.push_back(static_cast<uint16_t>(e));
            std::vector<std::string> keys(Entries);
            // Texts are fetched once per run, ahead of the sort, so comparisons make no GetText
            // calls. By id the keys stay empty and unread.
            if (!byId)
                for (int e = 0; e < Entries; ++e)
                    keys[e] = runner.GetText(static_cast<uint32_t>(e));
            std::stable_sort(items.begin(), items.end(), [&](uint16_t a, uint16_t b) {
                return byId ? ids[a] < ids[b] : keys[a] < keys[b];
            });
        }
        return Ms(Clock::now() - start) / Runs;
    };

    const double byId = rebuild(0x20);
    const double byIdRef = reference(true);
    const double byText = rebuild(0x40);
    const double byTextRef = reference(false);
    std::printf("Rebuild of %d entries in %d groups, mean of %d runs\n", Entries, Groups, Runs);
    std::printf("  by id:          %8.3f ms  (stable sort %8.3f ms, ratio %.2f)\n", byId, byIdRef,
                byId / byIdRef);
    std::printf("  by description: %8.3f ms  (stable sort %8.3f ms, ratio %.2f)\n", byText,
                byTextRef, byText / byTextRef);
    // The slower of the two sorts is held to the limit, so both must meet it.
    aims.AtMost("rebuild", std::max(byId, byText), "ms", 50);
    aims.Shown("by id", byId, byIdRef, "ms");
    aims.Shown("by description", byText, byTextRef, "ms");
    return aims.Exit();
}
