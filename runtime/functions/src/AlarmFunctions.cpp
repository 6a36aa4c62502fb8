/*
 * Steps and switches the alarm list of the front screen, confirms and clears alarms through the
 * alarm service, and writes alarm histories and screenshots to files. Clearing and saving a
 * history is posted as a callback dialog with the busy screen, so those functions return before
 * the work is done. File names, whether given as text, read from a tag or built from the time,
 * pass through ConfineExportName before they are used, and a refused name is posted as an invalid
 * path.
 */
#include <sf/AlarmFunctions.h>

#include <sf/ExportNames.h>
#include <sf/FrontScreen.h>

#include <alarms/ServiceAbs.h>
#include <alarms/WindowAbs.h>
#include <controls/GuiCommands.h>
#include <services/DateTime.h>
#include <services/DiskSpace.h>
#include <services/LocalDateTime.h>
#include <services/MemoryStatus.h>
#include <services/SystemMessages.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <cstdio>
#include <memory>

namespace SF {

namespace {

constexpr std::uint8_t DisplayKind = 4;
// Bytes that must remain available beyond the memory estimated for a screenshot.
constexpr std::uint64_t MemoryReserve = 524'288;
constexpr std::int64_t DayMs = 86'400'000;

// The callback runs after the caller has returned, so it may capture only what still lives then,
// not references to the caller's parameters.
void PostBehindBusyScreen(std::function<void()> callback)
{
    Controls::PostCallbackDialog(
        std::make_shared<Controls::CallbackCommand>(std::move(callback), Controls::BusyScreen),
        Controls::BusyScreen);
}

// Read from the PLC first, so that the name is the one the PLC holds now.
std::string TagText(Tag::Value& tag)
{
    Tag::PlcAccess::Instance().ReadValue(&tag);
    return Tag::ValueFormatter(Tag::Value::OwnedPtr::Borrow(&tag), DisplayKind).GetText();
}

Tiller::Utility::DateTime Yesterday()
{
    Tiller::Utility::DateTime value;
    // Takes off 24 * 60 * 60 * 1000 ms, a fixed span and not a calendar step.
    Tiller::Utility::DateTime::FromFileTimeMs(Tiller::Utility::Clock::GetSystemTimeMs() - DayMs,
                                              true, value);
    return value;
}

std::string DateDigits(const Tiller::Utility::DateTime& date)
{
    // Eight digits and the terminator fit for a four-digit year, and snprintf cuts off anything
    // longer. 5 March 2024 gives "20240305".
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04u%02u%02u", unsigned{date.GetYear()},
                  unsigned{date.GetMonth()}, unsigned{date.GetDay()});
    return digits;
}

// These ids take the file name from the tag in the first parameter; the other history ids use the
// parameter's own text.
bool FromTag(std::uint16_t id)
{
    return id == 210 || id == 211 || id == 215 || id == 217;
}

} // namespace

// Returns true even without an alarm list on the screen or for an unknown id, so neither counts as
// a failure.
bool AlarmListFunction::operator()(std::uint16_t id, const Param& first, const Param&,
                                   std::uint16_t value, Caller, SpecialFunctions::Completion&) const
{
    Alarm::WindowAbs* list = screens != nullptr ? screens->FindAlarmList() : nullptr;
    if (list == nullptr) {
        return true;
    }
    // ScreenValue asks for the opposite of the current state; other values set it directly, with
    // zero meaning off.
    const bool toggle = value == SpecialFunctions::ScreenValue;
    switch (id) {
    case 0:
        list->PrevLine();
        break;
    case 1:
        list->NextLine();
        break;
    case 2:
        list->PrevPage();
        break;
    case 3:
        list->NextPage();
        break;
    case 4:
        list->FirstLine();
        break;
    case 5:
        list->LastLine();
        break;
    case 10:
        list->Confirm();
        break;
    case 12:
        list->Help();
        break;
    case 13: {
        // Without the tag the current state counts as off, so a toggle switches scrolling on.
        const bool current = autoScroll != nullptr && autoScroll->AsBool();
        list->SetAutoScroll(toggle ? !current : value != 0);
        break;
    }
    // Nonzero values other than ScreenValue are reduced to 1, so they cannot be mistaken for the
    // list's own toggle value.
    case 14:
        // The list toggles on 0xFF.
        list->SetPriorityOrder(toggle ? 0xFF : (value != 0 ? 1 : 0));
        break;
    case 15:
        list->ConfirmAct(true);
        break;
    case 16:
        list->Extend(static_cast<std::uint16_t>(first.number & 0xFFFFu));
        break;
    case 20:
    case 137: {
        // Both ids share this branch, but each toggles against its own mode: 137 the system mode,
        // 20 the history mode.
        const bool system = id == 137;
        const bool current = system ? list->GetSystemMode() : list->GetHistoryMode();
        list->ShowHistory(system, toggle ? !current : value != 0);
        break;
    }
    default:
        break;
    }
    return true;
}

