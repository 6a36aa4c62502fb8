#include "DriverPath.h"

#include <platform/Process.h>

#include <cstdlib>
#include <filesystem>

namespace kc::detail {

namespace {

bool EndsWithDll(const std::string& name)
{
    if (name.size() < 4) {
        return false;
    }
    const std::string ending = name.substr(name.size() - 4);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return ending[0] == '.' && lower(ending[1]) == 'd' && lower(ending[2]) == 'l' &&
           lower(ending[3]) == 'l';
}

} // namespace

std::string DriverDirectory()
{
    if (const char* configured = std::getenv("HALYARD_DRIVER_DIR");
        configured != nullptr && *configured != '\0') {
        return configured;
    }
    const std::string program = Platform::CurrentExecutablePath();
    if (program.empty()) {
        return {};
    }
    return std::filesystem::path(program).parent_path().string();
}

std::string DriverLibraryPath(const std::string& name)
{
    if (name.empty() || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        name.find("..") != std::string::npos) {
        return {};
    }
    const std::string directory = DriverDirectory();
    if (directory.empty()) {
        return {};
    }
    std::string file = EndsWithDll(name) ? name.substr(0, name.size() - 4) + ".so" : name;
    if (file == ".") {
        return {};
    }
    return directory.back() == '/' ? directory + file : directory + "/" + file;
}

} // namespace kc::detail
