#include "SystemMessageSections.h"

#include "ProjectDescription.h"

#include <project/HeaderLayout.h>
#include <project/ProjectHeader.h>
#include <project/SectionStream.h>

#include <boost/property_tree/ptree.hpp>

#include <stdexcept>
#include <string>

namespace PrjTools {
namespace {

using boost::property_tree::ptree;

constexpr std::size_t HeadSize = 4;
constexpr std::size_t EntrySize = 8;

} // namespace

void ParseSystemMessageSection(const ptree& node, SystemMessageSection& section)
{
    section = SystemMessageSection{};
    section.displayTime = static_cast<uint16_t>(DescriptionNumber(
        node, "displayTime", 0, UINT16_MAX, SystemMessageSection::DefaultDisplayTime));
    const auto entries = node.get_child_optional("entries");
    if (!entries)
        return;
    section.entries.clear();
    for (const auto& item : *entries) {
        SystemMessageEntryDescription entry;
        entry.tag = static_cast<int32_t>(DescriptionNumber(item.second, "tag", -1, INT32_MAX, -1));
        entry.flags = static_cast<uint8_t>(DescriptionNumber(item.second, "flags", 0, 0xFF, 0));
        section.entries.push_back(entry);
    }
    if (section.entries.empty())
        throw std::runtime_error(
            "systemMessages.entries: at least one entry (the display time is read with them)");
    if (section.entries.size() > UINT16_MAX)
        throw std::runtime_error("systemMessages.entries: at most 65535 entries");
}

ptree SystemMessageSectionTree(const SystemMessageSection& section)
{
    ptree node;
    node.put("displayTime", std::to_string(section.displayTime));
    ptree entries;
    for (const SystemMessageEntryDescription& entry : section.entries) {
        ptree item;
        item.put("tag", std::to_string(entry.tag));
        item.put("flags", std::to_string(entry.flags));
        entries.push_back({"", item});
    }
    node.add_child("entries", entries);
    return node;
}

void AppendSystemMessageSection(const SystemMessageSection& section, std::vector<uint8_t>& file,
                                Project::ProjectHeader& header)
{
    header.SetSection(
        Project::SectionId::SystemMessages,
        {static_cast<uint32_t>(file.size()), static_cast<uint32_t>(section.entries.size())});
    Put16(file, section.displayTime);
    Put16(file, 0);
    for (const SystemMessageEntryDescription& entry : section.entries) {
        Put32(file, static_cast<uint32_t>(entry.tag));
        file.push_back(entry.flags);
        file.insert(file.end(), 3, 0);
    }
}

bool ReadSystemMessageSection(Project::SectionStream& stream, const Project::ProjectHeader& header,
                              SystemMessageSection& section)
{
    section = SystemMessageSection{};
    const Project::SectionRef ref = header.Section(Project::SectionId::SystemMessages);
    if (ref.count == 0)
        return true;
    std::vector<uint8_t> head;
    std::vector<uint8_t> entries;
    if (!stream.ReadRecords(ref.offset, 1, HeadSize, head) ||
        !stream.ReadRecords(uint64_t{ref.offset} + HeadSize, ref.count, EntrySize, entries))
        return false;
    section.displayTime = Project::Le16(head.data());
    section.entries.clear();
    for (uint32_t i = 0; i < ref.count; ++i) {
        const uint8_t* record = entries.data() + std::size_t{i} * EntrySize;
        section.entries.push_back({static_cast<int32_t>(Project::Le32(record)), record[4]});
    }
    return true;
}

} // namespace PrjTools
