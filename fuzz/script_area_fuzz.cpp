// Runs the script service's Init on arbitrary project files (the first 648 bytes are the
// header) and then every script it found: a damaged area fails with its message, never with a
// huge allocation or a read outside the file.
#include <support/FakeScriptHost.h>

#include <project/ProjectHeader.h>
#include <scripts/ScriptBudget.h>
#include <scripts/Scripts.h>
#include <services/SystemMessageHub.h>
#include <services/TextFile.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < Project::ProjectHeader::Size) {
        return 0;
    }
    Scripting::ScriptBudget::SetLimits({20'000, 1'000});
    const std::string path = "/tmp/script_area_fuzz." + std::to_string(getpid()) + ".gfx";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    } else {
        return 0;
    }
    Project::ProjectHeader header;
    std::memcpy(header.Data(), data, Project::ProjectHeader::Size);
    Halyard::Test::FakeScriptHost host;
    host.AddTag<std::int32_t>(1, 0);
    {
        Scripting::Scripts service(host, path);
        Tiller::Utility::TextFile file;
        if (file.Open(path, Tiller::Utility::TextFile::ModeRead,
                      Tiller::Utility::TextFile::NoMark) &&
            service.Init(file, header)) {
            service.RunCyclicScripts();
            for (std::uint16_t n = 0; n < 4; ++n) {
                service.Execute(n, false, nullptr);
                service.Execute(n, true, nullptr);
                service.ExecuteWithParameters(n, false, nullptr);
            }
        }
    }
    std::remove(path.c_str());
    SystemMessage::DestroyHub();
    return 0;
}
