#include "UserSections.h"

#include "ProjectDescription.h"

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>

#include <boost/property_tree/ptree.hpp>

#include <stdexcept>
#include <string>

namespace PrjTools {
namespace {

using boost::property_tree::ptree;

const char* const SettingNames[4] = {"autoLogout", "passwordValidity", "maxFailedLogins",
                                     "forcedChange"};

int64_t Number(const ptree& node, const std::string& key, int64_t low, int64_t high,
               int64_t fallback)
{
    return DescriptionNumber(node, key, low, high, fallback);
}

std::vector<uint32_t> Numbers(const ptree& node, const std::string& key)
{
    std::vector<uint32_t> values;
    if (const auto list = node.get_child_optional(key)) {
        for (const auto& item : *list) {
            ptree single;
            single.put("v", item.second.data());
            values.push_back(static_cast<uint32_t>(Number(single, "v", 0, UINT32_MAX, 0)));
        }
    }
    return values;
}

ptree NumberList(const std::vector<uint32_t>& values)
{
    ptree list;
    for (const uint32_t value : values) {
        ptree item;
        item.put_value(std::to_string(value));
        list.push_back({"", item});
    }
    return list;
}

void Put16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    Put16(bytes, at, static_cast<uint16_t>(value));
    Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t Words(std::size_t bits)
{
    return static_cast<uint32_t>((bits + 31) / 32);
}

} // namespace

void ParseUserSections(const ptree& node, UserSections& users)
{
    users = UserSections{};
    users.present = true;
    if (const auto settings = node.get_child_optional("settings")) {
        const ptree& s = *settings;
        users.settingsValue = static_cast<uint16_t>(Number(s, "settingsValue", 0, 0xFFFF, 0));
        users.logoutScreen = static_cast<uint16_t>(Number(s, "logoutScreen", 0, 0xFFFF, 0xFFFF));
        users.currentUserTag =
            static_cast<uint32_t>(Number(s, "currentUserTag", 0, UINT32_MAX, 0xFFFFFFFF));
        users.currentGroupTag =
            static_cast<uint32_t>(Number(s, "currentGroupTag", 0, UINT32_MAX, 0xFFFFFFFF));
        users.flags = static_cast<uint8_t>(Number(s, "flags", 0, 255, 0));
        users.dialogA = static_cast<uint16_t>(Number(s, "dialogA", 0, 0xFFFF, 0));
        users.dialogB = static_cast<uint16_t>(Number(s, "dialogB", 0, 0xFFFF, 0));
        users.forcedChangeDialog =
            static_cast<uint16_t>(Number(s, "forcedChangeDialog", 0, 0xFFFF, 0));
        users.minimumLength = static_cast<uint16_t>(Number(s, "minimumLength", 0, 0xFFFF, 0));
        users.settingsByte = static_cast<uint8_t>(Number(s, "settingsByte", 0, 255, 0));
        users.loggedOutGroup =
            static_cast<int32_t>(Number(s, "loggedOutGroup", INT32_MIN, INT32_MAX, 0));
    }
    if (const auto groups = node.get_child_optional("groups")) {
        users.tagBitsAsApplied = Number(*groups, "tagBitsAsApplied", 0, 1, 1) != 0;
        users.rightsTags = Numbers(*groups, "rightsTags");
        if (const auto list = groups->get_child_optional("list")) {
            for (const auto& item : *list) {
                const ptree& g = item.second;
                GroupDescription group;
                group.index = static_cast<uint16_t>(
                    Number(g, "index", 0, 0xFFFF, static_cast<int64_t>(users.groups.size())));
                group.number = static_cast<uint16_t>(Number(g, "number", 0, 0xFFFF, 0));
                group.nameText = static_cast<uint32_t>(Number(g, "nameText", 0, UINT32_MAX, 0));
                for (std::size_t i = 0; i < 4; ++i) {
                    const auto setting = g.get_child_optional(SettingNames[i]);
                    if (!setting) {
                        continue;
                    }
                    GroupSettingDescription& d = group.settings[i];
                    d.present = true;
                    d.isTag = setting->get_child_optional("tag").has_value();
                    d.value = static_cast<uint32_t>(
                        Number(*setting, d.isTag ? "tag" : "value", 0, UINT32_MAX, 0));
                }
                group.rights = static_cast<uint8_t>(Number(g, "rights", 0, 255, 0));
                group.administers = Numbers(g, "administers");
                group.tagBits = Numbers(g, "tagBits");
                users.groups.push_back(group);
            }
        }
        if (users.groups.size() > 255) {
            throw std::runtime_error("users: more than 255 groups");
        }
    }
    if (const auto dynamic = node.get_child_optional("dynamicPasswords")) {
        users.hasDynamicSection = true;
        for (const auto& item : *dynamic) {
            users.dynamicPasswords.push_back(
                {static_cast<uint32_t>(Number(item.second, "record", 0, UINT32_MAX, 0)),
                 static_cast<uint32_t>(Number(item.second, "tag", 0, UINT32_MAX, 0))});
        }
    }
}

ptree UserSectionsTree(const UserSections& users)
{
    ptree node;
    ptree s;
    s.put("settingsValue", std::to_string(users.settingsValue));
    s.put("logoutScreen", std::to_string(users.logoutScreen));
    s.put("currentUserTag", std::to_string(users.currentUserTag));
    s.put("currentGroupTag", std::to_string(users.currentGroupTag));
    s.put("flags", std::to_string(users.flags));
    s.put("dialogA", std::to_string(users.dialogA));
    s.put("dialogB", std::to_string(users.dialogB));
    s.put("forcedChangeDialog", std::to_string(users.forcedChangeDialog));
    s.put("minimumLength", std::to_string(users.minimumLength));
    s.put("settingsByte", std::to_string(users.settingsByte));
    s.put("loggedOutGroup", std::to_string(users.loggedOutGroup));
    node.add_child("settings", s);
    ptree groups;
    groups.put("tagBitsAsApplied", users.tagBitsAsApplied ? "1" : "0");
    groups.add_child("rightsTags", NumberList(users.rightsTags));
    ptree list;
    for (const GroupDescription& group : users.groups) {
        ptree g;
        g.put("index", std::to_string(group.index));
        g.put("number", std::to_string(group.number));
        g.put("nameText", std::to_string(group.nameText));
        for (std::size_t i = 0; i < 4; ++i) {
            if (group.settings[i].present) {
                ptree setting;
                setting.put(group.settings[i].isTag ? "tag" : "value",
                            std::to_string(group.settings[i].value));
                g.add_child(SettingNames[i], setting);
            }
        }
        g.put("rights", std::to_string(group.rights));
        g.add_child("administers", NumberList(group.administers));
        g.add_child("tagBits", NumberList(group.tagBits));
        list.push_back({"", g});
    }
    groups.add_child("list", list);
    node.add_child("groups", groups);
    if (users.hasDynamicSection) {
        ptree dynamic;
        for (const auto& [record, tag] : users.dynamicPasswords) {
            ptree item;
            item.put("record", std::to_string(record));
            item.put("tag", std::to_string(tag));
            dynamic.push_back({"", item});
        }
        node.add_child("dynamicPasswords", dynamic);
    }
    return node;
}

std::vector<uint8_t> BuildSettingsBlock(const UserSections& users)
{
    std::vector<uint8_t> bytes(28, 0);
    Put16(bytes, 0, users.settingsValue);
    Put16(bytes, 2, users.logoutScreen);
    Put32(bytes, 4, users.currentUserTag);
    Put32(bytes, 8, users.currentGroupTag);
    bytes[12] = users.flags;
    Put16(bytes, 14, users.dialogA);
    Put16(bytes, 16, users.dialogB);
    Put16(bytes, 18, users.forcedChangeDialog);
    Put16(bytes, 20, users.minimumLength);
    bytes[22] = users.settingsByte;
    Put32(bytes, 24, static_cast<uint32_t>(users.loggedOutGroup));
    return bytes;
}

std::vector<uint8_t> BuildGroupsSection(const UserSections& users)
{
    const std::size_t tagCount = users.rightsTags.size();
    const std::size_t groupCount = users.groups.size();
    const uint32_t adminWords = Words(groupCount);
    const uint32_t tagWords = Words(tagCount);
    const std::size_t blockSize = 32 + 4 * (adminWords + tagWords);
    std::vector<uint8_t> bytes(8 + 4 * tagCount + groupCount * blockSize, 0);
    Put16(bytes, 0, static_cast<uint16_t>(tagCount));
    bytes[4] = static_cast<uint8_t>(groupCount);
    bytes[5] = users.tagBitsAsApplied ? 1 : 0;
    for (std::size_t t = 0; t < tagCount; ++t) {
        Put32(bytes, 8 + 4 * t, users.rightsTags[t]);
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
        const GroupDescription& group = users.groups[g];
        const std::size_t at = 8 + 4 * tagCount + g * blockSize;
        Put16(bytes, at, group.index);
        Put16(bytes, at + 2, group.number);
        Put32(bytes, at + 4, group.nameText);
        for (std::size_t i = 0; i < 4; ++i) {
            const GroupSettingDescription& setting = group.settings[i];
            bytes[at + 8 + i] =
                static_cast<uint8_t>((setting.present ? 1 : 0) | (setting.isTag ? 2 : 0));
            Put32(bytes, at + 12 + 4 * i, setting.value);
        }
        bytes[at + 28] = group.rights;
        std::vector<uint32_t> admin(adminWords, 0);
        for (const uint32_t h : group.administers) {
            if (h / 32 < adminWords) {
                admin[h / 32] |= 1u << (h % 32);
            }
        }
        for (uint32_t w = 0; w < adminWords; ++w) {
            Put32(bytes, at + 32 + 4 * w, admin[w]);
        }
        std::vector<uint32_t> tags(tagWords, 0);
        for (const uint32_t t : group.tagBits) {
            if (t / 32 < tagWords) {
                tags[t / 32] |= 1u << (t % 32);
            }
        }
        for (uint32_t w = 0; w < tagWords; ++w) {
            Put32(bytes, at + 32 + 4 * adminWords + 4 * w,
                  users.tagBitsAsApplied ? tags[w] : ~tags[w]);
        }
    }
    return bytes;
}

std::vector<uint8_t> BuildDynamicPasswordSection(const UserSections& users)
{
    std::vector<uint8_t> bytes(4 + 8 * users.dynamicPasswords.size(), 0);
    Put16(bytes, 0, static_cast<uint16_t>(users.dynamicPasswords.size()));
    for (std::size_t i = 0; i < users.dynamicPasswords.size(); ++i) {
        Put32(bytes, 4 + 8 * i, users.dynamicPasswords[i][0]);
        Put32(bytes, 8 + 8 * i, users.dynamicPasswords[i][1]);
    }
    return bytes;
}

bool ReadUserSections(Project::SectionStream& stream, const Project::ProjectHeader& header,
                      UserSections& users)
{
    users = UserSections{};
    const uint32_t settingsAt = header.U32(168);
    const uint32_t dynamicAt = header.U32(172);
    const uint32_t groupsAt = header.U32(176);
    if (settingsAt == 0 && dynamicAt == 0 && groupsAt == 0) {
        return true;
    }
    users.present = true;
    uint8_t s[28];
    uint8_t g[8];
    if (!stream.ReadAt(settingsAt, s, sizeof s) || !stream.ReadAt(groupsAt, g, sizeof g)) {
        return false;
    }
    users.settingsValue = Project::Le16(s);
    users.logoutScreen = Project::Le16(s + 2);
    users.currentUserTag = Project::Le32(s + 4);
    users.currentGroupTag = Project::Le32(s + 8);
    users.flags = s[12];
    users.dialogA = Project::Le16(s + 14);
    users.dialogB = Project::Le16(s + 16);
    users.forcedChangeDialog = Project::Le16(s + 18);
    users.minimumLength = Project::Le16(s + 20);
    users.settingsByte = s[22];
    users.loggedOutGroup = static_cast<int32_t>(Project::Le32(s + 24));
    const uint32_t tagCount = Project::Le16(g);
    const uint32_t groupCount = g[4];
    users.tagBitsAsApplied = (g[5] & 1) != 0;
    const uint32_t adminWords = Words(groupCount);
    const uint32_t tagWords = Words(tagCount);
    const uint64_t blockSize = 32 + 4ull * (adminWords + tagWords);
    std::vector<uint8_t> ids;
    std::vector<uint8_t> blocks;
    if (!stream.ReadRecords(groupsAt + 8ull, tagCount, 4, ids) ||
        !stream.ReadRecords(groupsAt + 8ull + 4ull * tagCount, groupCount, blockSize, blocks)) {
        return false;
    }
    for (uint32_t t = 0; t < tagCount; ++t) {
        users.rightsTags.push_back(Project::Le32(ids.data() + 4 * t));
    }
    for (uint32_t i = 0; i < groupCount; ++i) {
        const uint8_t* b = blocks.data() + i * blockSize;
        GroupDescription group;
        group.index = Project::Le16(b);
        group.number = Project::Le16(b + 2);
        group.nameText = Project::Le32(b + 4);
        for (std::size_t k = 0; k < 4; ++k) {
            group.settings[k].present = (b[8 + k] & 1) != 0;
            group.settings[k].isTag = (b[8 + k] & 2) != 0;
            group.settings[k].value = Project::Le32(b + 12 + 4 * k);
        }
        group.rights = b[28];
        for (uint32_t h = 0; h < groupCount; ++h) {
            if ((Project::Le32(b + 32 + 4 * (h / 32)) >> (h % 32)) & 1u) {
                group.administers.push_back(h);
            }
        }
        for (uint32_t t = 0; t < tagCount; ++t) {
            uint32_t word = Project::Le32(b + 32 + 4 * adminWords + 4 * (t / 32));
            word = users.tagBitsAsApplied ? word : ~word;
            if ((word >> (t % 32)) & 1u) {
                group.tagBits.push_back(t);
            }
        }
        users.groups.push_back(group);
    }
    if (dynamicAt != 0) {
        uint8_t d[4];
        std::vector<uint8_t> entries;
        if (!stream.ReadAt(dynamicAt, d, sizeof d) ||
            !stream.ReadRecords(dynamicAt + 4ull, Project::Le16(d), 8, entries)) {
            return false;
        }
        users.hasDynamicSection = true;
        for (uint32_t i = 0; i < Project::Le16(d); ++i) {
            users.dynamicPasswords.push_back(
                {Project::Le32(entries.data() + 8 * i), Project::Le32(entries.data() + 8 * i + 4)});
        }
    }
    return true;
}

} // namespace PrjTools
