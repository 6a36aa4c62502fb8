/*
 * Turns project records into parameter entries and builds sorted lists of them for tables.
 * ReadEntries fills m_Entries, and Rebuild picks the entries of a table's groups, stores their
 * indices in sort order, marks which are visible and then tells the table. The sort order lives in
 * each list's flags and is mirrored in tag values that sort controls are tied to. A control may
 * ask for its sort value before its list exists; it then waits until DefineList.
 */
#include <controls/ParameterList.h>

#include <controls/ControlBase.h>
#include <controls/ItemActions.h>

#include <project/ProjectHeader.h>
#include <project/SectionStream.h>
#include <runner/RunnerGUI.h>

#include <tags/NumericValue.h>
#include <tags/ValueManager.h>

#include <algorithm>

namespace {

constexpr uint8_t DisplayMasked = 7;
// Byte 40 + i of a record holds the expected states of both lock condition i and hide condition i:
// 0xC0 expects true for both.
constexpr uint8_t LockExpectedBit = 0x40;
constexpr uint8_t HideExpectedBit = 0x80;

std::string TextOf(uint32_t textId)
{
    const RunnerGUI* runner = RunnerGUI::Instance();
    if (textId == ParameterList::NoDescription || runner == nullptr)
        return {};
    return runner->GetText(textId);
}

// Conditions whose tag is missing are left out; the others keep their order.
void ReadConditions(const uint8_t* record, std::size_t refs, uint8_t count, uint8_t expectedBit,
                    std::vector<ParameterList::Condition>& out)
{
    Tag::ValueManager* pool = Tag::ValueManager::Instance();
    // The count comes from the record, so it is cut before it is used to index into it.
    count = static_cast<uint8_t>(std::min<std::size_t>(count, ParameterList::MaxConditions));
    for (uint8_t i = 0; i < count; ++i) {
        // Hide condition 1 has its tag at 24 + 4 = 28 and its expected state in byte 41.
        const uint32_t tag = Project::Le32(record + refs + 4u * i);
        Tag::Value* value = pool != nullptr ? pool->Find(tag) : nullptr;
        if (value != nullptr)
            out.push_back({value, tag, (record[40 + i] & expectedBit) != 0});
    }
}

bool Uses(const std::vector<ParameterList::Condition>& conditions, uint32_t tagId)
{
    return std::any_of(conditions.begin(), conditions.end(),
                       [&](const ParameterList::Condition& c) { return c.tagId == tagId; });
}

} // namespace

// A condition without a value never holds, so it neither hides nor locks an entry.
bool ParameterList::Condition::Holds() const
{
    return value != nullptr && value->AsBool() == expected;
}

// A single hide condition that holds is enough to hide; an entry without conditions is visible.
bool ParameterList::Entry::IsVisible() const
{
    return std::none_of(hide.begin(), hide.end(), [](const Condition& c) { return c.Holds(); });
}

bool ParameterList::Entry::IsLocked() const
{
    return std::any_of(lock.begin(), lock.end(), [](const Condition& c) { return c.Holds(); });
}

// valueTag keeps the id even if the tag was not found, so the formatter's value is tested as well.
bool ParameterList::Entry::UsesValueTag(uint32_t tagId) const
{
    return formatter && formatter->GetValue() != nullptr && valueTag == tagId;
}

bool ParameterList::Entry::UsesLockTag(uint32_t tagId) const
{
    return Uses(lock, tagId);
}

bool ParameterList::Entry::UsesHideTag(uint32_t tagId) const
{
    return Uses(hide, tagId);
}

int32_t ParameterList::Entry::GetImage() const
{
    RunnerGUI* runner = RunnerGUI::Instance();
    return runner != nullptr ? runner->GetImage(image, true) : -1;
}

std::string ParameterList::Entry::GetDescription() const
{
    return TextOf(descriptionText);
}

ParameterList::~ParameterList() = default;

// Adds to the entries already present and leaves them untouched when the read fails. Growth can
// move the entries, so pointers from GetEntryAt must not be kept across this call.
bool ParameterList::ReadEntries(Project::SectionStream& stream, const Project::SectionRef& section,
                                const Tag::FormatTable* formats)
{
    std::vector<uint8_t> bytes;
    if (!stream.ReadRecords(section.offset, section.count, RecordSize, bytes)) {
        Project::ReportWrongStructure("parameter lists");
        return false;
    }
    m_Entries.reserve(m_Entries.size() + section.count);
    for (uint32_t i = 0; i < section.count; ++i)
        AddEntry(bytes.data() + i * RecordSize, formats);
    return true;
}

