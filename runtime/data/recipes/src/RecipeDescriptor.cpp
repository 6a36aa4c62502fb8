#include <recipes/RecipeDescriptor.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <services/TextHelpers.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

namespace {

std::uint16_t Le16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* bytes)
{
    return Le16(bytes) | (static_cast<std::uint32_t>(Le16(bytes + 2)) << 16);
}

Tag::Value* FindTag(Tag::ValueManager& values, std::uint32_t id)
{
    return id == RecipeDescriptor::NoTag ? nullptr : values.Find(id);
}

} // namespace

RecipeDescriptor::RecipeDescriptor(Runtime& runtime, Tag::ValueManager& values, std::uint16_t index,
                                   const std::uint8_t* record,
                                   const std::vector<std::uint8_t>& rules)
    : m_Runtime(runtime), m_Id(Le16(record)), m_Index(index)
{
    if (const ConfigurationAbs* configuration = runtime.GetConfiguration()) {
        m_SelectedEntry = configuration->GetRecipe(index);
    }
    m_Name = runtime.GetText(Le32(record + 4));
    m_EntryNumberTag = FindTag(values, Le32(record + 8));
    const std::uint8_t flags = record[2];
    m_NameRequired = (flags & 0x01) != 0;
    m_NamesUnique = (flags & 0x02) != 0;
    m_HighFlags = static_cast<std::uint8_t>(flags >> 4);
    if (Tag::Value* nameTag = FindTag(values, Le32(record + 12))) {
        m_EntryNameFormatter =
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(nameTag), 4);
    }
    for (std::size_t i = 0; i < DialogCount; ++i) {
        m_Dialogs[i] = Le16(record + 18 + 2 * i);
    }
    m_Value46 = Le16(record + 46);
    m_StorageDirectory =
        Tiller::Utility::Text::WithTrailingSlash(runtime.GetText(Le32(record + 48)));
    for (std::size_t at = 0; at + RuleSize <= rules.size(); at += RuleSize) {
        const std::uint8_t* rule = rules.data() + at;
        RecipeProtectionRule r;
        r.first = static_cast<std::int16_t>(Le16(rule));
        r.last = static_cast<std::int16_t>(Le16(rule + 2));
        r.protectTag = FindTag(values, Le32(rule + 4));
        r.required = (rule[8] & 1) != 0;
        r.value = Le32(rule + 12);
        r.unprotectTag = FindTag(values, Le32(rule + 16));
        m_Rules.push_back(r);
    }
}

RecipeDescriptor::~RecipeDescriptor() = default;

Tag::Value* RecipeDescriptor::GetEntryNameTag() const
{
    return m_EntryNameFormatter ? m_EntryNameFormatter->GetValue() : nullptr;
}

std::uint16_t RecipeDescriptor::GetDialogId(std::size_t operation) const
{
    return operation < DialogCount ? m_Dialogs[operation] : 0xFFFF;
}

void RecipeDescriptor::SetEntryNumber(std::int32_t n)
{
    if (m_EntryNumberTag != nullptr) {
        m_EntryNumberTag->Set(n);
        Tag::PlcAccess::Instance().WriteValue(m_EntryNumberTag);
    }
}

void RecipeDescriptor::SetSelectedEntry(std::int32_t n)
{
    m_SelectedEntry = n;
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration()) {
        configuration->SetRecipes(m_Index, static_cast<std::uint16_t>(n));
    }
}

void RecipeDescriptor::PublishEntryName(std::int32_t n, const std::string& name)
{
    if (!m_EntryNameFormatter || n != m_SelectedEntry) {
        return;
    }
    m_EntryNameFormatter->SetFromText(name);
    Tag::PlcAccess::Instance().WriteValue(m_EntryNameFormatter->GetValue());
}

bool RecipeDescriptor::MayChangeProtection(std::int32_t entry, bool protect) const
{
    bool covered = false;
    for (const RecipeProtectionRule& rule : m_Rules) {
        if (entry < rule.first || entry > rule.last) {
            continue;
        }
        covered = true;
        const Tag::Value* tag = protect ? rule.protectTag : rule.unprotectTag;
        if (tag == nullptr || tag->AsBool() == rule.required) {
            return true;
        }
    }
    return !covered;
}
