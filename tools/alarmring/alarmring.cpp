// alarmring: prints the alarm history ring below an emulation path: the block table, the write
// position and each entry from the oldest on with what it reads as, and which blocks were set
// aside as damaged. A missing or damaged block is left out; the others are read. Creates
// nothing.
#include <alarms/AlarmExceptions.h>
#include <alarms/FlashHistory.h>
#include <alarms/HalyardFlash.h>

#include <app/Hwapi.h>
#include <services/PathMapper.h>

#include <iostream>
#include <memory>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: alarmring DIR   (DIR holds Flash/ and Nvram/ of the regions)\n";
        return 2;
    }
    struct stat info
    {
    };
    if (stat(argv[1], &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::cerr << "alarmring: '" << argv[1] << "' is not a directory\n";
        return 1;
    }
    if (const uint32_t result = Hwapi::NvmSetEmulationPath(argv[1]); result != Hwapi::Success) {
        std::cerr << "alarmring: " << Hwapi::ResultCodeText(result) << "\n";
        return 1;
    }
    try {
        Alarm::FlashHistory ring(std::make_shared<HalyardFlash>(), nullptr, 0, false);
        // Without the project every alarm id counts; records are shown from the entries alone.
        ring.SetDefinitionCount(0x10000);
        ring.Describe(std::cout);
        for (std::size_t block = 0; block < 4; ++block) {
            // The runtime renames a block it cannot read and starts it anew.
            const std::string aside = Tiller::Utility::PathMapper::Instance()->Resolve(
                std::string(argv[1]) + "/Flash/" + Alarm::FlashHistory::RegionId(block).ToString() +
                ".dat.damaged");
            if (stat(aside.c_str(), &info) == 0) {
                std::cout << "block " << block << " was set aside as damaged: " << aside << "\n";
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "alarmring: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
