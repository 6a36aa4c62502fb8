#include <recipes/RecipeDataBase.h>
#include <recipes/RecipeDefinition.h>

#include <services/AtomicFile.h>
#include <services/DiskSpace.h>
#include <services/FileOperations.h>
#include <services/ProjectFileInfo.h>
#include <services/SystemMessages.h>
#include <services/TextFile.h>
#include <services/TextHelpers.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace Text = Tiller::Utility::Text;
namespace FileInfo = Tiller::Utility::ProjectFileInfo;

constexpr std::size_t FileHeaderSize = 32;
constexpr std::size_t RecipeHeaderEnd = 56;
constexpr std::size_t MaxNameLength = 255;

std::uint16_t Le16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* bytes)
{
    return Le16(bytes) | (static_cast<std::uint32_t>(Le16(bytes + 2)) << 16);
}

// Reads the names block into the columns in order; false when a name runs past its end.
bool ReadNames(const std::vector<std::uint8_t>& block, std::uint32_t version,
               std::vector<RecipeColumn>& columns)
{
    std::size_t at = 0;
    for (RecipeColumn& column : columns) {
        if (version == 5) {
            const auto end = std::find(block.begin() + static_cast<std::ptrdiff_t>(at), block.end(),
                                       std::uint8_t{0});
            if (end == block.end()) {
                return false;
            }
            const std::size_t length = static_cast<std::size_t>(end - block.begin()) - at;
            if (length > MaxNameLength) {
                return false;
            }
            column.name.assign(reinterpret_cast<const char*>(block.data() + at), length);
            at += length + 1;
        } else {
            if (at >= block.size()) {
                return false;
            }
            const std::size_t length = block[at];
            if (at + 1 + length > block.size()) {
                return false;
            }
            column.name.assign(reinterpret_cast<const char*>(block.data() + at + 1), length);
            at += 1 + length;
        }
    }
    return true;
}

// Gives every copy to its tag, then the writer writes the tags.
class TransferOperation final : public Tag::SyncWriteOperation
{
public:
    explicit TransferOperation(const std::vector<std::unique_ptr<RecipeField>>& fields)
    {
        for (const auto& field : fields) {
            if (field->TagId() != -1 && field->GetTag() != nullptr) {
                m_Pairs.push_back(field.get());
                m_Tags.push_back(field->GetTag());
            }
        }
    }
    // A string setter answers false for an unchanged text: the results say nothing here.
    bool Assign() override
    {
        for (RecipeField* field : m_Pairs) {
            field->WriteToTag();
        }
        return true;
    }
    const std::vector<Tag::Value*>& GetValues() const override { return m_Tags; }

private:
    std::vector<RecipeField*> m_Pairs;
    std::vector<Tag::Value*> m_Tags;
};

} // namespace

RecipeDefinition::RecipeDefinition(Tag::ValueManager& values) : m_Values(values) {}

RecipeDefinition::~RecipeDefinition() = default;

void RecipeDefinition::SetLayout(std::int32_t entryCount, std::uint16_t nameWidth,
                                 std::uint32_t version, const std::string& recipeName)
{
    m_EntryCount = entryCount;
    m_NameWidth = nameWidth;
    m_Version = version;
    m_RecipeName = recipeName;
    m_FieldsBuilt = false;
}

