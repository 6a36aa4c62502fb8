// A column definition file (.ref or .act) in memory, with the row of fields that stands for one
// line of the recipe's data base.
#pragma once

#include <recipes/RecipeField.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RecipeDataBase;

namespace DataModel {
class DataAbs;
}

namespace Tag {
class ValueManager;
}

class RecipeDefinition
{
public:
    // The file types of Load.
    static constexpr int Reference = 2;
    static constexpr int Active = 3;
    static constexpr int AllFields = 0xFFFF;
    static constexpr std::size_t Communications = 8;

    // The tags of the columns are looked up in values.
    explicit RecipeDefinition(Tag::ValueManager& values);
    ~RecipeDefinition();
    RecipeDefinition(const RecipeDefinition&) = delete;
    RecipeDefinition& operator=(const RecipeDefinition&) = delete;

    // False for a file that cannot be read (posted), a header that the file check refuses
    // (posted by it), an unknown version with columns, and column records, names or a names
    // block that do not lie inside the file.
    bool Load(const std::string& path, int fileType);

    // Field 0 protection, field 1 name, then one field per column; with skip, columns of tag id
    // -1 are left out, else they become placeholders like columns whose tag does not exist.
    // The line lengths then follow the fields.
    void BuildFields(bool skipColumnsWithoutTag);
    void DestroyFields();

    // Characters including CR LF.
    std::int32_t HeaderLength();
    std::int32_t DataLength() const { return m_DataLength; }
    std::uint64_t ExpectedSize();
    // The line without its CR LF: every field followed by a TAB exactly at its width (header
    // widths for line 0, data widths otherwise).
    bool CheckLineLayout(std::int32_t lineIndex, const std::u16string& line) const;

    // Index -1 reads the next line at the file's position; otherwise the first count fields of
    // that entry. False at the end of the file, on a failed read or when ParseLine fails.
    bool ReadEntryFields(RecipeDataBase& file, std::int32_t entryIndex, int fieldCount);
    bool ParseLine(const std::u16string& line, int fieldCount);

    // The lines as they lie in the file, CR LF included.
    std::u16string HeaderLine() const;
    std::u16string EntryLine() const;
    // Unit position of entry i after the mark.
    std::uint64_t EntryPosition(std::int32_t entryIndex);
    // Header and entry count lines of the current values, written as a whole new file.
    bool CreateDataBase(const std::string& path);

    bool GetEntryName(std::string& out, bool trim) const;
    void SetEntryName(const std::string& text);
    void SetProtected(bool on);
    bool IsProtected() const;
    void TakeAllFromTags();
    void ResetAllToDefaults();
    RecipeField* FindFieldByColumnId(const RecipeColumnId& id) const;
    bool AnyTagFlagged() const;
    // Fresh values of the tags from their communications; false when a read fails.
    bool ReadTagsFromPlc() const;
    // Assigns every copy to its tag and writes them synchronously; the writer's result.
    bool WriteAllToTags();
    void CopyFrom(const RecipeDefinition& other, bool matchByColumnId);
    void PrefixEntryNumber(bool enabled, std::int32_t entryNumber);

    std::vector<RecipeColumn>& Columns() { return m_Columns; }
    const std::vector<RecipeColumn>& Columns() const { return m_Columns; }
    const std::vector<std::unique_ptr<RecipeField>>& Fields() const { return m_Fields; }
    std::int32_t EntryCount() const { return m_EntryCount; }
    std::int32_t FileSize() const { return m_FileSize; }
    std::uint16_t NameWidth() const { return m_NameWidth; }
    std::uint32_t Version() const { return m_Version; }
    const std::string& RecipeName() const { return m_RecipeName; }

    // For definitions built in memory (tests, tools).
    void SetLayout(std::int32_t entryCount, std::uint16_t nameWidth, std::uint32_t version,
                   const std::string& recipeName);
    void SetHeaderLength(std::int32_t length) { m_HeaderLength = length; }

private:
    Tag::ValueManager& m_Values;
    std::vector<RecipeColumn> m_Columns;
    std::vector<std::vector<DataModel::DataAbs*>> m_ReadLists;
    std::vector<std::unique_ptr<RecipeField>> m_Fields;
    bool m_FieldsBuilt = false;
    bool m_FieldsSkip = false;
    std::int32_t m_EntryCount = 0;
    std::int32_t m_FileSize = 0;
    std::uint16_t m_NameWidth = 0;
    std::int32_t m_DataLength = 0;
    std::int32_t m_HeaderLength = 0;
    std::uint32_t m_Version = 0;
    std::string m_RecipeName;
};