// The record has room for four lock tags from byte 8 and four hide tags from byte 24, with their
// counts in bytes 44 and 45. It must be at least 60 bytes long, as the image is read from bytes 58
// and 59.
void ParameterList::AddEntry(const uint8_t* record, const Tag::FormatTable* formats)
{
    Entry entry;
    entry.keyboard = Project::Le16(record);
    const uint8_t display = record[2];
    entry.valueTag = Project::Le32(record + 4);
    ReadConditions(record, 24, record[45], HideExpectedBit, entry.hide);
    ReadConditions(record, 8, record[44], LockExpectedBit, entry.lock);
    Tag::ValueManager* pool = Tag::ValueManager::Instance();
    Tag::Value* value = pool != nullptr ? pool->Find(entry.valueTag) : nullptr;
    // An entry whose tag is missing still gets a formatter, only without a value, and stays in the
    // list.
    entry.formatter = std::make_unique<Tag::ValueFormatter>(
        value != nullptr ? Tag::Value::OwnedPtr::Borrow(value) : Tag::Value::OwnedPtr(), 0, formats,
        Project::Le16(record + 46), display);
    entry.formatter->password = display == DisplayMasked;
    entry.parameterId = Project::Le32(record + 48);
    entry.descriptionText = Project::Le32(record + 52);
    entry.group = Project::Le16(record + 56);
    entry.image = Project::Le16(record + 58);
    m_Entries.push_back(std::move(entry));
}

ParameterList::List* ParameterList::Find(uint16_t listId)
{
    const auto it = m_Lists.find(listId);
    return it != m_Lists.end() ? &it->second : nullptr;
}

const ParameterList::List* ParameterList::FindList(uint16_t listId) const
{
    const auto it = m_Lists.find(listId);
    return it != m_Lists.end() ? &it->second : nullptr;
}

void ParameterList::DefineList(uint16_t listId)
{
    // A list that already exists keeps its items, flags and sort values.
    m_Lists.try_emplace(listId);
    for (std::size_t state = 0; state < m_Waiting.size(); ++state) {
        auto& waiting = m_Waiting[state];
        const auto [first, last] = waiting.equal_range(listId);
        if (first == last)
            continue;
        Tag::Value* value = GetSortValue(listId, static_cast<SortState>(state));
        if (value == nullptr)
            continue;
        // The handle tells whether the control's object still exists. If it is gone, the raw
        // control pointer is not touched, and the erase below drops the record.
        for (auto it = first; it != last; ++it)
            if (it->second.object)
                InstallSortAction(it->second.control, value);
        waiting.erase(first, last);
    }
}

// Changes the flags and sort values only; the items keep their old order until a forced Rebuild.
bool ParameterList::SetListFlags(uint16_t listId, uint8_t flags)
{
    List* list = Find(listId);
    if (list == nullptr)
        return false;
    list->flags = flags;
    // The sort buttons show the order the list now has.
    const std::array<uint8_t, 3> bits{SortByIdFlag, SortByDescriptionFlag, DescendingFlag};
    // The order of the bits has to match SortState, because the same index picks the sort value.
    for (std::size_t state = 0; state < bits.size(); ++state)
        if (Tag::Value* value = list->sortValues[state].Get())
            value->Set(static_cast<uint8_t>((flags & bits[state]) != 0 ? 1 : 0));
    return true;
}

// Relies on the present items having been placed under the flags the list has now, so a change of
// flags calls for emptying the items first, as a forced Rebuild does. The id flag wins over the
// description flag.
std::size_t ParameterList::InsertPosition(const List& list, const std::vector<std::string>& keys,
                                          uint16_t entry) const
{
    const bool descending = (list.flags & DescendingFlag) != 0;
    const auto& items = list.items;
    // Every item went to the partition point of the same test, so the test splits the items
    // in two runs and a binary search finds the first item that stops the scan.
    if ((list.flags & SortByIdFlag) != 0) {
        const uint32_t id = m_Entries[entry].parameterId;
        // Among equal ids the new item goes first when ascending and last when descending: a new
        // 20 lands at index 1 both in 10, 20, 20 ascending and in 20, 10 descending.
        const auto it = std::partition_point(items.begin(), items.end(), [&](const ListItem& i) {
            const uint32_t other = m_Entries[i.entry].parameterId;
            return descending ? !(other < id) : !(other >= id);
        });
        return static_cast<std::size_t>(it - items.begin());
    }
    static const std::string empty;
    const std::string& key = (list.flags & SortByDescriptionFlag) != 0 ? keys[entry] : empty;
    // Equal descriptions keep the order of their entries in both directions. With neither sort
    // flag the key is empty: descending then appends each item, while ascending inserts it after
    // the leading items without text.
    const auto it = std::partition_point(items.begin(), items.end(), [&](const ListItem& i) {
        const std::string& other = keys[i.entry];
        return descending ? !(other < key) : !(other > key);
    });
    return static_cast<std::size_t>(it - items.begin());
}

