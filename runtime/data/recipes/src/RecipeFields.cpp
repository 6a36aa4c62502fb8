#include <recipes/RecipeField.h>

#include <services/TextHelpers.h>
#include <tags/StringValue.h>
#include <tags/Value.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Tiller::Utility::Text::Trim;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

class ProtectionField final : public RecipeField
{
public:
    std::string HeaderText() const override { return "*"; }
    int HeaderWidth() const override { return 1; }
    void WriteValue(std::u16string& line) const override { line += m_Protected ? u'*' : u' '; }
    bool SetFromText(const std::string& text) override
    {
        m_Protected = text.find('*') != std::string::npos;
        return true;
    }
    void CopyFrom(const RecipeField& other) override { m_Protected = other.IsProtected(); }
    void SetProtected(bool on) override { m_Protected = on; }
    bool IsProtected() const override { return m_Protected; }
    int DataWidth() const override { return 1; }

private:
    bool m_Protected = false;
};

class NameField final : public RecipeField
{
public:
    NameField(int width, const std::string& recipeName) : m_Width(width), m_Header(recipeName)
    {
        if (static_cast<int>(m_Header.size()) < width) {
            m_Header.append(static_cast<std::size_t>(width) - m_Header.size(), ' ');
        }
    }
    std::string HeaderText() const override { return m_Header; }
    int HeaderWidth() const override { return static_cast<int>(m_Header.size()); }
    void WriteValue(std::u16string& line) const override
    {
        RecipeAppendPadded(line, RecipeFieldText(m_Name), m_Width, false);
    }
    bool SetFromText(const std::string& text) override
    {
        m_Name = text;
        return true;
    }
    void CopyFrom(const RecipeField& other) override { m_Name = other.ValueText(); }
    std::string ValueText() const override { return m_Name; }
    int DataWidth() const override { return m_Width; }

private:
    int m_Width;
    std::string m_Header;
    std::string m_Name;
};

// A column whose tag does not exist: an empty field, nothing read or written.
class Placeholder final : public RecipeField
{
public:
    explicit Placeholder(const RecipeColumn& column) : m_Column(column) {}
    RecipeColumnId ColumnId() const override { return m_Column.id; }
    bool HasColumnId(const RecipeColumnId& id) const override { return m_Column.id == id; }
    std::int32_t TagId() const override { return m_Column.tagId; }

private:
    RecipeColumn m_Column;
};

class TagField : public RecipeField
{
public:
    TagField(const RecipeColumn& column, Tag::Value& tag)
        : m_Column(column), m_Tag(tag), m_Copy(tag.Clone()), m_Width(RecipeDataWidth(tag))
    {}

    std::string HeaderText() const override { return m_Column.name; }
    int HeaderWidth() const override { return static_cast<int>(m_Column.name.size()); }
    RecipeColumnId ColumnId() const override { return m_Column.id; }
    void TakeFromTag() override { m_Tag.AssignTo(*m_Copy); }
    void ResetToDefault() override { m_Copy->ResetToInitial(); }
    void Zero() override { m_Copy->Set(std::int64_t{0}); }
    bool WriteToTag() override { return m_Copy->AssignTo(m_Tag); }
    bool DiffersFromTag() const override { return m_Copy->ToText() != m_Tag.ToText(); }
    void WriteValue(std::u16string& line) const override
    {
        RecipeAppendPadded(line, RecipeFieldText(m_Copy->ToText()), m_Width, true);
    }
    bool SetFromText(const std::string& text) override
    {
        std::int64_t number = 0;
        const char* end = text.data() + text.size();
        if (std::from_chars(text.data(), end, number).ptr == end && !text.empty()) {
            return m_Copy->Set(number);
        }
        std::uint64_t large = 0;
        if (std::from_chars(text.data(), end, large).ptr == end && !text.empty()) {
            return m_Copy->Set(large);
        }
        return false;
    }
    void CopyFrom(const RecipeField& other) override
    {
        const Tag::Value* from = other.ValueCopy();
        if (from == nullptr) {
            return;
        }
        if (from->IsString()) {
            if (!SetFromText(Trim(from->ToText(), true, true))) {
                ResetToDefault();
            }
        } else {
            from->AssignTo(*m_Copy);
        }
    }
    Tag::Value* ValueCopy() const override { return m_Copy.get(); }
    Tag::Value* GetTag() const override { return &m_Tag; }
    bool IsTagField() const override { return true; }
    bool HasColumnId(const RecipeColumnId& id) const override { return m_Column.id == id; }
    std::int32_t TagId() const override { return m_Column.tagId; }
    int DataWidth() const override { return m_Width; }

protected:
    RecipeColumn m_Column;
    Tag::Value& m_Tag;
    std::unique_ptr<Tag::Value> m_Copy;
    int m_Width;
};

