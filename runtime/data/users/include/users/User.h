// One user of the project as the user list keeps him: name, digest, history, flags and group.
#pragma once

#include <users/PasswordDigest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tag {
class Value;
}

namespace Users {

class UserGroup;

struct HistorySlot
{
    static constexpr std::uint32_t Empty = 0xFFFFFFFF;

    std::uint32_t keyIndex = Empty;
    Digest digest{};

    bool IsEmpty() const { return keyIndex == Empty; }
};

// Flag bits of the user record.
enum UserFlag : std::uint16_t
{
    FlagDynamicPassword = 0x01,
    FlagValidityApplies = 0x02,
    FlagPasswordChanged = 0x04,
    FlagLocked = 0x08,
};

struct User
{
    std::uint32_t recordIndex = 0;
    std::string name;
    std::uint32_t keyIndex = 1;
    Digest digest{};
    // The PLC tag that holds a dynamic password; null for ordinary users.
    Tag::Value* dynamicPasswordTag = nullptr;
    std::uint32_t dynamicPasswordTagId = 0xFFFFFFFF;
    // Newest first; always historyDepth slots.
    std::vector<HistorySlot> history;
    std::uint8_t historyDepth = 0;
    bool dynamicPassword = false;
    bool validityApplies = false;
    bool locked = false;
    bool passwordChanged = false;
    std::uint8_t language = 0;
    std::uint32_t passwordDay = 0;
    const UserGroup* group = nullptr;
    std::uint8_t failedLogins = 0;

    std::uint16_t Flags() const;
    void SetFlags(std::uint16_t flags);
    // Inserts at the front; the oldest slot beyond the depth is dropped. Nothing with depth 0.
    void PushHistory(std::uint32_t key, const Digest& value);
    // Pushes the old digest into the history, then stores the new one.
    void SetDigest(std::uint32_t key, const Digest& value);
};

} // namespace Users
