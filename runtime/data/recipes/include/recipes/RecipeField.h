// The fields of one data base line: protection flag, entry name and one field per tag column.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Tag {
class Value;
}

using RecipeColumnId = std::array<std::uint8_t, 16>;

// One tag column of a definition file.
struct RecipeColumn
{
    std::string name;
    std::int32_t tagId = -1;
    // The type systems of file versions 6 and 5; 255 when not given.
    std::int32_t typeCode = 255;
    std::int32_t oldTypeCode = 255;
    // All zero in version-5 files.
    RecipeColumnId id{};

    bool HasId() const;
};

// A field's texts and widths count UTF-16 units of the data base, except the header width,
// which counts the UTF-8 bytes of the header text (the header line is padded to it).
class RecipeField
{
public:
    virtual ~RecipeField() = default;

    virtual std::string HeaderText() const { return {}; }
    virtual int HeaderWidth() const { return 0; }
    virtual RecipeColumnId ColumnId() const { return {}; }
    virtual int Kind() const { return 255; }
    virtual void TakeFromTag() {}
    virtual void ResetToDefault() {}
    virtual void Zero() {}
    virtual bool WriteToTag() { return true; }
    virtual bool DiffersFromTag() const { return false; }
    // Appends the value text padded (or cut) to the data width.
    virtual void WriteValue(std::u16string& line) const { line.append(DataWidth(), u' '); }
    // False when the text is no value of the field; the caller resets the copy then.
    virtual bool SetFromText(const std::string&) { return true; }
    virtual void CopyFrom(const RecipeField&) {}
    virtual void SetProtected(bool) {}
    virtual bool IsProtected() const { return false; }
    virtual std::string ValueText() const { return {}; }
    virtual Tag::Value* ValueCopy() const { return nullptr; }
    virtual Tag::Value* GetTag() const { return nullptr; }
    virtual bool IsTagField() const { return false; }
    virtual bool IsTextValue() const { return false; }
    virtual bool HasColumnId(const RecipeColumnId&) const { return false; }
    virtual std::int32_t TagId() const { return -1; }
    virtual int DataWidth() const { return 0; }

    // The field of another definition matched with this one during a conversion; not owned.
    const RecipeField* link = nullptr;
};

// The data widths of the tag field types, in characters.
int RecipeDataWidth(const Tag::Value& tag);

// "-1.234560e+003": one digit before the point, six after, a signed three-digit exponent.
std::string RecipeFloatText(double value);

// Texts of the data base: TAB, CR and LF become blanks so that no line can shift its fields.
std::u16string RecipeFieldText(const std::string& utf8);
std::string RecipeUtf8(const std::u16string& units);
// Pads with blanks or cuts to the width in UTF-16 units, never between the two units of a pair.
void RecipeAppendPadded(std::u16string& line, const std::u16string& text, int width,
                        bool rightAligned);

std::unique_ptr<RecipeField> MakeRecipeProtectionField();
std::unique_ptr<RecipeField> MakeRecipeNameField(int nameWidth, const std::string& recipeName);
// The field for the column's tag: a placeholder without one.
std::unique_ptr<RecipeField> MakeRecipeTagField(const RecipeColumn& column, Tag::Value* tag);
