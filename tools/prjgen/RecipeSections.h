// The recipe section of a project description: one record per recipe with its protection
// rules, as prjgen writes it and prjdump reads it back.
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

struct RecipeRuleDescription
{
    int16_t first = 0;
    int16_t last = 0;
    uint32_t protectTag = 0xFFFFFFFF;
    bool required = false;
    uint32_t value = 0;
    uint32_t unprotectTag = 0xFFFFFFFF;
};

struct RecipeDescription
{
    uint16_t id = 0;
    // Bit 0 a name is required, bit 1 names are unique.
    uint8_t flags = 0;
    uint32_t nameText = 0;
    uint32_t entryNumberTag = 0xFFFFFFFF;
    uint32_t entryNameTag = 0xFFFFFFFF;
    std::array<uint16_t, 12> dialogs{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                     0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t value46 = 0;
    uint32_t storageText = 0;
    std::vector<RecipeRuleDescription> rules;
};

// Throws std::runtime_error with a reason for a value out of range.
void ParseRecipeSection(const boost::property_tree::ptree& node,
                        std::vector<RecipeDescription>& recipes);
boost::property_tree::ptree RecipeSectionTree(const std::vector<RecipeDescription>& recipes);
// The records, each followed by its rules.
std::vector<uint8_t> BuildRecipeSection(const std::vector<RecipeDescription>& recipes);
// False when the section named by the header does not lie in the file.
bool ReadRecipeSection(Project::SectionStream& stream, const Project::ProjectHeader& header,
                       std::vector<RecipeDescription>& recipes);

} // namespace PrjTools
