/*
 * Takes posted system messages and spreads them to popups, an indicator tag, the history and a log
 * callback, as the table entry for the message number and the configured services direct. Post
 * feeds a bounded queue whose front is the message on show; the popup side steps through it with
 * the PopFront methods. A separate bounded list, filled by AddEntry, backs the message box with
 * the newest entry first. Both containers are guarded by the recursive m_Lock, while the single
 * instance has its own lock. Display, table and callbacks are optional, and a missing one just
 * skips its step.
 */
#include "services/SystemMessageView.h"

#include "services/LogSetup.h"
#include "services/MessageBox.h"

namespace {

std::mutex g_InstanceLock;
std::unique_ptr<SystemMessageView> g_Instance;

uint32_t Le32(const unsigned char* b)
{
    // Lowest byte first: 01 02 00 00 gives 513. The top byte is cast before the shift because a
    // value of 0x80 or more would not fit a signed int.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

} // namespace

// Loads a 4-byte header, whose first two bytes are the display time, and count records of 8 bytes,
// of which the first five are used. Three records thus need 4 + 3 * 8 = 28 bytes. The members
// change only after the complete read, so a failure keeps the previous table. A count of 0
// succeeds and changes nothing.
bool SystemMessageTable::Read(std::istream& stream, uint32_t offset, uint16_t count)
{
    if (count == 0)
        return true;
    std::vector<unsigned char> bytes(4 + size_t{count} * 8);
    // An end-of-file or failure state left by an earlier read would make the seek or the read
    // fail.
    stream.clear();
    stream.seekg(offset);
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!stream || stream.gcount() != static_cast<std::streamsize>(bytes.size()))
        return false;
    m_DisplayTime = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    m_Entries.assign(count, Entry{});
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* record = bytes.data() + 4 + i * 8;
        m_Entries[i].tagId = static_cast<int32_t>(Le32(record));
        m_Entries[i].flags = record[4];
    }
    return true;
}

SystemMessageTable::Entry SystemMessageTable::Get(uint32_t number) const
{
    // Numbers beyond the table are normal and yield a default entry.
    return number < m_Entries.size() ? m_Entries[number] : Entry{};
}

void SystemMessageTable::Set(uint32_t number, Entry entry)
{
    // Grows the table up to the number; skipped positions get default entries.
    if (number >= m_Entries.size())
        m_Entries.resize(size_t{number} + 1);
    m_Entries[number] = entry;
}

// Creates the view on first use. The reference is valid only until Destroy, and a later call
// builds a new view without the earlier settings.
SystemMessageView& SystemMessageView::Instance()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    if (!g_Instance)
        g_Instance = std::make_unique<SystemMessageView>();
    return *g_Instance;
}

void SystemMessageView::Destroy()
{
    // Declared before the guard, so it is destroyed after the guard has released the lock. The
    // view's destructor therefore runs with g_InstanceLock free.
    std::unique_ptr<SystemMessageView> old;
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    old = std::move(g_Instance);
}

void SystemMessageView::SetServices(Services services)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Services = std::move(services);
}

void SystemMessageView::Init(SystemMessageDisplayAbs* display, int fontId, uint16_t size,
                             uint8_t flags)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Display = display;
    m_Settings.fontId = fontId;
    m_Settings.size = size;
    // The two low bits are independent: flags 3 turns both options on, flags 1 only optionB.
    m_Settings.optionA = (flags & 0x02) != 0;
    m_Settings.optionB = (flags & 0x01) != 0;
}

SystemMessageTable::Entry SystemMessageView::TableEntry(int number)
{
    const SystemMessageTable* table = m_Services.table ? m_Services.table() : nullptr;
    // The sign is tested before the cast, so a negative number gets a default entry instead of a
    // huge index.
    return table && number >= 0 ? table->Get(static_cast<uint32_t>(number))
                                : SystemMessageTable::Entry{};
}

void SystemMessageView::Post(int number, const std::string& text, bool informational,
                             SystemMessage::Action action)
{
    // An abort goes straight to the message box and skips the queue, tag, history and log below.
    if (action == SystemMessage::Action::Abort) {
        SystemMessage::ShowMessageBox("Fatal Error", text, 33);
        return;
    }
    const auto messageNumber = static_cast<uint16_t>(number);
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        if (action == SystemMessage::Action::Continue) {
            // Tested before the push: only a message that meets an empty queue starts a popup,
            // later ones wait behind it. It is queued as well, so the front stays the message on
            // show.
            if (m_Pending.empty() && m_Display)
                m_Display->StartNormalPopup(messageNumber, text, informational);
            // A full queue drops the message for the popup only; tag, history and log still get
            // it.
            if (m_Pending.size() < MaxPending)
                m_Pending.push_back({messageNumber, text, informational, action});
        } else {
            // Any other action overrides what is waiting: the queue is emptied, and a shutdown
            // popup already present is kept instead of being replaced.
            if (m_Display)
                m_Display->AdvancePopup();
            m_Pending.clear();
            if (m_Display && !m_Display->HasShutdownPopup())
                m_Display->StartShutdownPopup(messageNumber, text);
        }
    }
    SetIndicatorState(number);
    RecordHistoryEvent(number);
    if (m_Services.logEvent)
        m_Services.logEvent(number, text, informational, action);
}