bool ParameterList::Rebuild(TableAbs& table, uint16_t listId, bool force)
{
    List* list = Find(listId);
    if (list == nullptr)
        return false;
    // Without force a filled list stays as it is, with no new visibility pass and no call to the
    // table.
    if (force)
        list->items.clear();
    else if (!list->items.empty())
        return true;
    // Indexed by entry. A description is fetched once per entry instead of once per comparison,
    // and not at all when sorting by id.
    std::vector<std::string> keys(m_Entries.size());
    const bool byId = (list->flags & SortByIdFlag) != 0;
    const std::vector<uint16_t>& groups = table.GetGroups();
    // Item entry indices are 16 bits: entries past them cannot be shown.
    const std::size_t count = std::min<std::size_t>(m_Entries.size(), 0x10000);
    for (std::size_t e = 0; e < count; ++e) {
        bool keyMade = false;
        // An entry is added for each match, so a group that occurs twice in the table's groups
        // lists its entries twice.
        for (uint16_t group : groups) {
            if (m_Entries[e].group != group)
                continue;
            if (!byId && !keyMade) {
                keys[e] = m_Entries[e].GetDescription();
                keyMade = true;
            }
            const auto index = static_cast<uint16_t>(e);
            const std::size_t at = InsertPosition(*list, keys, index);
            list->items.insert(list->items.begin() + static_cast<std::ptrdiff_t>(at),
                               ListItem{index, 1});
        }
    }
    // Items are inserted as visible, so the real states and the count have to be set before the
    // table hears of the rebuild.
    UpdateVisibility(listId);
    table.OnListRebuilt();
    return true;
}

// A list that still has users keeps its items unless force is set.
void ParameterList::ClearList(uint16_t listId, bool force)
{
    List* list = Find(listId);
    if (list != nullptr && (force || list->useCount == 0))
        list->items.clear();
}

// Hidden items stay in their place with state 0, so positions passed to GetEntryAt count them too.
void ParameterList::UpdateVisibility(uint16_t listId)
{
    List* list = Find(listId);
    if (list == nullptr)
        return;
    list->visibleCount = 0;
    for (ListItem& item : list->items) {
        if (item.entry >= m_Entries.size())
            continue;
        const bool visible = m_Entries[item.entry].IsVisible();
        item.state = visible ? 1 : 0;
        if (visible)
            ++list->visibleCount;
    }
}

// A tag is visited once per use: one that is both value and lock condition comes up twice.
// Conditions need no null test here, since ReadConditions stores only tags it has found.
void ParameterList::ForEachTag(uint16_t listId, const std::function<void(Tag::Value*)>& visit)
{
    List* list = Find(listId);
    if (list == nullptr)
        return;
    for (const ListItem& item : list->items) {
        if (item.entry >= m_Entries.size())
            continue;
        Entry& entry = m_Entries[item.entry];
        if (entry.formatter && entry.formatter->GetValue() != nullptr)
            visit(entry.formatter->GetValue());
        for (const Condition& c : entry.lock)
            visit(c.value);
        for (const Condition& c : entry.hide)
            visit(c.value);
    }
}

void ParameterList::AttachObservers(Controls::ControlBase& control, uint16_t listId)
{
    ForEachTag(listId, [&](Tag::Value* value) { control.AttachTag(value); });
}

// Should see the same items as AttachObservers did; a rebuild between the two can change which
// tags are visited.
void ParameterList::DetachObservers(Controls::ControlBase& control, uint16_t listId)
{
    ForEachTag(listId, [&](Tag::Value* value) { control.DetachTag(value); });
}

void ParameterList::AddUser(uint16_t listId)
{
    if (List* list = Find(listId))
        ++list->useCount;
}

void ParameterList::RemoveUser(uint16_t listId)
{
    // The test stops a surplus call from taking the count below zero, where ClearList would no
    // longer see the list as unused.
    if (List* list = Find(listId); list != nullptr && list->useCount > 0)
        --list->useCount;
}

