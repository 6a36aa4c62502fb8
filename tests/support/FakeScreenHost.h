// The runner GUI's screen side for the alarm screen changer: a current screen and the screen
// changes queued, run when the test says so.
#pragma once

#include <alarms/ScreenChanger.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Halyard::Test {

// Installs itself while it lives.
class FakeScreenHost final : public ::Alarm::ScreenHostAbs
{
public:
    FakeScreenHost() { ::Alarm::ScreenHostAbs::Install(this); }
    ~FakeScreenHost() override { ::Alarm::ScreenHostAbs::Install(nullptr); }
    FakeScreenHost(const FakeScreenHost&) = delete;
    FakeScreenHost& operator=(const FakeScreenHost&) = delete;

    std::optional<std::uint16_t> GetCurrentScreen() const override { return current; }
    void QueueScreenChange(std::uint16_t screenId, std::function<void()> completion) override
    {
        queued.emplace_back(screenId, std::move(completion));
    }

    // Runs the queued changes as the GUI kit would: the screen changes, then the completion.
    void RunQueued()
    {
        auto changes = std::move(queued);
        queued.clear();
        for (auto& [screen, completion] : changes) {
            current = screen;
            completion();
        }
    }

    std::optional<std::uint16_t> current;
    std::vector<std::pair<std::uint16_t, std::function<void()>>> queued;
};

} // namespace Halyard::Test
