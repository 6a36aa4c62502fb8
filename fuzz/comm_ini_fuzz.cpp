// Fuzzes the Comm.ini reader and what the creators build from it: any text ends in the
// library's exceptions or in bags, never in a crash or another exception.
#include <linkpatchbay/GfxPlcAddressSymbolic.h>
#include <linkpatchbay/NumericTagAddress.h>
#include <linkpatchbay/VuzeZavoved.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One file per process, removed at exit.
struct InputFile
{
    InputFile()
        : Path((std::filesystem::temp_directory_path() /
                ("comm_ini_fuzz." + std::to_string(getpid()) + ".ini"))
                   .string())
    {}
    ~InputFile() { std::filesystem::remove(Path); }

    std::string Path;
};

const std::string& InputPath()
{
    static const InputFile file;
    return file.Path;
}

void Build(const KCJ::VuzeZavoved& builder, uint32_t index)
{
    const uint32_t typeId = builder.GetCommTypeID(index);
    // A TCP Modbus host that is not a dotted address goes to the system resolver.
    if (typeId == 0x100301 || typeId == 0x100304) {
        return;
    }
    const auto creator = builder.GetCreator(index);
    creator->SetSerialInterfaceOverride(static_cast<uint8_t>(index));
    creator->SetStoragePath("/tmp");
    creator->CreateConnectionProperties(builder.GetParameters(index));
    if (creator->IsNumericAddressing()) {
        KCJ::NumericTagAddress address;
        address.Word2 = 0xFFFF;
        address.Word3 = static_cast<uint16_t>(index * 37);
        address.AreaName = builder.GetParameters(index).String2;
        creator->CreateNumericTagAddress(address);
    } else {
        const std::string& name = builder.GetParameters(index).String1;
        creator->CreateSymbolicTagAddress(KCJ::GfxPlcAddressSymbolic(name, 3));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream file(InputPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        KCJ::VuzeZavoved builder(InputPath());
        for (uint32_t index = 0;; ++index) {
            try {
                Build(builder, index);
            } catch (const KCJ::ConfigFile::ConfigFileIndexInvalid&) {
                break;
            } catch (const KCJ::Exception&) {
            }
        }
    } catch (const KCJ::Exception&) {
    }
    return 0;
}