// The count is capped to fit 16 bits: 65536 items are reported as 65535. An unknown list counts as
// empty.
uint16_t ParameterList::GetItemCount(uint16_t listId) const
{
    const List* list = FindList(listId);
    return list != nullptr
               ? static_cast<uint16_t>(std::min<std::size_t>(list->items.size(), 0xFFFF))
               : 0;
}

uint16_t ParameterList::GetVisibleCount(uint16_t listId)
{
    return m_Lists[listId].visibleCount;
}

ParameterList::Entry* ParameterList::GetEntryAt(uint16_t listId, int position)
{
    List* list = Find(listId);
    if (list == nullptr || position < 0 || static_cast<std::size_t>(position) >= list->items.size())
        return nullptr;
    const uint16_t entry = list->items[static_cast<std::size_t>(position)].entry;
    return entry < m_Entries.size() ? &m_Entries[entry] : nullptr;
}

bool ParameterList::HasHideTag(uint16_t listId, uint32_t tagId) const
{
    const List* list = FindList(listId);
    if (list == nullptr)
        return false;
    for (const ListItem& item : list->items) {
        if (item.entry >= m_Entries.size())
            return false;
        if (m_Entries[item.entry].UsesHideTag(tagId))
            return true;
    }
    return false;
}

// Keeps flag and sort value in step. The value is null until GetSortValue has been asked for it,
// and then only the flag changes.
void ParameterList::SetFlag(List& list, uint8_t bit, bool on, SortState state)
{
    list.flags = static_cast<uint8_t>(on ? list.flags | bit : list.flags & ~bit);
    if (Tag::Value* value = list.sortValues[state].Get())
        value->Set(static_cast<uint8_t>(on ? 1 : 0));
}

void ParameterList::SortById(TableAbs& table, uint16_t listId)
{
    List* list = Find(listId);
    if (list == nullptr)
        return;
    // The two sort keys exclude each other, so one is cleared as the other is set. The rebuild is
    // forced because the old order does not fit the new flags.
    SetFlag(*list, SortByDescriptionFlag, false, ByDescriptionState);
    SetFlag(*list, SortByIdFlag, true, ByIdState);
    Rebuild(table, listId, true);
}

void ParameterList::SortByDescription(TableAbs& table, uint16_t listId)
{
    List* list = Find(listId);
    if (list == nullptr)
        return;
    SetFlag(*list, SortByDescriptionFlag, true, ByDescriptionState);
    SetFlag(*list, SortByIdFlag, false, ByIdState);
    Rebuild(table, listId, true);
}

void ParameterList::SortDescend(TableAbs& table, uint16_t listId, uint16_t mode)
{
    List* list = Find(listId);
    if (list == nullptr)
        return;
    const bool current = (list->flags & DescendingFlag) != 0;
    // 0xFFFF toggles the direction, 0 asks for ascending and other modes ask for descending. A
    // direction already in force costs no rebuild.
    const bool wanted = mode == 0xFFFF ? !current : mode != 0;
    if (wanted == current)
        return;
    SetFlag(*list, DescendingFlag, wanted, DescendingState);
    Rebuild(table, listId, true);
}

// The value is made on first request, from the flags of that moment, and the list keeps it;
// SetFlag and SetListFlags update it from then on.
Tag::Value* ParameterList::GetSortValue(uint16_t listId, SortState state)
{
    List* list = Find(listId);
    if (list == nullptr)
        return nullptr;
    Tag::Value::OwnedPtr& value = list->sortValues[state];
    if (!value) {
        const std::array<uint8_t, 3> bits{SortByIdFlag, SortByDescriptionFlag, DescendingFlag};
        value = Tag::Value::Create<uint8_t>((list->flags & bits[state]) != 0 ? 1 : 0);
    }
    return value.Get();
}

void ParameterList::InstallSortAction(Controls::ValueControlBase* control, Tag::Value* value)
{
    if (control != nullptr)
        control->SetValueChangeAction(std::make_unique<Controls::TagStateAction>(control, value));
}

void ParameterList::AddSortCommand(uint16_t listId, SortState state,
                                   Controls::ValueControlBase* control)
{
    if (control == nullptr)
        return;
    if (Find(listId) != nullptr) {
        InstallSortAction(control, GetSortValue(listId, state));
        return;
    }
    CGUIObject* owner = control->GetOwner();
    // The list is not defined yet, so the control waits under the list id until DefineList
    // installs its action. The handle is stored beside the raw pointer because the pointer alone
    // cannot show that the object has gone.
    m_Waiting[state].emplace(
        listId, Waiting{owner != nullptr ? owner->GetHandle() : CGUIObjectHandle(), control});
}