bool RecipeDefinition::Load(const std::string& path, int fileType)
{
    DestroyFields();
    m_Columns.clear();
    m_FileSize = 0;
    Tiller::Utility::TextFile file;
    if (!file.Open(path, Tiller::Utility::TextFile::ModeRead)) {
        SystemMessage::PostFileReadError(path);
        return false;
    }
    Tiller::Utility::FileInfoHeader info;
    std::uint32_t version = 0;
    const int result = FileInfo::Read(
        info, file, fileType == Active ? FileInfo::RecipeV5 : FileInfo::Recipe, version);
    if (result != FileInfo::Valid && result != FileInfo::WrongToolVersion) {
        return false;
    }
    std::uint64_t size = 0;
    if (!file.GetSize(size) || size < RecipeHeaderEnd) {
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!file.Seek(0) || !file.Read(bytes.data(), bytes.size())) {
        return false;
    }
    const std::uint8_t* head = bytes.data() + FileHeaderSize;
    m_EntryCount = Le16(head);
    const std::uint16_t columnCount = Le16(head + 6);
    const std::uint32_t namesOffset = Le32(head + 8);
    m_DataLength = static_cast<std::int32_t>(Le32(head + 12) + 2);
    m_NameWidth = Le16(head + 16);
    m_HeaderLength = static_cast<std::int32_t>(Le32(head + 20) + 2);
    m_Version = version;
    m_RecipeName = Text::FileNameWithoutExtension(path);
    if (columnCount == 0) {
        return true;
    }
    std::size_t recordSize = 0;
    if (version == 5) {
        recordSize = 12;
    } else if (version == 6) {
        recordSize = 22;
    } else {
        return false;
    }
    const std::uint64_t recordsEnd = RecipeHeaderEnd + std::uint64_t{columnCount} * recordSize;
    if (recordsEnd > size || namesOffset < recordsEnd || namesOffset > size) {
        return false;
    }
    m_Columns.resize(columnCount);
    for (std::size_t i = 0; i < columnCount; ++i) {
        const std::uint8_t* record = bytes.data() + RecipeHeaderEnd + i * recordSize;
        RecipeColumn& column = m_Columns[i];
        if (version == 5) {
            const std::uint16_t id = Le16(record);
            column.tagId = id == 0xFFFF ? -1 : id;
            column.oldTypeCode = record[2];
        } else {
            std::copy(record, record + 16, column.id.begin());
            column.tagId = static_cast<std::int32_t>(Le32(record + 16));
            column.typeCode = record[20];
        }
    }
    m_FileSize = static_cast<std::int32_t>(info.fileLength);
    const std::vector<std::uint8_t> block(bytes.begin() + namesOffset, bytes.end());
    if (!ReadNames(block, version, m_Columns)) {
        m_Columns.clear();
        return false;
    }
    return true;
}

void RecipeDefinition::BuildFields(bool skipColumnsWithoutTag)
{
    if (m_FieldsBuilt && m_FieldsSkip == skipColumnsWithoutTag) {
        return;
    }
    DestroyFields();
    m_ReadLists.assign(Communications, {});
    m_Fields.push_back(MakeRecipeProtectionField());
    m_Fields.push_back(MakeRecipeNameField(m_NameWidth, m_RecipeName));
    for (const RecipeColumn& column : m_Columns) {
        if (skipColumnsWithoutTag && column.tagId == -1) {
            continue;
        }
        Tag::Value* tag =
            column.tagId < 0 ? nullptr : m_Values.Find(static_cast<std::uint32_t>(column.tagId));
        m_Fields.push_back(MakeRecipeTagField(column, tag));
        if (tag != nullptr) {
            for (std::size_t i = 0; i < Communications; ++i) {
                if ((tag->GetCommunicationMask() >> i) & 1u) {
                    m_ReadLists[i].push_back(tag->GetData());
                }
            }
        }
    }
    // The file is laid out by the fields it is written with, so that a definition whose stored
    // line lengths disagree with its columns cannot misplace entries.
    std::int32_t data = 2;
    for (const auto& field : m_Fields) {
        data += field->DataWidth() + 1;
    }
    m_DataLength = data;
    m_HeaderLength = 0;
    m_FieldsBuilt = true;
    m_FieldsSkip = skipColumnsWithoutTag;
}

void RecipeDefinition::DestroyFields()
{
    m_Fields.clear();
    m_ReadLists.clear();
    m_FieldsBuilt = false;
}

std::int32_t RecipeDefinition::HeaderLength()
{
    if (m_HeaderLength == 0) {
        std::int32_t length = 2;
        for (const auto& field : m_Fields) {
            length += field->HeaderWidth() + 1;
        }
        m_HeaderLength = length;
    }
    return m_HeaderLength;
}

