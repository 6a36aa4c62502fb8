#include <platform/SerialPorts.h>

#include <platform/Settings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Platform {
namespace {

struct DeviceRange
{
    const char* prefix;
    unsigned firstCom;
    unsigned count;
};

constexpr DeviceRange Ranges[] = {
    {"ttyS", 1, 100},
    {"ttyUSB", 101, 50},
    {"ttyACM", 151, 104},
};

std::string BaseName(const std::string& device)
{
    const size_t slash = device.rfind('/');
    return slash == std::string::npos ? device : device.substr(slash + 1);
}

bool ParseIndex(const std::string& text, unsigned& index)
{
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0'))
        return false;
    index = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        index = index * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

Settings LoadSettings()
{
    Settings settings;
    settings.Load(Settings::DefaultPath());
    return settings;
}

std::string FixedDevice(unsigned number)
{
    for (const DeviceRange& range : Ranges)
        if (number >= range.firstCom && number < range.firstCom + range.count)
            return std::string("/dev/") + range.prefix + std::to_string(number - range.firstCom);
    return {};
}

// A legacy UART slot that the kernel lists without hardware behind it reports type 0.
bool IsEmptyUartSlot(const std::filesystem::path& entry)
{
    std::ifstream type(entry / "type");
    int value = -1;
    return type >> value && value == 0;
}

} // namespace

std::string SerialDeviceOfComNumber(unsigned number)
{
    if (number < 1 || number > 254)
        return {};
    const Settings settings = LoadSettings();
    std::string path;
    if (settings.GetString("Serial", "COM" + std::to_string(number), path) && !path.empty())
        return path;
    return FixedDevice(number);
}

unsigned ComNumberOfSerialDevice(const std::string& device)
{
    const std::string path = device.find('/') == std::string::npos ? "/dev/" + device : device;
    const Settings settings = LoadSettings();
    for (unsigned number = 1; number <= 254; ++number) {
        std::string mapped;
        if (settings.GetString("Serial", "COM" + std::to_string(number), mapped) && mapped == path)
            return number;
    }
    const std::string name = BaseName(path);
    for (const DeviceRange& range : Ranges) {
        const std::string prefix = range.prefix;
        unsigned index = 0;
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            ParseIndex(name.substr(prefix.size()), index) && index < range.count) {
            const unsigned number = range.firstCom + index;
            // A number that [Serial] gives to another device is not this device's.
            std::string mapped;
            if (settings.GetString("Serial", "COM" + std::to_string(number), mapped) &&
                !mapped.empty() && mapped != path)
                return 0;
            return number;
        }
    }
    return 0;
}

bool ListSerialPorts(std::vector<SerialPortInfo>& ports, const std::string& ttyClassDir,
                     const std::string& byIdDir)
{
    ports.clear();
    std::error_code error;
    std::filesystem::directory_iterator it(ttyClassDir, error);
    if (error)
        return false;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        const std::filesystem::path entry = it->path();
        // Virtual terminals and pseudo terminals have no device behind them.
        if (!std::filesystem::exists(entry / "device", error) || IsEmptyUartSlot(entry))
            continue;
        SerialPortInfo port;
        port.device = "/dev/" + entry.filename().string();
        port.com = ComNumberOfSerialDevice(port.device);
        if (port.com != 0)
            ports.push_back(port);
    }
    for (std::filesystem::directory_iterator link(byIdDir, error);
         !error && link != std::filesystem::directory_iterator(); link.increment(error)) {
        const std::filesystem::path target = std::filesystem::read_symlink(link->path(), error);
        if (error) {
            error.clear();
            continue;
        }
        const std::string name = target.filename().string();
        for (SerialPortInfo& port : ports)
            if (BaseName(port.device) == name && port.byId.empty())
                port.byId = link->path().filename().string();
    }
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortInfo& a, const SerialPortInfo& b) { return a.com < b.com; });
    return true;
}

} // namespace Platform
