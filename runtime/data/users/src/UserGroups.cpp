/*
 * Reads the user group section of a project into tables and answers from them what a user may do.
 * ReadFromProject fills the group objects, a right mask per group, a group-by-group administration
 * matrix and a row of tag bits per group. HasRight needs both the mask of the acting user's group
 * and the matrix entry for the target group. SelectGroup keeps a borrowed pointer into the group
 * list and pushes that group's bit row into the rights tags.
 */
#include <users/UserGroups.h>

#include <users/User.h>
#include <users/UserList.h>

#include <project/SectionStream.h>
#include <services/SystemMessages.h>
#include <tags/NumericValue.h>
#include <tags/ValueManager.h>

namespace Users {
namespace {

constexpr std::size_t HeaderSize = 8;
constexpr std::size_t GroupBlockSize = 32;

// Rounds up to whole 32-bit words: 0 bits need 0 words, 32 need 1 and 33 need 2.
std::uint32_t WordsFor(std::uint32_t bits)
{
    return (bits + 31) / 32;
}

bool Fail()
{
    Project::ReportWrongStructure("user groups");
    return false;
}

} // namespace

// An absent setting reads as 0, so callers cannot tell it from a stored 0.
std::uint32_t GroupSetting::Get() const
{
    return m_Value != nullptr ? m_Value->AsUInt32() : 0;
}

// The constant is wrapped in an internal tag owned here, so Get reads constants and project tags
// the same way.
void GroupSetting::SetConstant(std::uint32_t value)
{
    m_Owned = Tag::NewInternalUInt32(value);
    m_Value = m_Owned.Get();
    m_IsTag = false;
}

// The tag is borrowed. An earlier constant is released and m_Value replaced together, so no
// pointer to the released value stays behind; a null tag leaves the setting absent.
void GroupSetting::SetTag(Tag::Value* tag)
{
    m_Owned.Reset();
    m_Value = tag;
    m_IsTag = tag != nullptr;
}

// Just the low byte counts: a setting of 259 gives 3.
std::uint8_t UserGroup::MaxFailedLogins() const
{
    return static_cast<std::uint8_t>(settings[MaxFailed].Get() & 0xFF);
}

bool UserGroups::ReadFromProject(Project::SectionStream& stream, std::uint32_t offset,
                                 Tag::ValueManager& values, const TextLookup& texts)
{
    // Tags and groups are appended below, so a second read has to start from empty lists.
    Clear();
    std::uint8_t header[HeaderSize];
    if (!stream.ReadAt(offset, header, sizeof header)) {
        return Fail();
    }
    const std::uint32_t tagCount = Project::Le16(header);
    const std::uint32_t groupCount = header[4];
    const bool stored = (header[5] & 1) != 0;
    m_TagWords = WordsFor(tagCount);
    const std::uint32_t adminWords = WordsFor(groupCount);
    // A block is 32 fixed bytes, then the administration bits, then the tag bits. With 3 groups
    // and 40 tags that is 32 + 4 * (1 + 2) = 44 bytes.
    const std::uint64_t blockSize = GroupBlockSize + 4ull * (adminWords + m_TagWords);
    if (!stream.FitsRecords(offset + HeaderSize + 4ull * tagCount, groupCount, blockSize)) {
        return Fail();
    }
    std::vector<std::uint8_t> ids;
    if (!stream.ReadRecords(offset + HeaderSize, tagCount, 4, ids)) {
        return Fail();
    }
    for (std::uint32_t t = 0; t < tagCount; ++t) {
        // An id without a tag still takes its slot, because position t in this list selects bit t
        // in the group rows.
        m_RightsTags.push_back(values.Find(Project::Le32(ids.data() + 4 * t)));
    }
    std::vector<std::uint8_t> blocks;
    if (!stream.ReadRecords(offset + HeaderSize + 4ull * tagCount, groupCount, blockSize, blocks)) {
        return Fail();
    }
    m_Rights.assign(groupCount, 0);
    m_Administration.assign(groupCount, std::vector<std::uint8_t>(groupCount, 0));
    m_TagBits.assign(groupCount, std::vector<std::uint32_t>(m_TagWords, 0));
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        const std::uint8_t* block = blocks.data() + g * blockSize;
        const std::uint16_t index = Project::Le16(block);
        // The tables are indexed by the group index: one that does not fit would write past them.
        if (index >= groupCount) {
            Clear();
            return Fail();
        }
        auto group = std::make_unique<UserGroup>();
        group->index = index;
        group->number = Project::Le16(block + 2);
        group->name = texts ? texts(Project::Le32(block + 4)) : std::string();
        // Flag bytes start at 8 and values at 12, so setting 2 has its flags in byte 10 and its
        // value in bytes 20 to 23. Flag bit 0 marks the setting as present, bit 1 makes the value
        // a tag id instead of a constant.
        for (std::size_t s = 0; s < group->settings.size(); ++s) {
            const std::uint8_t flags = block[8 + s];
            const std::uint32_t raw = Project::Le32(block + 12 + 4 * s);
            if ((flags & 1) == 0) {
                continue;
            }
            if ((flags & 2) != 0) {
                // A setting whose tag is not there counts as absent.
                if (Tag::Value* tag = values.Find(raw)) {
                    group->settings[s].SetTag(tag);
                }
            } else {
                group->settings[s].SetConstant(raw);
            }
        }
        // The tables are filled by the index stored in the block, not by g, so blocks may come in
        // any order.
        m_Rights[index] = block[28];
        const std::uint8_t* admin = block + GroupBlockSize;
        for (std::uint32_t h = 0; h < groupCount; ++h) {
            const std::uint32_t word = Project::Le32(admin + 4 * (h / 32));
            // Group 35 is bit 3 of word 1. The bits are unpacked to one byte each, which makes
            // Administers a plain lookup.
            m_Administration[index][h] = ((word >> (h % 32)) & 1u) != 0 ? 1 : 0;
        }
        const std::uint8_t* bits = admin + 4 * adminWords;
        for (std::uint32_t w = 0; w < m_TagWords; ++w) {
            const std::uint32_t word = Project::Le32(bits + 4 * w);
            // With the header bit clear the words are inverted, so a 0 in the file turns the tag
            // on. Inverted padding bits do no harm: ApplyTagRights stops at the tag count.
            m_TagBits[index][w] = stored ? word : ~word;
        }
        m_Groups.push_back(std::move(group));
    }
    return true;
}

