// nvmtool: opens, reads, writes and erases non-volatile memory regions below an emulation path.
#include <app/Hwapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns 2, so that a script can tell a wrong call from a failed operation, which returns 1.
int Usage()
{
    std::cerr << "usage: nvmtool DIR open KIND GUID SIZE NAME\n"
                 "       nvmtool DIR read KIND GUID OFFSET LENGTH   (hex to stdout)\n"
                 "       nvmtool DIR write KIND GUID OFFSET HEX|@FILE\n"
                 "       nvmtool DIR erase KIND GUID\n"
                 "KIND: flash, eeprom or nvram\n";
    return 2;
}

// Matches the exact lower-case words; on false, kind is left as it was.
bool ParseKind(const std::string& text, Hwapi::MemoryKind& kind)
{
    if (text == "flash") {
        kind = Hwapi::MemoryKind::Flash;
    } else if (text == "eeprom") {
        kind = Hwapi::MemoryKind::Eeprom;
    } else if (text == "nvram") {
        kind = Hwapi::MemoryKind::Nvram;
    } else {
        return false;
    }
    return true;
}

// Accepts decimal, 0x hexadecimal and, with a leading 0, octal numbers up to 32 bits: "010" is 8.
// On false the value is left unchanged.
bool ParseNumber(const std::string& text, uint32_t& value)
{
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise look like a bad number.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // The empty text needs its own test, since strtoull would return 0 with end at the terminator.
    // A leading minus is refused because strtoull accepts it and wraps the value around.
    if (text.empty() || *end != '\0' || errno != 0 || parsed > 0xFFFFFFFFull || text[0] == '-') {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

// Reads the bytes of a data file; false with a message for a file that is missing, not a plain
// file, unreadable or larger than a region can be.
bool ReadDataFile(const std::string& path, std::vector<uint8_t>& data)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info
    {
    };
    const char* problem = nullptr;
    // The type and size are taken from the opened descriptor, so they belong to the very file that
    // is read below, even if the path is replaced meanwhile.
    if (fd < 0 || fstat(fd, &info) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > 0xFFFFFFFFu) {
        // The limit also keeps the later cast of the data size to uint32_t in Run exact.
        problem = "is larger than any region";
    } else {
        data.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        // read may deliver less than asked for, so the loop goes on until the size found by fstat
        // is reached. An end of file before that is an error, as the rest of the buffer would be
        // zeros that the file does not hold.
        while (done < data.size()) {
            const ssize_t n = read(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                problem = n < 0 ? std::strerror(errno) : "became shorter while read";
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    if (fd >= 0) {
        close(fd);
    }
    if (problem) {
        std::cerr << "nvmtool: cannot read data file '" << path << "': " << problem << "\n";
        return false;
    }
    return true;
}

// Takes two digits per byte: "0a1F" gives 10 and 31. An empty text is accepted and gives no bytes.
bool ParseHex(const std::string& text, std::vector<uint8_t>& data)
{
    if (text.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        uint32_t value = 0;
        // With the prefix in place ParseNumber rejects a pair with a non-hex character: for "0xg1"
        // parsing stops at the x, which is not the end of the text.
        if (!ParseNumber("0x" + text.substr(i, 2), value)) {
            return false;
        }
        data.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// Turns a result code into the exit code, with the message on stderr so that stdout carries
// nothing but data.
int Report(uint32_t result)
{
    if (result != Hwapi::Success) {
        std::cerr << "nvmtool: " << Hwapi::ResultCodeText(result) << "\n";
        return 1;
    }
    return 0;
}

// Expects DIR, command, KIND and GUID in args[0] to args[3]; main guarantees these four. Further
// arguments are counted per command before they are used.
int Run(const std::vector<std::string>& args)
{
    const std::string& command = args[1];
    Hwapi::MemoryKind kind{};
    Hwapi::Guid guid;
    if (!ParseKind(args[2], kind) || !Hwapi::Guid::Parse(args[3], guid)) {
        return Usage();
    }
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    std::vector<uint8_t> data;
    // Arguments first, so that bad input touches no region.
    if (command == "open") {
        if (args.size() != 6 || !ParseNumber(args[4], size)) {
            return Usage();
        }
    } else if (command == "read") {
        if (args.size() != 6 || !ParseNumber(args[4], offset) || !ParseNumber(args[5], length)) {
            return Usage();
        }
    } else if (command == "write") {
        if (args.size() != 6 || !ParseNumber(args[4], offset)) {
            return Usage();
        }
        if (!args[5].empty() && args[5][0] == '@') {
            if (!ReadDataFile(args[5].substr(1), data)) {
                // ReadDataFile has already printed the reason, so this is a failure and not a
                // usage error.
                return 1;
            }
        } else if (!ParseHex(args[5], data)) {
            return Usage();
        }
    } else if (command != "erase" || args.size() != 4) {
        // Catches an unknown command as well as erase with extra arguments. Past this point the
        // command is one of the four.
        return Usage();
    }
    // Has to come before the region is opened, since DIR decides where the regions are kept.
    if (const uint32_t result = Hwapi::NvmSetEmulationPath(args[0]); result != Hwapi::Success) {
        return Report(result);
    }
    Hwapi::NonVolatileMemoryAccess* region = nullptr;
    uint32_t result = Hwapi::Success;
    if (command == "open") {
        result = Hwapi::NvmOpen(&guid, kind, size, std::u16string(args[5].begin(), args[5].end()),
                                &region);
    } else {
        result = Hwapi::NvmOpenExisting(&guid, kind, &region);
    }
    if (result == Hwapi::Success && command == "read") {
        // Starts at 0, so without a reported size a non-empty read is refused. The sum below is
        // formed in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and pass.
        uint32_t regionSize = 0;
        Hwapi::NvmGetSize(region, &regionSize);
        // The range is checked before a buffer is made for it.
        if (static_cast<uint64_t>(offset) + length > regionSize) {
            std::cerr << "nvmtool: " << offset << "+" << length << " is beyond the region's "
                      << regionSize << " bytes\n";
            // This early return bypasses the common close at the end, so the region is closed
            // here.
            Hwapi::NvmClose(&region);
            return 1;
        }
        data.resize(length);
        result = Hwapi::NvmRead(region, offset, data.data(), length);
        if (result == Hwapi::Success) {
            static const char digits[] = "0123456789abcdef";
            std::string hex;
            hex.reserve(2 * data.size() + 1);
            // High nibble first: 0xA5 is printed as "a5", which the write command accepts again as
            // input.
            for (uint8_t byte : data) {
                hex += digits[byte >> 4];
                hex += digits[byte & 0x0F];
            }
            std::cout << hex << "\n";
        }
    } else if (result == Hwapi::Success && command == "write") {
        result = Hwapi::NvmWrite(region, offset, data.data(), static_cast<uint32_t>(data.size()));
    } else if (result == Hwapi::Success && command == "erase") {
        result = Hwapi::NvmErase(region);
    }
    Hwapi::NvmClose(&region);
    // The result of the open or of the operation decides the exit code; closing does not change
    // it.
    return Report(result);
}

} // namespace

int main(int argc, char** argv)
{
    // The program name plus the four arguments that erase, the shortest command, needs.
    if (argc < 5) {
        return Usage();
    }
    // An exception, such as a failed allocation for a large read, ends in a message and exit code
    // 1 instead of an abort.
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "nvmtool: " << error.what() << "\n";
        return 1;
    }
}
