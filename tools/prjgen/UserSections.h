// The user-management sections of a project description: the settings block, the groups and
// the dynamic passwords, as prjgen writes them and prjdump reads them back.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace PrjTools {

struct GroupSettingDescription
{
    bool present = false;
    bool isTag = false;
    // A constant, or the tag id.
    uint32_t value = 0;
};

struct GroupDescription
{
    uint16_t index = 0;
    uint16_t number = 0;
    uint32_t nameText = 0;
    // Auto-logout time, password validity, maximum failed logins, forced password change.
    std::array<GroupSettingDescription, 4> settings;
    uint8_t rights = 0;
    // Indices of the groups this group administers.
    std::vector<uint32_t> administers;
    // Positions of the rights tags that this group switches on.
    std::vector<uint32_t> tagBits;
};

struct UserSections
{
    // Absent: the header offsets stay 0 and the project has no user management.
    bool present = false;
    uint16_t settingsValue = 0;
    uint16_t logoutScreen = 0xFFFF;
    uint32_t currentUserTag = 0xFFFFFFFF;
    uint32_t currentGroupTag = 0xFFFFFFFF;
    uint8_t flags = 0;
    uint16_t dialogA = 0;
    uint16_t dialogB = 0;
    uint16_t forcedChangeDialog = 0;
    uint16_t minimumLength = 0;
    uint8_t settingsByte = 0;
    int32_t loggedOutGroup = 0;
    // Groups header flag bit 0: tag bits stored as they apply (else inverted).
    bool tagBitsAsApplied = true;
    std::vector<uint32_t> rightsTags;
    std::vector<GroupDescription> groups;
    // (record index, tag id) pairs; absent when hasDynamicSection is false.
    bool hasDynamicSection = false;
    std::vector<std::array<uint32_t, 2>> dynamicPasswords;
};

// Throws std::runtime_error with a reason for a value out of range.
void ParseUserSections(const boost::property_tree::ptree& node, UserSections& users);
boost::property_tree::ptree UserSectionsTree(const UserSections& users);

// The three sections, each as it lies in the file.
std::vector<uint8_t> BuildSettingsBlock(const UserSections& users);
std::vector<uint8_t> BuildGroupsSection(const UserSections& users);
std::vector<uint8_t> BuildDynamicPasswordSection(const UserSections& users);

// Reads them back from the offsets of the header; false when one does not lie in the file.
bool ReadUserSections(Project::SectionStream& stream, const Project::ProjectHeader& header,
                      UserSections& users);

} // namespace PrjTools
