// A root visualization that records the changes asked of it; screens listed as missing fail.
#pragma once

#include <controls/PreviousScreenStack.h>
#include <controls/ScreenChanger.h>

#include <set>
#include <vector>

namespace Halyard::Test {

class FakeScreenChanger final : public ScreenChangerAbs
{
public:
    struct Change
    {
        int32_t id;
        uint8_t transition;
        bool scripts;
        bool noTimeoutRestart;
    };

    int32_t GetCurrentScreenId() const override { return current; }
    // Records each request before deciding, so refused ones appear in changes too. Current moves
    // only on success; 0xFFFF fails even if it is not listed as missing.
    bool ChangeScreen(int32_t id, uint8_t transition, bool scripts, bool noRestart) override
    {
        changes.push_back({id, transition, scripts, noRestart});
        if (id == 0xFFFF || missing.count(id) != 0) {
            return false;
        }
        current = id;
        return true;
    }
    bool HasActivePopup() const override { return popupOpen; }
    void CloseAllPopups() override
    {
        // Counts calls, also those made while no popup is open.
        ++popupsClosed;
        popupOpen = false;
    }
    void ReloadCurrentScreen() override { ++reloads; }
    PreviousScreenStack& GetPreviousScreenStack() override { return stack; }

    int32_t current = 1;
    std::set<int32_t> missing;
    bool popupOpen = false;
    int popupsClosed = 0;
    int reloads = 0;
    std::vector<Change> changes;
    // Handed out by reference and not touched by ChangeScreen, so its content comes from the code
    // under test or from the test itself.
    PreviousScreenStack stack;
};

} // namespace Halyard::Test
