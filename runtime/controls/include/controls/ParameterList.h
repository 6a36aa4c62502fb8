// The project's parameter entries and one list of them per parameter table, in the table's sort
// order, with the visibility that hide conditions on tags decide. The runtime owns one. GUI
// thread only.
#pragma once

#include <kit/GUIObject.h>

#include <tags/ValueFormatter.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Project {
class SectionStream;
struct SectionRef;
} // namespace Project

namespace Tag {
class FormatTable;
class Value;
} // namespace Tag

namespace Controls {
class ControlBase;
class ValueControlBase;
} // namespace Controls

class ParameterList
{
public:
    static constexpr std::size_t RecordSize = 60;
    static constexpr std::size_t MaxConditions = 4;
    static constexpr uint16_t NoKeyboard = 0xFFFF;
    static constexpr uint32_t NoDescription = 0xFFFF;

    // List flag bits that belong to the list (the lower ones are the table's).
    static constexpr uint8_t SortByIdFlag = 0x20;
    static constexpr uint8_t SortByDescriptionFlag = 0x40;
    static constexpr uint8_t DescendingFlag = 0x80;

    struct Condition
    {
        Tag::Value* value = nullptr;
        uint32_t tagId = 0;
        bool expected = false;

        bool Holds() const;
    };

    struct Entry
    {
        uint16_t keyboard = NoKeyboard;
        std::unique_ptr<Tag::ValueFormatter> formatter;
        uint32_t valueTag = 0;
        uint32_t parameterId = 0;
        uint32_t descriptionText = NoDescription;
        uint16_t group = 0;
        uint16_t image = 0;
        std::vector<Condition> lock;
        std::vector<Condition> hide;

        bool IsVisible() const;
        bool IsLocked() const;
        bool UsesValueTag(uint32_t tagId) const;
        bool UsesLockTag(uint32_t tagId) const;
        bool UsesHideTag(uint32_t tagId) const;
        // The kit image of the image id; -1 without a runner GUI.
        int32_t GetImage() const;
        // Empty for no description or without a runner GUI.
        std::string GetDescription() const;
    };

    struct ListItem
    {
        uint16_t entry = 0;
        uint8_t state = 0;
    };

    struct List
    {
        std::vector<ListItem> items;
        uint16_t visibleCount = 0;
        uint16_t useCount = 0;
        uint8_t flags = 0;
        // By id, by description, descending; made on first request.
        std::array<Tag::Value::OwnedPtr, 3> sortValues;
    };

    // What a list is rebuilt for: the table that shows it.
    class TableAbs
    {
    public:
        virtual ~TableAbs() = default;
        // The groups whose entries the table shows, in this order.
        virtual const std::vector<uint16_t>& GetGroups() const = 0;
        // After a rebuild: the cursor to the first line, that line selected without an editor,
        // the table's value-change action run.
        virtual void OnListRebuilt() = 0;
    };

    enum SortState : std::size_t
    {
        ByIdState = 0,
        ByDescriptionState = 1,
        DescendingState = 2,
    };

    ParameterList() = default;
    ~ParameterList();
    ParameterList(const ParameterList&) = delete;
    ParameterList& operator=(const ParameterList&) = delete;

    // Appends the section's records. False (with the loader's message) when the section does not
    // lie inside the file; nothing is appended then.
    bool ReadEntries(Project::SectionStream& stream, const Project::SectionRef& section,
                     const Tag::FormatTable* formats);
    // One record of RecordSize bytes.
    void AddEntry(const uint8_t* record, const Tag::FormatTable* formats);

    void DefineList(uint16_t listId);
    bool SetListFlags(uint16_t listId, uint8_t flags);
    bool Rebuild(TableAbs& table, uint16_t listId, bool force);
    void ClearList(uint16_t listId, bool force);
    void UpdateVisibility(uint16_t listId);
    void AttachObservers(Controls::ControlBase& control, uint16_t listId);
    void DetachObservers(Controls::ControlBase& control, uint16_t listId);
    void AddUser(uint16_t listId);
    void RemoveUser(uint16_t listId);
    uint16_t GetItemCount(uint16_t listId) const;
    // Makes an empty list for an undefined id.
    uint16_t GetVisibleCount(uint16_t listId);
    Entry* GetEntryAt(uint16_t listId, int position);
    bool HasHideTag(uint16_t listId, uint32_t tagId) const;

    void SortById(TableAbs& table, uint16_t listId);
    void SortByDescription(TableAbs& table, uint16_t listId);
    // mode 0xFFFF toggles; otherwise non-zero is descending.
    void SortDescend(TableAbs& table, uint16_t listId, uint16_t mode);

    // Null when the list does not exist.
    Tag::Value* GetSortValue(uint16_t listId, SortState state);
    Tag::Value* GetSortByIdValue(uint16_t listId) { return GetSortValue(listId, ByIdState); }
    Tag::Value* GetSortByDescriptionValue(uint16_t listId)
    {
        return GetSortValue(listId, ByDescriptionState);
    }
    Tag::Value* GetSortDescendValue(uint16_t listId)
    {
        return GetSortValue(listId, DescendingState);
    }

    // The button shows the sort state from now on, or once the list is defined.
    void AddSortCommand(uint16_t listId, SortState state, Controls::ValueControlBase* control);
    void AddSortByIdCommand(uint16_t listId, Controls::ValueControlBase* control)
    {
        AddSortCommand(listId, ByIdState, control);
    }
    void AddSortByDescriptionCommand(uint16_t listId, Controls::ValueControlBase* control)
    {
        AddSortCommand(listId, ByDescriptionState, control);
    }
    void AddSortDescendCommand(uint16_t listId, Controls::ValueControlBase* control)
    {
        AddSortCommand(listId, DescendingState, control);
    }

    std::size_t GetEntryCount() const { return m_Entries.size(); }
    Entry& GetEntry(std::size_t index) { return m_Entries[index]; }
    const List* FindList(uint16_t listId) const;
    std::size_t GetWaitingCount(uint16_t listId, SortState state) const
    {
        return m_Waiting[state].count(listId);
    }

private:
    struct Waiting
    {
        // The button's kit object: a button that went before its list is not served.
        CGUIObjectHandle object;
        Controls::ValueControlBase* control;
    };

    List* Find(uint16_t listId);
    // The position a new item goes to: the first item that stops the scan of the list's order.
    std::size_t InsertPosition(const List& list, const std::vector<std::string>& keys,
                               uint16_t entry) const;
    // The value tag, then the lock and the hide condition tags of every item, in order.
    void ForEachTag(uint16_t listId, const std::function<void(Tag::Value*)>& visit);
    void SetFlag(List& list, uint8_t bit, bool on, SortState state);
    void InstallSortAction(Controls::ValueControlBase* control, Tag::Value* value);

    std::vector<Entry> m_Entries;
    std::unordered_map<uint16_t, List> m_Lists;
    std::array<std::multimap<uint16_t, Waiting>, 3> m_Waiting;
};