std::uint64_t RecipeDefinition::ExpectedSize()
{
    std::uint64_t line = 2;
    for (const auto& field : m_Fields) {
        line += static_cast<std::uint64_t>(field->DataWidth()) + 1;
    }
    return 2 * (static_cast<std::uint64_t>(std::max(m_EntryCount, 0)) * line +
                static_cast<std::uint64_t>(HeaderLength()));
}

bool RecipeDefinition::CheckLineLayout(std::int32_t lineIndex, const std::u16string& line) const
{
    std::size_t at = 0;
    for (const auto& field : m_Fields) {
        at += static_cast<std::size_t>(lineIndex == 0 ? field->HeaderWidth() : field->DataWidth());
        if (at >= line.size() || line[at] != u'\t') {
            return false;
        }
        ++at;
    }
    return true;
}

bool RecipeDefinition::ParseLine(const std::u16string& line, int fieldCount)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < m_Fields.size() && static_cast<int>(i) < fieldCount; ++i) {
        const std::size_t tab = line.find(u'\t', at);
        std::u16string part;
        if (tab == std::u16string::npos) {
            if (i + 1 != m_Fields.size()) {
                return false;
            }
            part = line.substr(std::min(at, line.size()));
        } else {
            part = line.substr(at, tab - at);
        }
        RecipeField& field = *m_Fields[i];
        if (!field.SetFromText(Text::Trim(RecipeUtf8(part), true, true))) {
            field.ResetToDefault();
        }
        at = tab == std::u16string::npos ? line.size() : tab + 1;
    }
    return true;
}

bool RecipeDefinition::ReadEntryFields(RecipeDataBase& file, std::int32_t entryIndex,
                                       int fieldCount)
{
    if (fieldCount == 0) {
        return !file.AtEnd() || entryIndex >= 0;
    }
    std::u16string line;
    if (entryIndex < 0) {
        if (file.AtEnd() || !file.ReadLine(line)) {
            return false;
        }
    } else {
        std::size_t units = 0;
        for (std::size_t i = 0; i < m_Fields.size() && static_cast<int>(i) < fieldCount; ++i) {
            units += static_cast<std::size_t>(m_Fields[i]->DataWidth()) + 1;
        }
        if (!file.Seek(EntryPosition(entryIndex)) || file.AtEnd() || !file.Read(units, line)) {
            return false;
        }
    }
    return ParseLine(line, fieldCount);
}

std::u16string RecipeDefinition::HeaderLine() const
{
    std::u16string line;
    for (const auto& field : m_Fields) {
        RecipeAppendPadded(line, RecipeFieldText(field->HeaderText()), field->HeaderWidth(), false);
        line += u'\t';
    }
    return line + u"\r\n";
}

std::u16string RecipeDefinition::EntryLine() const
{
    std::u16string line;
    line.reserve(static_cast<std::size_t>(std::max(m_DataLength, 0)));
    for (const auto& field : m_Fields) {
        field->WriteValue(line);
        line += u'\t';
    }
    return line + u"\r\n";
}

std::uint64_t RecipeDefinition::EntryPosition(std::int32_t entryIndex)
{
    return static_cast<std::uint64_t>(HeaderLength()) +
           static_cast<std::uint64_t>(entryIndex) * static_cast<std::uint64_t>(m_DataLength);
}

bool RecipeDefinition::CreateDataBase(const std::string& path)
{
    BuildFields(true);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The whole file is made in memory first: a definition with huge counts must not get there.
    if (Tiller::Utility::FileSystem::GetFreeSpace(folder.empty() ? "." : folder) < ExpectedSize()) {
        return false;
    }
    std::u16string text = HeaderLine();
    const std::u16string line = EntryLine();
    text.reserve(text.size() + line.size() * static_cast<std::size_t>(std::max(m_EntryCount, 0)));
    for (std::int32_t i = 0; i < m_EntryCount; ++i) {
        text += line;
    }
    if (!folder.empty() && !Tiller::Utility::FileSystem::CreateDirectories(folder)) {
        return false;
    }
    return Tiller::Utility::FileSystem::WriteFileAtomically(path,
                                                            "\xFF\xFE" + RecipeUnitBytes(text));
}

