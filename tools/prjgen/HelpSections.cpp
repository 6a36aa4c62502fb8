/*
 * Reads help records and image sequences from a property tree and appends them to the project
 * bytes as two sections. The two parse functions are independent of each other, and their results
 * go together into AppendHelpSections. That function enters the position and count of each section
 * it writes in the header, so the header must be stored after it has run.
 */
#include "HelpSections.h"

#include "ProjectDescription.h"

#include <project/ProjectHeader.h>

#include <boost/property_tree/ptree.hpp>

namespace PrjTools {

namespace {

using boost::property_tree::ptree;

// T must be unsigned, as its highest value is used as the limit. The outer T(...) is needed for
// the small types: ~uint8_t(0) is computed as int and gives -1, and the cast turns it back into
// 255.
template <typename T> T Field(const ptree& node, const char* key, T fallback)
{
    return static_cast<T>(DescriptionNumber(node, key, 0, T(~T(0)), fallback));
}

} // namespace

std::vector<HelpRecord> ParseHelpTable(const ptree& node)
{
    std::vector<HelpRecord> records;
    for (const auto& [unused, entry] : node) {
        HelpRecord r;
        // Here and for video the fallback is the default of HelpRecord itself, while the other
        // fields fall back to 0.
        r.screen = Field<uint16_t>(entry, "screen", r.screen);
        r.text0 = Field<uint32_t>(entry, "text0", 0);
        r.text1 = Field<uint32_t>(entry, "text1", 0);
        r.video = Field<uint16_t>(entry, "video", r.video);
        r.font = Field<uint16_t>(entry, "font", 0);
        r.referenceWidth = Field<uint16_t>(entry, "referenceWidth", 0);
        r.referenceHeight = Field<uint16_t>(entry, "referenceHeight", 0);
        r.image = Field<uint32_t>(entry, "image", 0);
        r.background = Field<uint32_t>(entry, "background", 0);
        r.placement = Field<uint8_t>(entry, "placement", 0);
        r.marker = Field<uint8_t>(entry, "marker", 0);
        r.markerShape = Field<uint8_t>(entry, "markerShape", 0);
        r.markerLineWidth = Field<uint8_t>(entry, "markerLineWidth", 0);
        r.markerColour = Field<uint32_t>(entry, "markerColour", 0);
        if (const auto rect = entry.get_child_optional("markerRect")) {
            std::size_t i = 0;
            // Values after the fourth are ignored; with fewer than four the remaining ones keep
            // their defaults.
            for (const auto& [unused2, value] : *rect) {
                if (i < 4)
                    r.markerRect[i++] = Field<uint16_t>(value, "", 0);
            }
        }
        records.push_back(r);
    }
    return records;
}

std::vector<ImageSequence> ParseImageSequences(const ptree& node)
{
    std::vector<ImageSequence> sequences;
    for (const auto& [unused, entry] : node) {
        ImageSequence sequence;
        sequence.image = Field<uint32_t>(entry, "image", 0);
        if (const auto values = entry.get_child_optional("values")) {
            for (const auto& [unused2, value] : *values)
                sequence.values.push_back(Field<uint32_t>(value, "", 0));
        }
        // The sequence is not used again in this pass, so its values are moved instead of copied.
        sequences.push_back(std::move(sequence));
    }
    return sequences;
}

// Offsets are counted from the start of out, so out must already hold what precedes these sections
// in the file. An empty list writes nothing and leaves its header entry untouched.
void AppendHelpSections(const std::vector<HelpRecord>& help,
                        const std::vector<ImageSequence>& sequences, std::vector<uint8_t>& out,
                        Project::ProjectHeader& header)
{
    if (!help.empty()) {
        // Must come before the first write, while out.size() is still the start of the section.
        // The second number counts records, not bytes.
        header.SetSection(Project::SectionId::ScreenInfo,
                          {static_cast<uint32_t>(out.size()), static_cast<uint32_t>(help.size())});
        for (const HelpRecord& r : help) {
            Put32(out, r.text0);
            Put32(out, r.text1);
            // A zero word without a field in HelpRecord; it keeps video at 10 and screen at 12
            // within the record.
            Put16(out, 0);
            Put16(out, r.video);
            Put16(out, r.screen);
            Put16(out, r.font);
            Put16(out, r.referenceWidth);
            Put16(out, r.referenceHeight);
            Put32(out, r.image);
            Put32(out, r.background);
            out.push_back(r.placement);
            out.push_back(r.marker);
            out.push_back(r.markerShape);
            out.push_back(r.markerLineWidth);
            Put32(out, r.markerColour);
            for (uint16_t value : r.markerRect)
                Put16(out, value);
        }
    }
    if (!sequences.empty()) {
        header.SetSection(
            Project::SectionId::MultiFileImages,
            {static_cast<uint32_t>(out.size()), static_cast<uint32_t>(sequences.size())});
        // Sequences vary in length, so the number of values precedes them: one with three values
        // takes 4 + 4 + 12 = 20 bytes.
        for (const ImageSequence& sequence : sequences) {
            Put32(out, sequence.image);
            Put32(out, static_cast<uint32_t>(sequence.values.size()));
            for (uint32_t value : sequence.values)
                Put32(out, value);
        }
    }
}

} // namespace PrjTools
