/*
 * Turns the library name of a connection into the path of an existing file in one of the driver
 * folders. The name is first reduced to a bare file name, then tried in each folder in order, and
 * the first hit wins. An empty string stands for failure at each stage.
 */
#include "DriverPath.h"

#include <platform/Process.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kc::detail {

namespace {

bool EndsWithDll(const std::string& name)
{
    // Without this test, size() - 4 would wrap around for a shorter name and substr would throw.
    if (name.size() < 4) {
        return false;
    }
    const std::string ending = name.substr(name.size() - 4);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return ending[0] == '.' && lower(ending[1]) == 'd' && lower(ending[2]) == 'l' &&
           lower(ending[3]) == 'l';
}

} // namespace

std::vector<std::string> DriverDirectories()
{
    if (const char* configured = std::getenv("HALYARD_DRIVER_DIR");
        configured != nullptr && *configured != '\0') {
        return {configured};
    }
    const std::string program = Platform::CurrentExecutablePath();
    if (program.empty()) {
        return {};
    }
    // For /opt/app/bin/tool the folders are /opt/app/bin and /opt/app/lib/halyard, plus
    // /opt/app/lib when /opt/app/CMakeCache.txt exists.
    const std::filesystem::path folder = std::filesystem::path(program).parent_path();
    const std::filesystem::path above = folder.parent_path();
    std::vector<std::string> folders = {folder.string(), (above / "lib" / "halyard").string()};
    std::error_code error;
    if (std::filesystem::is_regular_file(above / "CMakeCache.txt", error)) {
        folders.push_back((above / "lib").string());
    }
    return folders;
}

std::string DriverFileName(const std::string& name)
{
    // The length 3 is needed to get the NUL into the set; without it the literal would end there.
    if (name.empty() || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        name.find("..") != std::string::npos) {
        return {};
    }
    // "Motor.DLL" becomes "Motor.so"; "Motor.so" stays as it is.
    std::string file = EndsWithDll(name) ? name.substr(0, name.size() - 4) + ".so" : name;
    // A lone dot passes the tests above but names the folder itself.
    return file == "." ? std::string() : file;
}

std::string DriverLibraryPath(const std::string& name)
{
    const std::string file = DriverFileName(name);
    if (file.empty()) {
        return {};
    }
    for (const std::string& directory : DriverDirectories()) {
        const std::string path = directory.empty() || directory.back() == '/'
                                     ? directory + file
                                     : directory + "/" + file;
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            return path;
        }
    }
    return {};
}

} // namespace kc::detail