bool RecipeDefinition::GetEntryName(std::string& out, bool trim) const
{
    if (m_Fields.size() < 2) {
        return false;
    }
    out = m_Fields[1]->ValueText();
    if (trim) {
        out = Text::Trim(out, true, true);
    }
    return true;
}

void RecipeDefinition::SetEntryName(const std::string& text)
{
    if (m_Fields.size() >= 2) {
        m_Fields[1]->SetFromText(text);
    }
}

void RecipeDefinition::SetProtected(bool on)
{
    if (!m_Fields.empty()) {
        m_Fields[0]->SetProtected(on);
    }
}

bool RecipeDefinition::IsProtected() const
{
    return !m_Fields.empty() && m_Fields[0]->IsProtected();
}

void RecipeDefinition::TakeAllFromTags()
{
    for (const auto& field : m_Fields) {
        field->TakeFromTag();
    }
}

void RecipeDefinition::ResetAllToDefaults()
{
    for (const auto& field : m_Fields) {
        field->ResetToDefault();
    }
}

RecipeField* RecipeDefinition::FindFieldByColumnId(const RecipeColumnId& id) const
{
    for (const auto& field : m_Fields) {
        if (field->IsTagField() && field->HasColumnId(id)) {
            return field.get();
        }
    }
    return nullptr;
}

bool RecipeDefinition::AnyTagFlagged() const
{
    return std::any_of(m_Fields.begin(), m_Fields.end(),
                       [](const auto& field) { return field->DiffersFromTag(); });
}

bool RecipeDefinition::ReadTagsFromPlc() const
{
    const Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    bool read = true;
    for (std::uint8_t i = 0; i < access.GetNumberOfCommunications() && i < m_ReadLists.size();
         ++i) {
        if (!m_ReadLists[i].empty() && !access.PriorityReadSync(i, m_ReadLists[i])) {
            read = false;
        }
    }
    return read;
}

bool RecipeDefinition::WriteAllToTags()
{
    TransferOperation operation(m_Fields);
    return Tag::PlcAccess::Instance().SyncWrite(operation);
}

void RecipeDefinition::CopyFrom(const RecipeDefinition& other, bool matchByColumnId)
{
    SetProtected(other.IsProtected());
    std::string name;
    other.GetEntryName(name, false);
    SetEntryName(name);
    for (std::size_t i = 2; i < m_Fields.size(); ++i) {
        RecipeField& field = *m_Fields[i];
        if (!field.IsTagField()) {
            continue;
        }
        if (matchByColumnId) {
            field.link = nullptr;
            const RecipeColumnId id = field.ColumnId();
            const bool hasId = std::any_of(id.begin(), id.end(), [](auto b) { return b != 0; });
            for (const auto& candidate : other.m_Fields) {
                // Version-5 columns carry no identifier: they are matched by the tag id that
                // the start-up check gave them.
                if (candidate->IsTagField() &&
                    (hasId ? candidate->HasColumnId(id) : candidate->TagId() == field.TagId())) {
                    field.link = candidate.get();
                    break;
                }
            }
        }
        if (field.link != nullptr) {
            field.CopyFrom(*field.link);
        }
    }
}

void RecipeDefinition::PrefixEntryNumber(bool enabled, std::int32_t entryNumber)
{
    if (!enabled || m_Fields.size() < 2) {
        return;
    }
    const std::string name = Text::Trim(m_Fields[1]->ValueText(), true, true);
    const int digits = Text::DecimalDigitCount(m_EntryCount - 1);
    std::string number = std::to_string(entryNumber);
    if (static_cast<int>(number.size()) < digits) {
        number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
    }
    const int width = m_NameWidth;
    if (width >= digits + static_cast<int>(name.size()) + 1) {
        m_Fields[1]->SetFromText(number + "_" + name);
    } else if (width >= digits) {
        m_Fields[1]->SetFromText(number);
    }
}