void SystemMessageView::SetIndicatorState(int number)
{
    const SystemMessageTable::Entry entry = TableEntry(number);
    // A tag id of -1, stored as four FF bytes in the table, means that the message has no tag.
    if (entry.tagId != -1 && m_Services.setTag)
        m_Services.setTag(static_cast<uint32_t>(entry.tagId),
                          (entry.flags & SystemMessageTable::Entry::TagValueOne) ? 1 : 0);
}

void SystemMessageView::RecordHistoryEvent(int number)
{
    const SystemMessageTable::Entry entry = TableEntry(number);
    if ((entry.flags & SystemMessageTable::Entry::WriteHistory) && m_Services.recordHistory)
        m_Services.recordHistory(static_cast<uint16_t>(number),
                                 (entry.flags & SystemMessageTable::Entry::HistoryKind0) ? 0 : 1);
}

bool SystemMessageView::GetFrontPending(PendingMessage& message)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (m_Pending.empty())
        return false;
    message = m_Pending.front();
    return true;
}

// Removes the message on show and tells whether another one waits.
bool SystemMessageView::PopFrontPending()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!m_Pending.empty())
        m_Pending.pop_front();
    return !m_Pending.empty();
}

bool SystemMessageView::PopFrontAndGetNext(PendingMessage& next)
{
    // Removal and look-up share one lock, so no other thread can change the queue between them.
    // With A and B queued, A goes, B is copied out and B stays as the new front. On false, next is
    // untouched.
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!m_Pending.empty())
        m_Pending.pop_front();
    if (m_Pending.empty())
        return false;
    next = m_Pending.front();
    return true;
}

uint32_t SystemMessageView::GetDisplayTimeMs()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    const SystemMessageTable* table = m_Services.table ? m_Services.table() : nullptr;
    // In 32 bits: the 16-bit seconds of the table times 1000 do not fit in 16.
    return table ? uint32_t{table->GetDisplayTime()} * 1000u : 0u;
}

void SystemMessageView::ClearPending()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // Emptied before the display advances, so a display that asks for the next message during that
    // call finds none.
    m_Pending.clear();
    if (m_Display)
        m_Display->AdvancePopup();
}

void SystemMessageView::ReplaceContent()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Pending.clear();
    if (m_Display)
        m_Display->ReplaceContent();
}

size_t SystemMessageView::GetPendingCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Pending.size();
}

// Stores the message only if its table entry has the ListEntry flag, and mirrors the change in an
// open message box.
void SystemMessageView::AddEntry(int number, const std::string& text, bool informational)
{
    if (!(TableEntry(number).flags & SystemMessageTable::Entry::ListEntry))
        return;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    const bool box = m_Display && m_Display->HasMessageBox();
    while (m_Entries.size() >= MaxEntries) {
        m_Entries.pop_back();
        // After pop_back the new size equals the index of the removed entry: going from 10 entries
        // to 9 removes row 9.
        if (box)
            m_Display->RemoveMessageBoxRow(m_Entries.size());
    }
    m_Entries.push_front({text, informational});
    if (box)
        m_Display->AddMessageBoxRow(text, informational);
}

bool SystemMessageView::GetEntry(size_t index, std::string& text, bool& informational)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (index >= m_Entries.size())
        return false;
    text = m_Entries[index].text;
    informational = m_Entries[index].informational;
    return true;
}

void SystemMessageView::RemoveEntry(size_t index)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // An index past the end is ignored.
    if (index < m_Entries.size())
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(index));
}

size_t SystemMessageView::GetEntryCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Entries.size();
}

bool SystemMessageView::OpenMessageBox()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Display && m_Display->OpenMessageBox();
}

void SystemMessageToViewRouter::Show(int number, const std::string& text, bool informational,
                                     SystemMessage::Action action)
{
    SystemMessageView::Instance().Post(number, text, informational, action);
}

// The severity follows the informational flag alone; number and action are not logged.
void SystemMessageToLogger::Show(int, const std::string& text, bool informational,
                                 SystemMessage::Action)
{
    if (informational)
        HALYARD_LOG(kc::Logger::Log::Info, "SysMsg") << text << std::endl;
    else
        HALYARD_LOG(kc::Logger::Log::Error, "SysMsg") << text << std::endl;
}
