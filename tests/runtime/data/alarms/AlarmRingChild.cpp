// Appends alarm records to a history over the ring as fast as it can and writes the sequence
// number of each accepted record to stdout, until it is killed.
#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>
#include <alarms/History.h>

#include <support/AlarmTags.h>

#include <app/Hwapi.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2 || Hwapi::NvmSetEmulationPath(argv[1]) != Hwapi::Success) {
        return 2;
    }
    constexpr std::uint32_t alarms = 16;
    Halyard::Test::AlarmTags tags(alarms);
    for (std::uint32_t id = 0; id < alarms; ++id) {
        tags.Define(id, false, true);
    }
    auto ring = std::make_shared<::Alarm::FlashHistory>(
        std::make_shared<HalyardFlash>(), tags.Pool(), Halyard::Test::AlarmTags::FirstId);
    ::Alarm::History history(ring, alarms, 100000);
    // The time carries the running number, so the test can tell every record apart.
    for (std::uint32_t n = 1;; ++n) {
        Alarm::Alarm record(tags[n % alarms], n, 2);
        if (history.Add(record) != ::Alarm::History::NotAdded) {
            char line[16];
            const int length = std::snprintf(line, sizeof line, "%u\n", n);
            if (write(1, line, static_cast<std::size_t>(length)) != length) {
                return 1;
            }
        }
    }
}