class FloatTagField final : public TagField
{
public:
    using TagField::TagField;

    bool DiffersFromTag() const override
    {
        const double copy = m_Copy->AsDouble();
        const double tag = m_Tag.AsDouble();
        return std::isnan(copy) || std::isnan(tag) || copy != tag;
    }
    void WriteValue(std::u16string& line) const override
    {
        RecipeAppendPadded(line, RecipeFieldText(RecipeFloatText(m_Copy->AsDouble())), m_Width,
                           true);
    }
    bool SetFromText(const std::string& text) override
    {
        if (text.empty()) {
            return false;
        }
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size()) {
            return false;
        }
        return m_Copy->Set(number);
    }
};

class StringTagField final : public TagField
{
public:
    using TagField::TagField;

    void Zero() override { m_Copy->Set(std::string()); }
    void WriteValue(std::u16string& line) const override
    {
        RecipeAppendPadded(line, RecipeFieldText(m_Copy->ToText()), m_Width, false);
    }
    bool SetFromText(const std::string& text) override
    {
        m_Copy->Set(text);
        return true;
    }
    void CopyFrom(const RecipeField& other) override
    {
        if (const Tag::Value* from = other.ValueCopy()) {
            m_Copy->Set(from->ToText());
        }
    }
    bool IsTextValue() const override { return true; }
};

} // namespace

bool RecipeColumn::HasId() const
{
    for (const std::uint8_t byte : id) {
        if (byte != 0) {
            return true;
        }
    }
    return false;
}

int RecipeDataWidth(const Tag::Value& tag)
{
    switch (tag.GetDataType()) {
    case Tag::Value::TypeBool:
        return 1;
    case Tag::Value::TypeInt8:
    case Tag::Value::TypeUInt8:
        return 4;
    case Tag::Value::TypeInt16:
    case Tag::Value::TypeUInt16:
        return 6;
    case Tag::Value::TypeInt32:
    case Tag::Value::TypeUInt32:
        return 11;
    case Tag::Value::TypeInt64:
    case Tag::Value::TypeUInt64:
        return 21;
    case Tag::Value::TypeFloat:
    case Tag::Value::TypeDouble:
        return 14;
    case Tag::Value::TypeString:
        return static_cast<int>(tag.GetSize());
    default:
        return 1;
    }
}

std::string RecipeFloatText(double value)
{
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6e", value);
    std::string text(buffer);
    const std::size_t e = text.find('e');
    if (e == std::string::npos || e + 2 > text.size()) {
        return text;
    }
    std::string digits = text.substr(e + 2);
    while (digits.size() < 3) {
        digits.insert(digits.begin(), '0');
    }
    return text.substr(0, e + 2) + digits;
}

std::u16string RecipeFieldText(const std::string& utf8)
{
    std::u16string units;
    units.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        char32_t code = byte;
        std::size_t length = 1;
        if (byte >= 0xF0 && byte < 0xF8) {
            code = byte & 0x07;
            length = 4;
        } else if (byte >= 0xE0) {
            code = byte & 0x0F;
            length = 3;
        } else if (byte >= 0xC0) {
            code = byte & 0x1F;
            length = 2;
        } else if (byte >= 0x80) {
            length = 0;
        }
        bool valid = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            units += u'?';
            ++i;
            continue;
        }
        i += length;
        if (code == u'\t' || code == u'\r' || code == u'\n') {
            units += u' ';
        } else if (code >= 0x10000) {
            code -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (code >> 10));
            units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    return units;
}

std::string RecipeUtf8(const std::u16string& units)
{
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t code = units[i];
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = u'?';
        }
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

void RecipeAppendPadded(std::u16string& line, const std::u16string& text, int width,
                        bool rightAligned)
{
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    std::u16string cut = text.substr(0, w);
    if (!cut.empty() && cut.size() < text.size() && IsHighSurrogate(cut.back())) {
        cut.back() = u' ';
    }
    const std::u16string blanks(w - cut.size(), u' ');
    line += rightAligned ? blanks + cut : cut + blanks;
}

std::unique_ptr<RecipeField> MakeRecipeProtectionField()
{
    return std::make_unique<ProtectionField>();
}

std::unique_ptr<RecipeField> MakeRecipeNameField(int nameWidth, const std::string& recipeName)
{
    return std::make_unique<NameField>(nameWidth, recipeName);
}

std::unique_ptr<RecipeField> MakeRecipeTagField(const RecipeColumn& column, Tag::Value* tag)
{
    if (tag == nullptr) {
        return std::make_unique<Placeholder>(column);
    }
    if (tag->IsFloatingPoint()) {
        return std::make_unique<FloatTagField>(column, *tag);
    }
    if (tag->IsString()) {
        return std::make_unique<StringTagField>(column, *tag);
    }
    return std::make_unique<TagField>(column, *tag);
}
