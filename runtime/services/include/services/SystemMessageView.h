// The on-screen system messages: the project's message table, the view that queues messages for
// the popup and keeps the message list, and the two observers the runner GUI registers.
#pragma once

#include <services/SystemMessageObserver.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the view does per message number, read from the project file.
class SystemMessageTable
{
public:
    struct Entry
    {
        static constexpr uint8_t WriteHistory = 0x01;
        static constexpr uint8_t TagValueOne = 0x02;
        static constexpr uint8_t HistoryKind0 = 0x04;
        static constexpr uint8_t ListEntry = 0x08;
        int32_t tagId = -1;
        uint8_t flags = 0;
    };

    // At the section's offset: the popup display time in seconds, a skipped word, then count
    // entries of 8 bytes (tag id, flags, three unused bytes). A count of 0 changes nothing; a
    // section that is not wholly there leaves the table as it was and gives false.
    bool Read(std::istream& stream, uint32_t offset, uint16_t count);
    // A number without an entry has nothing set.
    Entry Get(uint32_t number) const;
    uint16_t GetDisplayTime() const { return m_DisplayTime; }
    size_t GetCount() const { return m_Entries.size(); }
    void Set(uint32_t number, Entry entry);
    void SetDisplayTime(uint16_t seconds) { m_DisplayTime = seconds; }

private:
    uint16_t m_DisplayTime = 0;
    std::vector<Entry> m_Entries;
};

// The GUI side of the view: popups and the message box, created on the GUI thread. The view calls
// the Start and Advance operations from the posting thread; they only queue work for the GUI
// thread.
class SystemMessageDisplayAbs
{
public:
    virtual ~SystemMessageDisplayAbs() = default;
    virtual void StartNormalPopup(uint16_t number, const std::string& text, bool informational) = 0;
    virtual void StartShutdownPopup(uint16_t number, const std::string& text) = 0;
    // Lets the current popup, if there is one, close its message and go on with the next.
    virtual void AdvancePopup() = 0;
    virtual bool HasShutdownPopup() = 0;
    // The message box of the list, on the GUI thread.
    virtual bool OpenMessageBox() = 0;
    virtual bool HasMessageBox() = 0;
    virtual void AddMessageBoxRow(const std::string& text, bool informational) = 0;
    virtual void RemoveMessageBoxRow(size_t index) = 0;
    // GUI thread: the screen content was replaced; the view's queue is to be emptied and the
    // current popup ended without restoring anything on the new content.
    virtual void ReplaceContent() {}
};

class SystemMessageView
{
public:
    static constexpr size_t MaxPending = 20;
    static constexpr size_t MaxEntries = 20;

    struct PendingMessage
    {
        uint16_t number = 0;
        std::string text;
        bool informational = false;
        SystemMessage::Action action = SystemMessage::Action::Continue;
    };
    struct PopupSettings
    {
        int fontId = -1;
        bool optionA = false;
        bool optionB = false;
        bool spare = false;
        uint16_t size = 12;
    };
    // The rest of the runtime as the view reaches it; unset functions do nothing.
    struct Services
    {
        std::function<const SystemMessageTable*()> table;
        // Sets the tag of that id to 1 or 0, when it exists.
        std::function<void(uint32_t tagId, int value)> setTag;
        // Adds a system alarm record of that kind (0 or 1) to the alarm history.
        std::function<void(uint16_t number, int kind)> recordHistory;
        std::function<void(int number, const std::string& text, bool informational,
                           SystemMessage::Action action)>
            logEvent;
    };

    static SystemMessageView& Instance();
    // Empties and deletes the view; a later Instance makes a new one.
    static void Destroy();

    void SetServices(Services services);
    void Init(SystemMessageDisplayAbs* display, int fontId, uint16_t size, uint8_t flags);
    const PopupSettings& GetPopupSettings() const { return m_Settings; }
    // The project's display time of a message in milliseconds (0 without a message table).
    uint32_t GetDisplayTimeMs();

    // Any thread, serialised by the hub's observer lock.
    void Post(int number, const std::string& text, bool informational,
              SystemMessage::Action action);
    void SetIndicatorState(int number);
    void RecordHistoryEvent(int number);

    // GUI thread: the popup shows the front message, and drops it when it closes.
    bool GetFrontPending(PendingMessage& message);
    // Removes the front message; true when another one waits.
    bool PopFrontPending();
    // Removes the front message and copies the one after it in one step, so that a message posted
    // meanwhile is neither skipped nor shown twice; false when none waits.
    bool PopFrontAndGetNext(PendingMessage& next);
    void ClearPending();
    // GUI thread, when the screen content is replaced: nothing waits any more and the current
    // popup goes.
    void ReplaceContent();
    size_t GetPendingCount();

    // The message list, newest first.
    void AddEntry(int number, const std::string& text, bool informational);
    bool GetEntry(size_t index, std::string& text, bool& informational);
    void RemoveEntry(size_t index);
    size_t GetEntryCount();
    // False before Init.
    bool OpenMessageBox();

private:
    struct Entry
    {
        std::string text;
        bool informational = false;
    };
    SystemMessageTable::Entry TableEntry(int number);

    // The pending queue and the list are shared by the posting threads and the GUI thread.
    std::recursive_mutex m_Lock;
    std::deque<PendingMessage> m_Pending;
    std::deque<Entry> m_Entries;
    SystemMessageDisplayAbs* m_Display = nullptr;
    PopupSettings m_Settings;
    Services m_Services;
};

// Hands every message to the view.
class SystemMessageToViewRouter final : public SystemMessage::Observer
{
public:
    void Show(int number, const std::string& text, bool informational,
              SystemMessage::Action action) override;
};

// Writes every message to the log on channel "SysMsg": informational ones at level Info, the
// others at level Error.
class SystemMessageToLogger final : public SystemMessage::Observer
{
public:
    void Show(int number, const std::string& text, bool informational,
              SystemMessage::Action action) override;
};
