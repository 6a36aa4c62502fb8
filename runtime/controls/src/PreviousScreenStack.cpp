#include <controls/PreviousScreenStack.h>

#include <logger/Logger.h>
#include <services/LogSetup.h>

void PreviousScreenStack::Entry::Reset()
{
    screenId = Empty;
    stateRecords.clear();
    readCursor = 0;
}

PreviousScreenStack::PreviousScreenStack() : m_Entries(Size) {}

void PreviousScreenStack::Push(uint16_t screenId)
{
    Entry& entry = m_Entries[m_Top];
    entry.Reset();
    entry.screenId = screenId;
    m_Top = static_cast<uint16_t>((m_Top + 1) % Size);
    returning = false;
    recording = true;
}

void PreviousScreenStack::Pop()
{
    m_Top = Before(m_Top, 1);
    m_Entries[m_Top].Reset();
}

PreviousScreenStack::Entry& PreviousScreenStack::GetPrevious()
{
    const uint16_t index = Before(m_Top, 2);
    HALYARD_LOG(kc::Logger::Log::Debug, "PreviousScreenStack")
        << "Previous Screen index: " << index << '\n';
    return m_Entries[index];
}
