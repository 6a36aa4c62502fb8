// User-management dialog actions with chosen results, every call recorded by name, and scripts
// that record their runs.
#pragma once

#include <controls/ControlServices.h>
#include <sf/UserDialogs.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test {

class FakeUserDialogs final : public SF::UserDialogsAbs
{
public:
    // The actions named here fail (a wrong password, no right).
    std::set<std::string> failing;
    bool passwordChangeDue = false;
    std::vector<std::string> calls;

    bool LoginFromDialogTags() override { return Act("login"); }
    bool CheckFromDialogTags() override { return Act("check"); }
    bool ChangeOtherPasswordFromDialog() override { return Act("change other password"); }
    bool ChangePasswordFromDialog(int flag) override
    {
        return Act("change password " + std::to_string(flag));
    }
    bool CreateFromDialog() override { return Act("create"); }
    bool DeleteSelectedUser() override { return Act("delete"); }
    bool UnlockCurrentSelection() override { return Act("unlock"); }
    bool ChangeGroupOfSelectedUser() override { return Act("change group"); }
    bool IsPasswordChangeDue() override { return passwordChangeDue; }
    bool Logout(std::uint8_t keepScreen, int kind) override
    {
        return Act("logout " + std::to_string(keepScreen) + " " + std::to_string(kind));
    }
    void ResetDialogTags(bool due) override { Act(due ? "reset tags due" : "reset tags"); }

private:
    bool Act(const std::string& name)
    {
        calls.push_back(name);
        return failing.count(name) == 0;
    }
};

class RecordingScripts final : public Controls::ScriptsAbs
{
public:
    bool HasScript(std::uint16_t) const override { return true; }
    bool Execute(std::uint16_t script, std::uint8_t first, std::uint8_t second) override
    {
        runs.push_back({script, std::uint32_t{first} + second});
        return true;
    }

    // (script, sum of the two arguments)
    std::vector<std::pair<std::uint16_t, std::uint32_t>> runs;
};

} // namespace Halyard::Test
