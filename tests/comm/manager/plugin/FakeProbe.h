// What the fake driver tells the test that created it; handed in through the connection properties.
#pragma once

#include <atomic>

namespace Halyard::Test {

struct FakeProbe
{
    std::atomic<int> alive{0};
    std::atomic<int> destroyed{0};
    std::atomic<bool> gotPluginManager{false};
    std::atomic<int> calls{0};
};

namespace FakeDriver {

// Type identifiers the fake driver registers.
constexpr unsigned int FakeTypeId = 0x7F0101;
constexpr unsigned int ThrowingCreatorTypeId = 0x7F0102;
constexpr unsigned int EmptyCreatorTypeId = 0x7F0103;

// Properties the fake communication takes out in Init; every other key stays in the bag.
constexpr const char* ProbeKey = "FakeProbe";             // std::shared_ptr<FakeProbe>
constexpr const char* FailInitKey = "FakeFailInit";       // std::string: stores it (class 7), fails
constexpr const char* ThrowFromInitKey = "FakeThrowInit"; // std::string: throws it
constexpr const char* ResultKey = "FakeResult";           // bool: outcome of reads and writes
constexpr const char* EnabledKey = "FakeEnabled";         // bool: isCommunicationEnabled

} // namespace FakeDriver

} // namespace Halyard::Test
