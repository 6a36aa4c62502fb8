// nvmtool: opens, reads, writes and erases non-volatile memory regions below an emulation path.
#include <app/Hwapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: nvmtool DIR open KIND GUID SIZE NAME\n"
                 "       nvmtool DIR read KIND GUID OFFSET LENGTH   (hex to stdout)\n"
                 "       nvmtool DIR write KIND GUID OFFSET HEX|@FILE\n"
                 "       nvmtool DIR erase KIND GUID\n"
                 "KIND: flash, eeprom or nvram\n";
    return 2;
}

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

bool ParseNumber(const std::string& text, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno != 0 || parsed > 0xFFFFFFFFull || text[0] == '-') {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool ParseData(const std::string& text, std::vector<uint8_t>& data)
{
    if (!text.empty() && text[0] == '@') {
        std::ifstream in(text.substr(1), std::ios::binary);
        if (!in) {
            return false;
        }
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    if (text.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        uint32_t value = 0;
        if (!ParseNumber("0x" + text.substr(i, 2), value)) {
            return false;
        }
        data.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

int Report(uint32_t result)
{
    if (result != Hwapi::Success) {
        std::cerr << "nvmtool: " << Hwapi::ResultCodeText(result) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        return Usage();
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string& command = args[1];
    Hwapi::MemoryKind kind{};
    Hwapi::Guid guid;
    if (!ParseKind(args[2], kind) || !Hwapi::Guid::Parse(args[3], guid)) {
        return Usage();
    }
    if (const uint32_t result = Hwapi::NvmSetEmulationPath(args[0]); result != Hwapi::Success) {
        return Report(result);
    }
    Hwapi::NonVolatileMemoryAccess* region = nullptr;
    uint32_t result = Hwapi::Success;
    if (command == "open") {
        uint32_t size = 0;
        if (args.size() != 6 || !ParseNumber(args[4], size)) {
            return Usage();
        }
        result = Hwapi::NvmOpen(&guid, kind, size, std::u16string(args[5].begin(), args[5].end()),
                                &region);
    } else if (command == "read" || command == "write" || command == "erase") {
        result = Hwapi::NvmOpenExisting(&guid, kind, &region);
        if (result == Hwapi::Success && command == "read") {
            uint32_t offset = 0;
            uint32_t length = 0;
            if (args.size() != 6 || !ParseNumber(args[4], offset) ||
                !ParseNumber(args[5], length)) {
                Hwapi::NvmClose(&region);
                return Usage();
            }
            std::vector<uint8_t> data(length);
            result = Hwapi::NvmRead(region, offset, data.data(), length);
            if (result == Hwapi::Success) {
                static const char digits[] = "0123456789abcdef";
                std::string hex;
                for (uint8_t byte : data) {
                    hex += digits[byte >> 4];
                    hex += digits[byte & 0x0F];
                }
                std::cout << hex << "\n";
            }
        } else if (result == Hwapi::Success && command == "write") {
            uint32_t offset = 0;
            std::vector<uint8_t> data;
            if (args.size() != 6 || !ParseNumber(args[4], offset) || !ParseData(args[5], data) ||
                data.size() > 0xFFFFFFFFu) {
                Hwapi::NvmClose(&region);
                return Usage();
            }
            result =
                Hwapi::NvmWrite(region, offset, data.data(), static_cast<uint32_t>(data.size()));
        } else if (result == Hwapi::Success) {
            result = Hwapi::NvmErase(region);
        }
    } else {
        return Usage();
    }
    Hwapi::NvmClose(&region);
    return Report(result);
}
