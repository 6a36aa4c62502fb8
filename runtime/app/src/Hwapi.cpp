/*
 * Provides result code names, backlight control through the Linux sysfs files and a register of
 * threads. The backlight calls look up the device anew each time and scale between a percentage
 * and the device's own maximum. The thread register is one set shared by the process and guarded
 * by one mutex. Apart from the name lookups, the public functions report their outcome as a result
 * code.
 */
#include <app/Hwapi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace Hwapi {

namespace {

// The position in this array is the numeric result code, so the order must match the enumeration
// and the last name must stand at LastResultCode.
const char* const ResultNames[] = {
    "HWAPI_Success",
    "HWAPI_Failure",
    "HWAPI_NotSupported",
    "HWAPI_InvalidArgument",
    "HWAPI_SystemCallFailed",
    "HWAPI_InsufficientBuffer",
    "HWAPI_WStringConversionError",
    "HWAPI_AStringConversionError",
    "HWAPI_CanDeviceNotCompatible",
    "HWAPI_AllocationFailure",
    "HWAPI_COMNotCompatible",
    "HWAPI_COMNotPresent",
    "HWAPI_SWDTNotCompatible",
    "HWAPI_ProfibusNotCompatible",
    "HWAPI_Incompatible",
    "HWAPI_DeviceNotPresent",
    "HWAPI_InvalidEmulationDrive",
    "HWAPI_Timeout",
    "HWAPI_Locked",
    "HWAPI_OutOfMemory",
    "HWAPI_IsEmpty",
    "HWAPI_UnknownResultCode",
    "HWAPI_DeviceNotAvailable",
    "HWAPI_TupleNotFound",
    "HWAPI_LastResultCode",
};

// Gives the first device by name, or an empty string when there is none. The environment variable
// replaces the system folder only when it is not empty. A folder that cannot be opened yields no
// entries through the error code instead of throwing.
std::string BacklightDevice()
{
    const char* fromEnvironment = std::getenv("HALYARD_BACKLIGHT_DIR");
    const std::filesystem::path root =
        fromEnvironment && *fromEnvironment ? fromEnvironment : "/sys/class/backlight";
    std::error_code error;
    std::vector<std::string> devices;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        devices.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the same device win each time.
    std::sort(devices.begin(), devices.end());
    return devices.empty() ? std::string() : devices.front();
}

bool ReadNumber(const std::string& path, long& value)
{
    std::ifstream in(path);
    return static_cast<bool>(in >> value);
}

std::mutex& ThreadMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Access only while holding ThreadMutex.
std::set<std::thread::id>& Threads()
{
    static std::set<std::thread::id> threads;
    return threads;
}

} // namespace

std::u16string ResultCodeName(uint32_t code)
{
    const std::string text = ResultCodeText(code);
    // Widening character by character is enough because the names are plain ASCII.
    return std::u16string(text.begin(), text.end());
}

std::string ResultCodeText(uint32_t code)
{
    // Codes above LastResultCode get the last name instead of reading past the array.
    return ResultNames[std::min<uint32_t>(code, LastResultCode)];
}

uint32_t SetBacklight(uint8_t percent)
{
    if (percent > 100) {
        return InvalidArgument;
    }
    const std::string device = BacklightDevice();
    if (device.empty()) {
        return NotSupportedResult;
    }
    long maximum = 0;
    if (!ReadNumber(device + "/max_brightness", maximum) || maximum <= 0) {
        return SystemCallFailed;
    }
    // Zero is treated as 1 percent. With a maximum of 255, 0 writes 2 and 50 writes 127, as the
    // division truncates.
    const long level = std::max<long>(percent, 1) * maximum / 100;
    std::ofstream out(device + "/brightness");
    out << level;
    // Without the flush a refused write could stay unnoticed in the buffer when the stream is
    // tested below.
    out.flush();
    return out ? Success : SystemCallFailed;
}

// Adds one after a truncating division: level 127 of 255 gives 49 and reads as 50, level 0 reads
// as 1, and full brightness is clamped from 101 to 100.
uint32_t GetBacklight(uint8_t* percent)
{
    if (!percent) {
        return InvalidArgument;
    }
    const std::string device = BacklightDevice();
    if (device.empty()) {
        return NotSupportedResult;
    }
    long maximum = 0;
    long level = 0;
    if (!ReadNumber(device + "/max_brightness", maximum) || maximum <= 0 ||
        !ReadNumber(device + "/brightness", level)) {
        return SystemCallFailed;
    }
    *percent = static_cast<uint8_t>(std::clamp<long>(level * 100 / maximum + 1, 0, 100));
    return Success;
}

uint32_t NotSupported()
{
    return NotSupportedResult;
}

// Registering a thread twice keeps one entry, so one UnregisterThread removes it. An exception,
// such as a failed allocation, becomes Failure.
uint32_t RegisterThread()
{
    try {
        std::lock_guard<std::mutex> lock(ThreadMutex());
        Threads().insert(std::this_thread::get_id());
        return Success;
    } catch (...) {
        return Failure;
    }
}

// Also succeeds for a thread that was not registered.
uint32_t UnregisterThread()
{
    std::lock_guard<std::mutex> lock(ThreadMutex());
    Threads().erase(std::this_thread::get_id());
    return Success;
}

} // namespace Hwapi
