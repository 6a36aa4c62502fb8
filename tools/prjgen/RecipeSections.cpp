#include "RecipeSections.h"

#include "ProjectDescription.h"

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>

#include <boost/property_tree/ptree.hpp>

#include <string>

namespace PrjTools {
namespace {

using boost::property_tree::ptree;

constexpr std::size_t RecordSize = 52;
constexpr std::size_t RuleSize = 20;

uint32_t U32(const ptree& node, const std::string& key, uint32_t fallback)
{
    return static_cast<uint32_t>(DescriptionNumber(node, key, 0, UINT32_MAX, fallback));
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

} // namespace

void ParseRecipeSection(const ptree& node, std::vector<RecipeDescription>& recipes)
{
    recipes.clear();
    for (const auto& item : node) {
        const ptree& r = item.second;
        RecipeDescription recipe;
        recipe.id = static_cast<uint16_t>(DescriptionNumber(r, "id", 0, 0xFFFF, 0));
        recipe.flags = static_cast<uint8_t>(DescriptionNumber(r, "flags", 0, 255, 0));
        recipe.nameText = U32(r, "nameText", 0);
        recipe.entryNumberTag = U32(r, "entryNumberTag", 0xFFFFFFFF);
        recipe.entryNameTag = U32(r, "entryNameTag", 0xFFFFFFFF);
        if (const auto dialogs = r.get_child_optional("dialogs")) {
            std::size_t i = 0;
            for (const auto& dialog : *dialogs) {
                if (i < recipe.dialogs.size()) {
                    ptree single;
                    single.put("v", dialog.second.data());
                    recipe.dialogs[i++] =
                        static_cast<uint16_t>(DescriptionNumber(single, "v", 0, 0xFFFF, 0xFFFF));
                }
            }
        }
        recipe.value46 = static_cast<uint16_t>(DescriptionNumber(r, "value46", 0, 0xFFFF, 0));
        recipe.storageText = U32(r, "storageText", 0);
        if (const auto rules = r.get_child_optional("rules")) {
            for (const auto& rule : *rules) {
                const ptree& p = rule.second;
                RecipeRuleDescription d;
                d.first = static_cast<int16_t>(DescriptionNumber(p, "first", -32768, 32767, 0));
                d.last = static_cast<int16_t>(DescriptionNumber(p, "last", -32768, 32767, 0));
                d.protectTag = U32(p, "protectTag", 0xFFFFFFFF);
                d.required = DescriptionNumber(p, "required", 0, 1, 0) != 0;
                d.value = U32(p, "value", 0);
                d.unprotectTag = U32(p, "unprotectTag", 0xFFFFFFFF);
                recipe.rules.push_back(d);
            }
        }
        recipes.push_back(recipe);
    }
}

ptree RecipeSectionTree(const std::vector<RecipeDescription>& recipes)
{
    ptree list;
    for (const RecipeDescription& recipe : recipes) {
        ptree r;
        r.put("id", std::to_string(recipe.id));
        r.put("flags", std::to_string(recipe.flags));
        r.put("nameText", std::to_string(recipe.nameText));
        r.put("entryNumberTag", std::to_string(recipe.entryNumberTag));
        r.put("entryNameTag", std::to_string(recipe.entryNameTag));
        ptree dialogs;
        for (const uint16_t dialog : recipe.dialogs) {
            ptree d;
            d.put_value(std::to_string(dialog));
            dialogs.push_back({"", d});
        }
        r.add_child("dialogs", dialogs);
        r.put("value46", std::to_string(recipe.value46));
        r.put("storageText", std::to_string(recipe.storageText));
        ptree rules;
        for (const RecipeRuleDescription& rule : recipe.rules) {
            ptree p;
            p.put("first", std::to_string(rule.first));
            p.put("last", std::to_string(rule.last));
            p.put("protectTag", std::to_string(rule.protectTag));
            p.put("required", rule.required ? "1" : "0");
            p.put("value", std::to_string(rule.value));
            p.put("unprotectTag", std::to_string(rule.unprotectTag));
            rules.push_back({"", p});
        }
        r.add_child("rules", rules);
        list.push_back({"", r});
    }
    return list;
}

std::vector<uint8_t> BuildRecipeSection(const std::vector<RecipeDescription>& recipes)
{
    std::vector<uint8_t> bytes;
    for (const RecipeDescription& recipe : recipes) {
        std::vector<uint8_t> record(RecordSize + RuleSize * recipe.rules.size(), 0);
        Put16(record, 0, recipe.id);
        record[2] = recipe.flags;
        Put32(record, 4, recipe.nameText);
        Put32(record, 8, recipe.entryNumberTag);
        Put32(record, 12, recipe.entryNameTag);
        for (std::size_t i = 0; i < recipe.dialogs.size(); ++i) {
            Put16(record, 18 + 2 * i, recipe.dialogs[i]);
        }
        Put16(record, 44, static_cast<uint16_t>(recipe.rules.size()));
        Put16(record, 46, recipe.value46);
        Put32(record, 48, recipe.storageText);
        for (std::size_t i = 0; i < recipe.rules.size(); ++i) {
            const RecipeRuleDescription& rule = recipe.rules[i];
            const std::size_t at = RecordSize + RuleSize * i;
            Put16(record, at, static_cast<uint16_t>(rule.first));
            Put16(record, at + 2, static_cast<uint16_t>(rule.last));
            Put32(record, at + 4, rule.protectTag);
            record[at + 8] = rule.required ? 1 : 0;
            Put32(record, at + 12, rule.value);
            Put32(record, at + 16, rule.unprotectTag);
        }
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

bool ReadRecipeSection(Project::SectionStream& stream, const Project::ProjectHeader& header,
                       std::vector<RecipeDescription>& recipes)
{
    recipes.clear();
    const uint16_t count = header.U16(188);
    if (count == 0) {
        return true;
    }
    if (!stream.Seek(header.U32(184))) {
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t r[RecordSize];
        if (!stream.Read(r, sizeof r)) {
            return false;
        }
        RecipeDescription recipe;
        recipe.id = Project::Le16(r);
        recipe.flags = r[2];
        recipe.nameText = Project::Le32(r + 4);
        recipe.entryNumberTag = Project::Le32(r + 8);
        recipe.entryNameTag = Project::Le32(r + 12);
        for (std::size_t d = 0; d < recipe.dialogs.size(); ++d) {
            recipe.dialogs[d] = Project::Le16(r + 18 + 2 * d);
        }
        recipe.value46 = Project::Le16(r + 46);
        recipe.storageText = Project::Le32(r + 48);
        for (uint16_t k = 0; k < Project::Le16(r + 44); ++k) {
            uint8_t p[RuleSize];
            if (!stream.Read(p, sizeof p)) {
                return false;
            }
            recipe.rules.push_back({static_cast<int16_t>(Project::Le16(p)),
                                    static_cast<int16_t>(Project::Le16(p + 2)),
                                    Project::Le32(p + 4), (p[8] & 1) != 0, Project::Le32(p + 12),
                                    Project::Le32(p + 16)});
        }
        recipes.push_back(recipe);
    }
    return true;
}

} // namespace PrjTools
