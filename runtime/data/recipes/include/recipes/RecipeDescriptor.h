// One recipe as the project describes it: id, name, flags, entry tags, confirmation dialogs,
// storage directory and protection rules.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Runtime;

namespace Tag {
class Value;
class ValueFormatter;
class ValueManager;
} // namespace Tag

struct RecipeProtectionRule
{
    std::int32_t first = 0;
    std::int32_t last = 0;
    // Null when none.
    Tag::Value* protectTag = nullptr;
    Tag::Value* unprotectTag = nullptr;
    bool required = false;
    std::uint32_t value = 0;
};

class RecipeDescriptor
{
public:
    static constexpr std::size_t RecordSize = 52;
    static constexpr std::size_t RuleSize = 20;
    static constexpr std::size_t DialogCount = 12;
    static constexpr std::uint32_t NoTag = 0xFFFFFFFF;
    // Offset of the rule count in the record.
    static constexpr std::size_t RuleCountField = 44;

    // The record and the rules that follow it (RuleSize bytes each).
    RecipeDescriptor(Runtime& runtime, Tag::ValueManager& values, std::uint16_t index,
                     const std::uint8_t* record, const std::vector<std::uint8_t>& rules);
    ~RecipeDescriptor();
    RecipeDescriptor(const RecipeDescriptor&) = delete;
    RecipeDescriptor& operator=(const RecipeDescriptor&) = delete;

    // The entry-number tag gets n and is written to its PLCs; nothing without one.
    void SetEntryNumber(std::int32_t n);
    // Kept in the AppState settings, so that it survives a restart.
    void SetSelectedEntry(std::int32_t n);
    // Only for the selected entry and with an entry-name tag: the name into the tag and the PLC.
    void PublishEntryName(std::int32_t n, const std::string& name);
    bool MayChangeProtection(std::int32_t entry, bool protect) const;

    std::uint16_t GetId() const { return m_Id; }
    std::uint16_t GetIndex() const { return m_Index; }
    std::int32_t GetSelectedEntry() const { return m_SelectedEntry; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetStorageDirectory() const { return m_StorageDirectory; }
    Tag::Value* GetEntryNumberTag() const { return m_EntryNumberTag; }
    Tag::Value* GetEntryNameTag() const;
    bool IsNameRequired() const { return m_NameRequired; }
    bool AreNamesUnique() const { return m_NamesUnique; }
    bool HasLoadedEntry() const { return m_EntryLoaded; }
    void NoteEntryLoaded() { m_EntryLoaded = true; }
    // The mark of a load since the last call, cleared by reading it.
    bool TakeEntryLoaded()
    {
        const bool loaded = m_EntryLoaded;
        m_EntryLoaded = false;
        return loaded;
    }
    std::uint8_t GetHighFlags() const { return m_HighFlags; }
    // 0xFFFF: no confirmation. Index 12 and above give 0xFFFF.
    std::uint16_t GetDialogId(std::size_t operation) const;
    std::int32_t GetValue46() const { return m_Value46; }
    const std::vector<RecipeProtectionRule>& GetRules() const { return m_Rules; }

private:
    Runtime& m_Runtime;
    std::vector<RecipeProtectionRule> m_Rules;
    std::uint16_t m_Id = 0;
    std::uint16_t m_Index = 0;
    std::int32_t m_SelectedEntry = 0;
    std::string m_Name;
    Tag::Value* m_EntryNumberTag = nullptr;
    bool m_NameRequired = false;
    bool m_NamesUnique = false;
    bool m_EntryLoaded = false;
    std::uint8_t m_HighFlags = 0;
    std::unique_ptr<Tag::ValueFormatter> m_EntryNameFormatter;
    std::array<std::uint16_t, DialogCount> m_Dialogs{};
    std::int32_t m_Value46 = 0;
    std::string m_StorageDirectory;
};
