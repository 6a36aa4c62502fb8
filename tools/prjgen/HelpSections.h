// The help table (the screen-info records) and the image sequences of a description: prjgen
// writes them ("helpTable", "imageSequences").
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <vector>

namespace Project {
class ProjectHeader;
}

namespace PrjTools {

// One 44-byte record; the names say what the help screen takes each field for.
struct HelpRecord
{
    uint16_t screen = 0xFFFF;
    uint32_t text0 = 0;
    uint32_t text1 = 0;
    uint16_t video = 0xFFFF;
    uint16_t font = 0;
    uint16_t referenceWidth = 0;
    uint16_t referenceHeight = 0;
    uint32_t image = 0;
    uint32_t background = 0;
    uint8_t placement = 0;
    uint8_t marker = 0;
    uint8_t markerShape = 0;
    uint8_t markerLineWidth = 0;
    uint32_t markerColour = 0;
    uint16_t markerRect[4] = {0, 0, 0, 0};
};

// An image id whose images are the id's file and count - 1 further images.
struct ImageSequence
{
    uint32_t image = 0;
    std::vector<uint32_t> values;
};

std::vector<HelpRecord> ParseHelpTable(const boost::property_tree::ptree& node);
std::vector<ImageSequence> ParseImageSequences(const boost::property_tree::ptree& node);
// Appends the sections that are not empty and enters them in the header.
void AppendHelpSections(const std::vector<HelpRecord>& help,
                        const std::vector<ImageSequence>& sequences, std::vector<uint8_t>& out,
                        Project::ProjectHeader& header);

} // namespace PrjTools