bool AlarmServiceFunction::operator()(std::uint16_t id, const Param&, const Param&, std::uint16_t,
                                      Caller, SpecialFunctions::Completion&) const
{
    if (alarms == nullptr) {
        return true;
    }
    // The lambdas below capture this local pointer instead of the function object, which need not
    // live until they run. The service itself must.
    Alarm::ServiceAbs* service = alarms;
    switch (id) {
    case 11:
        service->ConfirmAll(false);
        break;
    case 21:
        // Checked before posting too, so that no busy screen appears when there is no list to
        // clear.
        if (screens != nullptr && screens->FindAlarmList() != nullptr) {
            // Looked up again when it runs: the screen may have changed in between.
            FrontScreenAbs* front = screens;
            PostBehindBusyScreen([front] {
                if (Alarm::WindowAbs* list = front->FindAlarmList()) {
                    list->ClearHistory();
                }
            });
        }
        break;
    case 22:
        PostBehindBusyScreen([service] { service->ClearAllHistory(); });
        break;
    case 24:
        PostBehindBusyScreen([service] { service->ClearSystemHistory(); });
        break;
    default:
        break;
    }
    return true;
}

// The id picks the variant: 211 takes the name from a tag and saves the system history with tabs
// and start 0, while 217 also uses a tag but saves the other history with semicolons, starting 24
// hours back. True means that the save was posted, not that the file is written.
bool SaveHistoryInFile::operator()(std::uint16_t id, const Param& first, const Param&,
                                   std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    std::string name = first.text;
    if (FromTag(id)) {
        Tag::Value* tag = first.GetTag();
        if (tag == nullptr || !tag->IsString()) {
            SystemMessage::PostFileWriteError("<Invalid file name or path>");
            return false;
        }
        name = TagText(*tag);
    }
    // Taken once, so that the date given to the name and the start time come from the same moment
    // even around midnight.
    const Tiller::Utility::DateTime yesterday = Yesterday();
    name = HistoryExportName(id, std::move(name), DateDigits(yesterday));
    const std::optional<ExportName> confined = ConfineExportName(name, exportDirectory);
    if (!confined) {
        SystemMessage::PostInvalidPath(name);
        return false;
    }
    if (alarms == nullptr) {
        return false;
    }
    const bool system = id == 207 || id == 211;
    const char separator = id >= 214 ? ';' : '\t';
    const std::uint32_t start = id >= 216 ? yesterday.ToTimestamp() : 0;
    Controls::PostCallbackDialog(
        std::make_shared<Controls::SaveHistoryCommand>(alarms, system, confined->relative,
                                                       Controls::BusyScreen, separator, start),
        Controls::BusyScreen);
    return true;
}

// The real disk and memory probes. SaveAsBMP refuses to run if either is left empty: a missing
// disk probe fails directly, a missing memory probe counts as 0 bytes available.
ScreenshotResources ScreenshotResources::Machine()
{
    return {Tiller::Utility::FileSystem::CheckFreeSpace, Memory::GetAvailable};
}

bool SaveAsBMP::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t,
                           Caller, SpecialFunctions::Completion&) const
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The size is needed for the space estimates below, so a screen that cannot give one ends the
    // call before a name is built.
    if (screens == nullptr || !screens->GetFrontScreenSize(width, height)) {
        return false;
    }
    std::string name;
    if (id == 255) {
        name = "Screenshot_" + Tiller::Utility::DateTime::FormatNow("dd.MM.yyyy", "HH.mm.ss", "_") +
               ".bmp";
    } else {
        Tag::Value* tag = first.GetTag();
        // A missing tag and an empty text end in the same error.
        const std::string text = tag != nullptr ? TagText(*tag) : std::string();
        if (text.empty()) {
            SystemMessage::PostError("Cannot store BMP, because filename is empty");
            return false;
        }
        name = ScreenshotName(text);
    }
    const std::optional<ExportName> confined = ConfineExportName(name, exportDirectory);
    if (!confined) {
        SystemMessage::PostInvalidPath(name);
        return false;
    }
    // Widened to 64 bits before multiplying, so that large screens cannot overflow. 1920 x 1080
    // needs 16,588,800 bytes on disk, and below half of that plus the reserve, 8,818,688 bytes, in
    // memory.
    const std::uint64_t needed = std::uint64_t{width} * height * 8;
    if (!resources.checkFreeSpace || !resources.checkFreeSpace(confined->path, needed)) {
        return false;
    }
    const std::uint64_t available = resources.availableMemory ? resources.availableMemory() : 0;
    if (available < needed / 2 + MemoryReserve) {
        SystemMessage::PostError("Cannot create snapshot: Not enough memory available");
        return false;
    }
    return screens->SaveScreenshot(confined->path);
}

} // namespace SF
