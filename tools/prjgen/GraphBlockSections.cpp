/*
 * Converts graph block definitions between a property tree, GraphBlockDescription structs and the
 * bytes of the project section. Writing goes from ParseGraphBlocks to BuildGraphBlockSection, and
 * reading back goes from ReadGraphBlockSection to GraphBlocksTree. The byte layout exists twice,
 * as the order of the writes in the builder and as offsets in the reader, so both must change
 * together. The same holds for the key names in the two tree functions. The builder returns bytes
 * alone; the count and offset that the reader needs come from the project header.
 */
#include "GraphBlockSections.h"

#include "ProjectDescription.h"

#include <project/HeaderLayout.h>
#include <project/ProjectHeader.h>
#include <project/SectionStream.h>

#include <boost/property_tree/ptree.hpp>

#include <string>

namespace PrjTools {
namespace {

using boost::property_tree::ptree;

// The fixed part of a record, without its tag entries. It must equal what BuildGraphBlockSection
// writes before the tags: the last word starts at 64 and ends at 68.
constexpr std::size_t RecordSize = 68;

// The value must lie between 0 and high. Callers pass the largest value of the destination type,
// so their narrowing casts lose nothing. The 64-bit parameters let 0xFFFFFFFF serve as limit and
// fallback without turning negative.
uint32_t Field(const ptree& node, const std::string& key, int64_t high, int64_t fallback)
{
    return static_cast<uint32_t>(DescriptionNumber(node, key, 0, high, fallback));
}

// A missing trigger and an empty one give the same result, because the fallbacks here equal the
// defaults of the struct: tag 0xFFFFFFFF, value 0, op 0.
GraphTriggerDescription ParseTrigger(const ptree& node, const std::string& key)
{
    GraphTriggerDescription trigger;
    if (const auto found = node.get_child_optional(key)) {
        trigger.tag = Field(*found, "tag", UINT32_MAX, 0xFFFFFFFF);
        trigger.value = Field(*found, "value", UINT32_MAX, 0);
        trigger.op = static_cast<uint8_t>(Field(*found, "op", 0xFF, 0));
    }
    return trigger;
}

// Uses the keys that ParseTrigger reads, so a dumped trigger can be parsed again.
ptree TriggerTree(const GraphTriggerDescription& trigger)
{
    ptree node;
    node.put("tag", trigger.tag);
    node.put("value", trigger.value);
    node.put("op", static_cast<unsigned>(trigger.op));
    return node;
}

void PutTrigger(std::vector<uint8_t>& bytes, const GraphTriggerDescription& trigger)
{
    Put32(bytes, trigger.tag);
    Put32(bytes, trigger.value);
    bytes.push_back(trigger.op);
    // Pads the 9 bytes of content to 12, which places the stop trigger at 24 and the stop delay at
    // 36 in the record.
    bytes.insert(bytes.end(), 3, 0);
}

// Needs 9 readable bytes at the pointer; the three padding bytes are not looked at.
GraphTriggerDescription ReadTrigger(const uint8_t* at)
{
    return {Project::Le32(at), Project::Le32(at + 4), at[8]};
}

} // namespace

void ParseGraphBlocks(const ptree& node, std::vector<GraphBlockDescription>& blocks)
{
    // The result replaces earlier content. If a later block throws, the blocks parsed before it
    // remain in the vector.
    blocks.clear();
    // The key of an item is ignored, as the elements of a JSON array have empty names.
    for (const auto& item : node) {
        const ptree& b = item.second;
        GraphBlockDescription block;
        block.id = static_cast<uint16_t>(Field(b, "id", 0xFFFF, 0));
        block.optionsA = static_cast<uint8_t>(Field(b, "optionsA", 0xFF, 0));
        block.samples = Field(b, "samples", UINT32_MAX, 0);
        block.period = Field(b, "period", UINT32_MAX, 1);
        block.start = ParseTrigger(b, "start");
        block.stop = ParseTrigger(b, "stop");
        block.stopDelay = static_cast<uint16_t>(Field(b, "stopDelay", 0xFFFF, 0));
        // The confirm fields and the text fields below fall back to the highest value of their
        // type and not to 0, so a written 0 stays distinct from a missing entry.
        block.confirmSaveAs = static_cast<uint16_t>(Field(b, "confirmSaveAs", 0xFFFF, 0xFFFF));
        block.confirmLoad = static_cast<uint16_t>(Field(b, "confirmLoad", 0xFFFF, 0xFFFF));
        block.confirmDelete = static_cast<uint16_t>(Field(b, "confirmDelete", 0xFFFF, 0xFFFF));
        block.confirmSave = static_cast<uint16_t>(Field(b, "confirmSave", 0xFFFF, 0xFFFF));
        block.optionsB = static_cast<uint8_t>(Field(b, "optionsB", 0xFF, 0));
        block.archiveFiles = static_cast<uint16_t>(Field(b, "archiveFiles", 0xFFFF, 0));
        block.directoryText = Field(b, "directoryText", UINT32_MAX, 0xFFFFFFFF);
        block.templateText = Field(b, "templateText", UINT32_MAX, 0xFFFFFFFF);
        block.thirdText = Field(b, "thirdText", UINT32_MAX, 0xFFFFFFFF);
        if (const auto tags = b.get_child_optional("tags")) {
            for (const auto& tag : *tags) {
                block.tags.push_back({Field(tag.second, "tag", UINT32_MAX, 0),
                                      Field(tag.second, "label", UINT32_MAX, 0xFFFFFFFF)});
            }
        }
        // The record stores the tag count in one byte. With 256 tags it would hold 0, and a reader
        // would take the first tag entry for the next record.
        if (block.tags.size() > 255) {
            throw std::runtime_error("graph block " + std::to_string(block.id) +
                                     ": more than 255 tags");
        }
        blocks.push_back(block);
    }
}

// The inverse of ParseGraphBlocks. Fields are written even when they hold their default, so the
// output shows the complete record.
ptree GraphBlocksTree(const std::vector<GraphBlockDescription>& blocks)
{
    ptree list;
    for (const GraphBlockDescription& block : blocks) {
        ptree node;
        node.put("id", block.id);
        node.put("optionsA", static_cast<unsigned>(block.optionsA));
        node.put("samples", block.samples);
        node.put("period", block.period);
        node.add_child("start", TriggerTree(block.start));
        node.add_child("stop", TriggerTree(block.stop));
        node.put("stopDelay", block.stopDelay);
        node.put("confirmSaveAs", block.confirmSaveAs);
        node.put("confirmLoad", block.confirmLoad);
        node.put("confirmDelete", block.confirmDelete);
        node.put("confirmSave", block.confirmSave);
        node.put("optionsB", static_cast<unsigned>(block.optionsB));
        node.put("archiveFiles", block.archiveFiles);
        node.put("directoryText", block.directoryText);
        node.put("templateText", block.templateText);
        node.put("thirdText", block.thirdText);
        ptree tags;
        for (const GraphTagDescription& tag : block.tags) {
            ptree entry;
            entry.put("tag", tag.tag);
            entry.put("label", tag.label);
            // Children with an empty name are what the property tree's JSON writer puts out as
            // array elements.
            tags.push_back({"", entry});
        }
        node.add_child("tags", tags);
        list.push_back({"", node});
    }
    return list;
}

// Records have no fixed stride, since the tags follow their own record directly: a block with two
// tags takes 68 + 2 * 8 = 84 bytes.
std::vector<uint8_t> BuildGraphBlockSection(const std::vector<GraphBlockDescription>& blocks)
{
    std::vector<uint8_t> bytes;
    for (const GraphBlockDescription& block : blocks) {
        Put16(bytes, block.id);
        // Exact for up to 255 tags. ParseGraphBlocks enforces this; a caller that fills the
        // structs itself has to keep to it.
        bytes.push_back(static_cast<uint8_t>(block.tags.size()));
        bytes.push_back(block.optionsA);
        Put32(bytes, block.samples);
        Put32(bytes, block.period);
        PutTrigger(bytes, block.start);
        PutTrigger(bytes, block.stop);
        Put16(bytes, block.stopDelay);
        // Fills bytes 38 and 39, which the reader skips. Without them the confirm fields would not
        // start at 40.
        Put16(bytes, 0);
        Put16(bytes, block.confirmSaveAs);
        Put16(bytes, block.confirmLoad);
        Put16(bytes, block.confirmDelete);
        Put16(bytes, block.confirmSave);
        bytes.push_back(block.optionsB);
        // Fills byte 49, so that archiveFiles lies at the even offset 50.
        bytes.push_back(0);
        Put16(bytes, block.archiveFiles);
        Put32(bytes, block.directoryText);
        Put32(bytes, block.templateText);
        Put32(bytes, block.thirdText);
        // The last word of the fixed part, at 64. It has no field in the description, so the
        // reader does not return it.
        Put32(bytes, 0xFFFFFFFF);
        for (const GraphTagDescription& tag : block.tags) {
            Put32(bytes, tag.tag);
            Put32(bytes, tag.label);
        }
    }
    return bytes;
}

// Has to read the records in sequence, because the position of one depends on the tag counts of
// those before it. On false, blocks may already hold the records read up to the failure.
bool ReadGraphBlockSection(Project::SectionStream& stream, const Project::ProjectHeader& header,
                           std::vector<GraphBlockDescription>& blocks)
{
    blocks.clear();
    const Project::SectionRef section = header.Section(Project::SectionId::GraphBlocks);
    // No graph blocks is a valid project, so the offset is not used and the result is an empty
    // list.
    if (section.count == 0) {
        return true;
    }
    if (!stream.Seek(section.offset)) {
        return false;
    }
    for (uint32_t i = 0; i < section.count; ++i) {
        uint8_t record[RecordSize];
        if (!stream.Read(record, sizeof record)) {
            return false;
        }
        GraphBlockDescription block;
        block.id = Project::Le16(record);
        // Byte 2, the tag count, is not stored in the block; it drives the loop below, and the
        // size of the tags vector takes its place.
        block.optionsA = record[3];
        block.samples = Project::Le32(record + 4);
        block.period = Project::Le32(record + 8);
        block.start = ReadTrigger(record + 12);
        block.stop = ReadTrigger(record + 24);
        block.stopDelay = Project::Le16(record + 36);
        block.confirmSaveAs = Project::Le16(record + 40);
        block.confirmLoad = Project::Le16(record + 42);
        block.confirmDelete = Project::Le16(record + 44);
        block.confirmSave = Project::Le16(record + 46);
        block.optionsB = record[48];
        block.archiveFiles = Project::Le16(record + 50);
        block.directoryText = Project::Le32(record + 52);
        block.templateText = Project::Le32(record + 56);
        block.thirdText = Project::Le32(record + 60);
        // The count is at most 255, so the 8-bit index reaches it and stops without wrapping.
        for (uint8_t t = 0; t < record[2]; ++t) {
            uint8_t entry[8];
            if (!stream.Read(entry, sizeof entry)) {
                return false;
            }
            block.tags.push_back({Project::Le32(entry), Project::Le32(entry + 4)});
        }
        blocks.push_back(block);
    }
    return true;
}

} // namespace PrjTools
