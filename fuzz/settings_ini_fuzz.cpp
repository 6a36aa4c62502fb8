// Fuzzes the Halyard.ini reader and the application-state reader with arbitrary texts: loading,
// typed reads, list rebuilds and saving must never crash, and a saved state must read back.
#include "FuzzSupport.h"

#include "../tests/runtime/app/FakeProjectHeader.h"

#include <app/AppState.h>
#include <app/HalyardIni.h>

#include <services/TextHelpers.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Fuzz::Check;

class MemoryAppState final : public AppState
{
public:
    explicit MemoryAppState(std::string text) : m_Fetched(std::move(text)) {}

    std::string stored;

protected:
    bool StoreText() override { return WriteIniText(stored); }
    bool FetchText(std::ostream& text) override
    {
        text << m_Fetched;
        return true;
    }

private:
    std::string m_Fetched;
};

const std::string& ApplDirectory()
{
    static const std::string directory = [] {
        // Unknown names show their message box on the console; keep it quiet.
        Check(std::freopen("/dev/null", "w", stdout) != nullptr);
        const std::string pattern = Fuzz::ScratchDirectory("settings-fuzz");
        return pattern + "/";
    }();
    return directory;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Halyard::Test::FakeProjectHeader header;
    header.conversions = size > 0 ? data[0] % 8 : 0;
    header.recipes = size > 1 ? data[1] % 8 : 0;

    MemoryAppState state(text);
    bool reset = false;
    Check(state.Load("proj", header, reset));
    Check(state.GetUInt("Project.Signature", 0) == AppState::Signature);
    const uint16_t index = size > 2 ? data[2] % 10 : 0;
    state.GetListUInt("General.GraphsActiveCharts", index, 0);
    state.GetBool("General.WindowFrameVisible", true);
    uint16_t x = 0;
    uint16_t y = 0;
    state.GetKeyboardPos(index, x, y);
    state.SetListUShort("General.Recipes", index, 7);
    state.SetListBool("General.GraphsRunning", index, true);
    state.SetConversionCount(static_cast<uint16_t>(index + 1));
    state.SetConversion(index, 3);
    Check(state.Save(true));
    std::istringstream saved(state.stored);
    boost::property_tree::ptree tree;
    boost::property_tree::read_ini(saved, tree);
    // A kept state keeps its name as stored; it matches in lower case.
    Check(Tiller::Utility::Text::ToLower(tree.get<std::string>("Project.Name", "")) == "proj");

    // A new file each time: emptying one in place makes some file systems flush it on close.
    std::remove((ApplDirectory() + "Halyard.ini").c_str());
    std::ofstream(ApplDirectory() + "Halyard.ini", std::ios::binary) << text;
    HalyardIni ini;
    ini.SetPath(ApplDirectory());
    ini.CheckKnownKeys();
    ini.GetUInt("Scheduler.Strategy", 2);
    ini.GetInt("Performance.ScreenCacheMaxCount", -1);
    ini.GetListBool("Performance.CreateGraphBufferOnDemand", index, false);
    return 0;
}
