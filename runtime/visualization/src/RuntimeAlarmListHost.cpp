/*
 * Serves the alarm list control by passing its questions and requests on to the runtime, the
 * control services, the log server and the graphics facade. Targets that come as pointers are
 * fetched again on every call and tested for null, so a missing one turns a write into nothing and
 * a query into a neutral answer. The object holds no alarm state of its own, just the runtime
 * reference and a function that finds the current root.
 */
#include <visualization/RuntimeAlarmListHost.h>

#include <visualization/RootVisualization.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <controls/ControlServices.h>
#include <eventlog/HalyardLogServer.h>
#include <render/GraphicsFacade.h>
#include <services/ProcessServices.h>
#include <services/SystemMessages.h>
#include <tags/AlarmValue.h>
#include <tags/Value.h>

namespace {

// Accepts null so that callers can hand over a runtime lookup unchecked. The flag is stored as an
// 8-bit 1 or 0.
void WriteFlag(Tag::Value* value, bool on)
{
    if (value != nullptr)
        value->Set(static_cast<uint8_t>(on ? 1 : 0));
}

} // namespace

RuntimeAlarmListHost::RuntimeAlarmListHost(Runtime& runtime,
                                           std::function<RootVisualization*()> root)
    : m_Runtime(runtime), m_Root(std::move(root))
{}

std::size_t RuntimeAlarmListHost::GetAlarmCapacity() const
{
    return m_Runtime.GetAlarmServiceSetting();
}

uint32_t RuntimeAlarmListHost::GetAlarmCount() const
{
    return m_Runtime.GetStatusCount(1);
}

bool RuntimeAlarmListHost::GetPriorityOrder() const
{
    // Any nonzero number counts as on, so 2 or -1 reads the same as 1. Without the value the order
    // reads as off.
    const Tag::Value* value = m_Runtime.GetAlarmPriorityValue();
    return value != nullptr && value->AsInt64() != 0;
}

void RuntimeAlarmListHost::StorePriorityOrder(bool on)
{
    // The order is kept in two places, the configuration and the tag value that GetPriorityOrder
    // reads back. Either can be missing without holding up the other write.
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration())
        configuration->SetAlarmPriority(on);
    WriteFlag(m_Runtime.GetAlarmPriorityValue(), on);
}

void RuntimeAlarmListHost::WriteHistoryValues(bool history, bool systemHistory)
{
    WriteFlag(m_Runtime.GetAlarmListStateValue1(), history);
    WriteFlag(m_Runtime.GetAlarmListStateValue2(), systemHistory);
}

void RuntimeAlarmListHost::WriteAutoScrollValue(bool on)
{
    WriteFlag(m_Runtime.GetAlarmListStateValue3(), on);
}

bool RuntimeAlarmListHost::GetCloseAlarmDialogs() const
{
    return m_Runtime.GetCloseAlarmDialogs();
}

// The root visualization keeps no record of the alarm a dialog was opened for yet.
void RuntimeAlarmListHost::CloseAlarmDialog(const Alarm::Alarm&) {}

// The alarm's definition carries its help screen as its help id.
uint16_t RuntimeAlarmListHost::GetHelpScreenId(const Alarm::Alarm& alarm) const
{
    // NoScreen stands for an alarm without a definition; a definition's help id is passed on as it
    // is, with no test that such a screen exists.
    const Tag::AlarmValue* definition = alarm.GetDefinition();
    return definition != nullptr ? definition->GetHelpId() : Controls::NoScreen;
}

void RuntimeAlarmListHost::OpenAlarmHelp(uint16_t screen, const Alarm::Alarm& alarm)
{
    // The visualization is the one set in the global control services, which RuntimeRoot installs
    // and takes back; with none set the request is dropped.
    if (Controls::VisualizationAbs* visualization = Controls::GetServices().visualization)
        visualization->OpenAlarmHelp(screen, alarm);
}

// Both open the screen as a dialog with the record as its data.
void RuntimeAlarmListHost::OpenAlarmScreen(uint16_t screen, const Alarm::Alarm& alarm)
{
    OpenAlarmHelp(screen, alarm);
}

void RuntimeAlarmListHost::Beep(unsigned frequencyHz, unsigned durationMs)
{
    Tiller::Utility::Sound::Beep(frequencyHz, durationMs);
}

void RuntimeAlarmListHost::LogClearHistoryInMask()
{
    if (HalyardLogServer* log = HalyardLogServer::Instance())
        log->LogClearHistoryInMask();
}

std::string RuntimeAlarmListHost::GetSystemMessageText(uint32_t number) const
{
    return SystemMessage::GetText(static_cast<int>(number));
}

std::string RuntimeAlarmListHost::GetProjectText(uint32_t id) const
{
    return m_Runtime.GetText(id);
}

void RuntimeAlarmListHost::MeasureText(int32_t font, const std::string& text, float& width,
                                       float& height) const
{
    // Cleared first because the facade may not be installed: the caller then gets 0 by 0 instead
    // of uninitialised numbers.
    width = height = 0;
    if (Rnd::GraphicsFacade::IsInstalled())
        Rnd::GraphicsFacade::Fnt().GetTextExtent(text, width, height,
                                                 static_cast<FontResource_t>(font));
}

PreviousScreenStack* RuntimeAlarmListHost::GetScreenHistory() const
{
    // Calling an empty std::function throws, hence the test before the call. The stack belongs to
    // the root, so the pointer must not be kept longer than the root lives.
    RootVisualization* root = m_Root ? m_Root() : nullptr;
    return root != nullptr ? &root->GetPreviousScreenStack() : nullptr;
}