std::uint16_t UserGroups::FindIndex(const std::string& name) const
{
    for (const auto& group : m_Groups) {
        if (group->name == name) {
            return group->index;
        }
    }
    return NoIndex;
}

// Searches by stored index, since the list keeps the order of the file. The result belongs to this
// object and is valid until Clear.
const UserGroup* UserGroups::GetAt(std::uint32_t index) const
{
    for (const auto& group : m_Groups) {
        if (group->index == index) {
            return group.get();
        }
    }
    return nullptr;
}

// An index outside the table has no rights.
std::uint8_t UserGroups::RightsOf(std::uint32_t groupIndex) const
{
    return groupIndex < m_Rights.size() ? m_Rights[groupIndex] : 0;
}

bool UserGroups::Administers(std::uint32_t groupIndex, std::uint32_t targetIndex) const
{
    return groupIndex < m_Administration.size() &&
           targetIndex < m_Administration[groupIndex].size() &&
           m_Administration[groupIndex][targetIndex] != 0;
}

// The right may combine several bits, and one bit shared with the group's mask is enough.
// RightNone passes even without a user or a target.
bool UserGroups::HasRight(const User* user, const UserGroup* target, std::uint8_t right) const
{
    if (right == RightNone) {
        return true;
    }
    if (user == nullptr || user->group == nullptr || target == nullptr ||
        (RightsOf(user->group->index) & right) == 0) {
        return false;
    }
    return Administers(user->group->index, target->index);
}

// Like HasRight without a fixed target: the user's group must hold the right and administer at
// least one group.
bool UserGroups::HasAnyAdministrationRight(const User* user, std::uint8_t right) const
{
    if (right == RightNone) {
        return true;
    }
    if (user == nullptr || user->group == nullptr || (RightsOf(user->group->index) & right) == 0) {
        return false;
    }
    for (std::uint32_t h = 0; h < m_Groups.size(); ++h) {
        if (Administers(user->group->index, h)) {
            return true;
        }
    }
    return false;
}

void UserGroups::SelectGroup(const UserGroup* group)
{
    m_Selected = group;
    ApplyTagRights();
}

// Tags are also written when their bit is 0, so nothing stays on from the group selected before.
// Without a selection they all go off. Tag 40 takes bit 8 of word 1.
void UserGroups::ApplyTagRights()
{
    for (std::size_t t = 0; t < m_RightsTags.size(); ++t) {
        Tag::Value* tag = m_RightsTags[t];
        if (tag == nullptr) {
            continue;
        }
        bool on = false;
        if (m_Selected != nullptr && m_Selected->index < m_TagBits.size()) {
            on = ((m_TagBits[m_Selected->index][t / 32] >> (t % 32)) & 1u) != 0;
        }
        tag->Set(on);
    }
}

std::uint32_t UserGroups::AutoLogoutSeconds() const
{
    return m_Selected != nullptr ? m_Selected->AutoLogoutSeconds() : 0;
}

// A limit of 0 means no limit, and then failures are not even counted. The failure being recorded
// counts towards the limit: with a limit of 3 and 2 earlier failures, this one locks the user.
void UserGroups::RecordFailedLogin(UserList& users, User& user) const
{
    if (user.group == nullptr) {
        return;
    }
    const std::uint8_t limit = user.group->MaxFailedLogins();
    if (limit == 0) {
        return;
    }
    const bool lockNow = static_cast<std::uint8_t>(user.failedLogins + 1) >= limit;
    users.RegisterFailedLogin(user, lockNow);
}

// Just an unknown group posts an error; a constant or absent setting has nothing to read and
// returns false quietly.
bool UserGroups::RefreshAutoLogoutTag(const std::string& name,
                                      const std::function<bool(Tag::Value&)>& read) const
{
    const UserGroup* group = FindByName(name);
    if (group == nullptr) {
        SystemMessage::PostError("Refresh logout time failed");
        return false;
    }
    const GroupSetting& setting = group->settings[UserGroup::AutoLogout];
    if (!setting.IsTag() || setting.GetValue() == nullptr || !read) {
        return false;
    }
    return read(*setting.GetValue());
}

// The selection points into m_Groups, so it is dropped along with them. The rights tags are not
// owned here and keep their last values.
void UserGroups::Clear()
{
    m_Selected = nullptr;
    m_RightsTags.clear();
    m_TagBits.clear();
    m_Groups.clear();
    m_Rights.clear();
    m_Administration.clear();
    m_TagWords = 0;
}

} // namespace Users
