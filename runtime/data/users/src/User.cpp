#include <users/User.h>

namespace Users {

std::uint16_t User::Flags() const
{
    return static_cast<std::uint16_t>(
        (dynamicPassword ? FlagDynamicPassword : 0) | (validityApplies ? FlagValidityApplies : 0) |
        (passwordChanged ? FlagPasswordChanged : 0) | (locked ? FlagLocked : 0));
}

void User::SetFlags(std::uint16_t flags)
{
    // Readers take byte 4 only; the other byte of the field is 0.
    dynamicPassword = (flags & FlagDynamicPassword) != 0;
    validityApplies = (flags & FlagValidityApplies) != 0;
    passwordChanged = (flags & FlagPasswordChanged) != 0;
    locked = (flags & FlagLocked) != 0;
}

void User::PushHistory(std::uint32_t key, const Digest& value)
{
    if (historyDepth == 0) {
        return;
    }
    history.insert(history.begin(), HistorySlot{key, value});
    history.resize(historyDepth);
}

void User::SetDigest(std::uint32_t key, const Digest& value)
{
    PushHistory(keyIndex, digest);
    keyIndex = key;
    digest = value;
}

} // namespace Users
