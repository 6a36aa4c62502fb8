// Registers n data objects (tags with their elements) on one communication as the start-up does
// (plan, then registration) for n from 1,250 to 20,000, and prints the time, the requests the
// communication received, and the time per n log n against the smallest run: a ratio that stays
// near 1 means the start-up grows no faster than n log n.
#include "Aims.h"
#include "PlcFixture.h"

#include <plc/TagRegistration.h>
#include <plc/TagRegistrationPlan.h>

#include <datamodel/Data.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Result
{
    double ms = 0;
    std::size_t requests = 0;
    std::size_t masks = 0;
};

// Of n tags: 70 % simple, 20 % in arrays of 20 elements, 10 % in structures of 20 members;
// every element is registered in reverse order, so that the sorts have work to do.
Result Run(std::size_t n)
{
    Halyard::Test::PlcFixture fixture(1);
    fixture.addresses = {Halyard::Test::NumericAddress(1)};
    std::deque<DataModel::Data<std::uint16_t>> data;
    std::vector<Plc::TagRegistration> registrations;
    const std::size_t simple = n * 7 / 10;
    const std::size_t arrays = n * 2 / 10 / 20;
    const std::size_t structures = n / 10 / 20;
    for (std::size_t i = 0; i < simple; ++i) {
        fixture.rows.push_back(Halyard::Test::MakeRow(1, {0}));
        data.emplace_back(0);
        registrations.push_back(Halyard::Test::Registration(
            static_cast<std::uint32_t>(fixture.rows.size() - 1), -1, &data.back()));
    }
    for (std::size_t a = 0; a < arrays; ++a) {
        fixture.rows.push_back(Halyard::Test::MakeRow(20, {0}));
        for (int e = 19; e >= 0; --e) {
            data.emplace_back(0);
            registrations.push_back(Halyard::Test::Registration(
                static_cast<std::uint32_t>(fixture.rows.size() - 1), e, &data.back()));
        }
    }
    for (std::size_t s = 0; s < structures; ++s) {
        std::vector<Plc::ElementDescription> members;
        for (std::uint32_t m = 0; m < 20; ++m) {
            members.push_back(Halyard::Test::Member(1, m + 1));
        }
        fixture.rows.push_back(Halyard::Test::MakeStructureRow(members, {0}));
        for (int m = 19; m >= 0; --m) {
            data.emplace_back(0);
            registrations.push_back(Halyard::Test::Registration(
                static_cast<std::uint32_t>(fixture.rows.size() - 1), m, &data.back()));
        }
    }
    const Plc::CommunicationTable& table = fixture.Table();

    const auto begin = Clock::now();
    Plc::TagRegistrationPlan plan;
    Plc::TagRegistrationPlan::Build(table, plan, registrations);
    std::vector<std::uint8_t> masks;
    Plc::TagRegistrar(table).RegisterAll(plan, masks);
    Result result;
    result.ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    result.requests = fixture.communications[0]->Registered().size();
    result.masks = masks.size();
    return result;
}

// The best of a few runs, against scheduling noise.
Result Best(std::size_t n)
{
    Result best = Run(n);
    for (int k = 0; k < 4; ++k) {
        const Result next = Run(n);
        if (next.ms < best.ms) {
            best = next;
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("tag_registration_bench", argc, argv);
    const std::size_t sizes[] = {1250, 2500, 5000, 10000, 20000};
    double reference = 0;
    double worst = 0;
    for (const std::size_t n : sizes) {
        const Result result = Best(n);
        const double perNLogN = result.ms / (double(n) * std::log2(double(n)));
        if (reference == 0) {
            reference = perNLogN;
        }
        const double ratio = perNLogN / reference;
        worst = std::max(worst, ratio);
        std::printf("%6zu data objects: %8.2f ms, %6zu registration requests, %6zu masks, "
                    "time per n log n %.2f x the smallest run\n",
                    n, result.ms, result.requests, result.masks, ratio);
    }
    // The figure is the worst time per n log n; its reference the smallest run's.
    aims.RatioAtMost("growth", worst * reference, reference, "ms per n log n", 2);
    return aims.Exit();
}
