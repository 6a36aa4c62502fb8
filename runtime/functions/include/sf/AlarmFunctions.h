// The alarm list, history and screenshot functions: they find the alarm list on the front
// screen or reach the alarm service, build the names of the files they write and hand the work
// on to the list, the service or the screen.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Alarm {
class ServiceAbs;
}

namespace Tag {
class Value;
}

namespace SF {

class FrontScreenAbs;

// 0 to 5, 10, 12 to 16, 20 and 137: one operation of the alarm list on the front screen; nothing
// happens without one. Always true.
struct AlarmListFunction
{
    FrontScreenAbs* screens = nullptr;
    // The runtime's autoscroll state, which 13 toggles from a button.
    const Tag::Value* autoScroll = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
using AlarmPrevLine = AlarmListFunction;
using AlarmNextLine = AlarmListFunction;
using AlarmPrevPage = AlarmListFunction;
using AlarmNextPage = AlarmListFunction;
using AlarmFirst = AlarmListFunction;
using AlarmLastLine = AlarmListFunction;
using AlarmConfirm = AlarmListFunction;
using AlarmHelp = AlarmListFunction;
using AlarmChangeAutoScroll = AlarmListFunction;
using AlarmSetPriorityOrder = AlarmListFunction;
using AlarmConfirmAct = AlarmListFunction;
using AlarmExtend = AlarmListFunction;
using AlarmShowHistory = AlarmListFunction;

// 11 confirms every alarm at once; 21 (only with an alarm list on the front screen), 22 and 24
// clear histories in the kit's command phase, behind the busy screen. Always true.
struct AlarmServiceFunction
{
    Alarm::ServiceAbs* alarms = nullptr;
    FrontScreenAbs* screens = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
using AlarmConfirmAll = AlarmServiceFunction;
using AlarmClearHistory = AlarmServiceFunction;
using AlarmClearAllHistory = AlarmServiceFunction;
using AlarmClearSysHistory = AlarmServiceFunction;

// 206, 207, 210, 211 and 214 to 217: the alarm history into a text file, written in the kit's
// command phase. The name is parameter 1's text, or for 210, 211, 215 and 217 the text of the
// string tag whose id is parameter 1's number. False when the name is unusable (its message is
// posted) or there is no alarm service.
struct SaveHistoryInFile
{
    Alarm::ServiceAbs* alarms = nullptr;
    std::string exportDirectory;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// What the screenshot checks before it captures; the machine's own unless a test gives others.
struct ScreenshotResources
{
    // True when that many bytes are free where the path lies; posts its own message otherwise.
    std::function<bool(const std::string& path, std::uint64_t bytes)> checkFreeSpace;
    std::function<std::uint64_t()> availableMemory;

    static ScreenshotResources Machine();
};

// 255 and 212: the front screen as a bitmap file, 255 under a name of the current date and time,
// 212 under the text of the string tag whose id is parameter 1's number. False without a front
// screen, for an unusable name, without room on the disk or in memory, or when the capture fails.
struct SaveAsBMP
{
    FrontScreenAbs* screens = nullptr;
    std::string exportDirectory;
    ScreenshotResources resources = ScreenshotResources::Machine();

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
