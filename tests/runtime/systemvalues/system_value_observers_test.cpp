/*
 * Checks the observers that carry changes of system values to the hardware and the touch manager.
 * Change notifies a value's observers by hand; the hardware observers only post a task to the
 * queue given to the factory, while the backlight observer acts within the notification. The tests
 * therefore look before and after the queue runs.
 */
#include <tags/NumericValue.h>
#include <tags/SystemValueObservers.h>

#include <support/FakeTouchManager.h>

#include <app/Hwapi.h>

#include <services/TaskQueue.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Tag::SystemValue::Observer::FactoryHalyard;

// Both arguments deduce T, so they must agree exactly: a plain 80 for a std::uint32_t value would
// not compile.
template <typename T> void Change(Tag::NumericValueImpl<T>& value, T to)
{
    auto& data = value.GetObservedData();
    data.Value() = to;
    data.NotifyChanged();
}

// Values 20 and 22 reach hardware channels 1 and 2 on the GUI thread, once per change.
TEST(SystemValueObserversTest, HardwareObserversCallTheirChannelOnTheGuiThread)
{
    // A queue of the test's own, so the calls happen exactly when Run is called here.
    Tiller::Utility::TaskQueue queue;
    std::vector<std::pair<std::uint32_t, bool>> calls;
    FactoryHalyard factory(
        [&calls](std::uint32_t channel, bool on) {
            calls.emplace_back(channel, on);
            return std::uint32_t{2};
        },
        &queue);
    Tag::NumericValueImpl<bool> twenty(false);
    Tag::NumericValueImpl<bool> twentyTwo(false);
    twenty.GetObservedData().AddObserver(factory.CreateHwapiObserver1(twenty));
    twentyTwo.GetObservedData().AddObserver(factory.CreateHwapiObserver2(twentyTwo));

    Change(twenty, true);
    EXPECT_TRUE(calls.empty()) << "nothing on the notifying thread";
    queue.Run();
    Change(twentyTwo, true);
    Change(twenty, false);
    // One Run delivers both waiting changes, in the order in which they were made.
    queue.Run();
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::uint32_t, bool>>{{1u, true}, {2u, true}, {1u, false}}));
}

TEST(SystemValueObserversTest, TheBacklightValueIsForwardedAsAByteAtOnce)
{
    Halyard::Test::FakeTouchManager touch;
    FactoryHalyard factory;
    Tag::NumericValueImpl<std::uint32_t> backlight(0);
    backlight.GetObservedData().AddObserver(factory.CreateBacklightObserver(backlight, touch));
    Change(backlight, std::uint32_t{80});
    // No queue was run, so the 80 can only have arrived during Change.
    EXPECT_EQ(touch.set, (std::vector<std::uint32_t>{80}));
}

TEST(SystemValueObserversTest, ThisPlatformsHardwareEntryIsNotSupported)
{
    EXPECT_EQ(Tag::SystemValue::Observer::UnsupportedHardwareEntry(1, true),
              Hwapi::NotSupportedResult);
}

} // namespace
