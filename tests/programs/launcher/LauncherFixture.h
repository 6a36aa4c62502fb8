// The halyard program run as a user runs it: a private registry, data folder and lock folder, a
// project written by prjgen, a log whose last start-up line tells that the main loop is next.
#pragma once

#include "ProgramRun.h"
#include "ProjectFixture.h"

#include <ProjectWriter.h>
#include <SampleScreens.h>

#include <support/ProgramEnvironment.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Test {

// No communication: the runtime starts without a PLC.
inline const char* const NoPlcDescription = R"({
  "header": {"DataDirectoryTextId": "5", "DisplayWidth": "320", "DisplayHeight": "240"},
  "projectName": "Plant.prj",
  "tags": [{"type": "uint16"}]
})";

class LauncherFixture : public ::testing::Test
{
protected:
    // description: the project that WriteProject writes.
    explicit LauncherFixture(std::string description = NoPlcDescription)
        : m_Description(std::move(description))
    {
        Halyard::Test::WriteProgramEnvironment(m_Dir);
    }

    std::string Registry() const { return m_Dir.File("registry.ini"); }
    std::string ProjectDir() const { return m_Dir.File("project") + "/"; }

    // A project of prjgen with one language file; the header fields given override the
    // description's.
    void WriteProject(const std::map<std::string, std::uint32_t>& header = {},
                      const std::vector<PrjTools::ScreenFileRecord>& screenFiles = {})
    {
        WriteProjectFrom(m_Description.c_str(), header, screenFiles);
    }
    // The same from a description of the test's own; project text 5 is the data directory.
    void WriteProjectFrom(const char* json, const std::map<std::string, std::uint32_t>& header,
                          const std::vector<PrjTools::ScreenFileRecord>& screenFiles,
                          const std::map<std::uint32_t, std::string>& texts = {})
    {
        PrjTools::Description description = ParseOrFail(json);
        description.texts["project"] = {{5, "C:\\data"}};
        for (const auto& [id, text] : texts) {
            description.texts["project"].push_back({id, text});
        }
        description.screenFiles = screenFiles;
        for (const auto& [name, value] : header) {
            description.header[name] = value;
        }
        std::string error;
        ASSERT_TRUE(PrjTools::WriteProject(description, m_Dir.File("project"), error)) << error;
        // The communication set-up reads its file even when the project names no communication.
        std::ofstream(ProjectDir() + "appl/Comm.ini");
        std::filesystem::create_directories(ProjectDir() + "appl/lang");
        std::ofstream(ProjectDir() + "appl/lang/texts_00.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n"
               "<fileversion major=\"2\" minor=\"0\"/>\n<systemkeyboard path=\"en_US\"/>\n"
               "<standard>\n<s id=\"1\"><![CDATA[text]]></s>\n</standard>\n</language>\n";
    }
    std::string ProjectFile() const { return ProjectDir() + "appl/Local@Local.gfx"; }
    std::string ScreenDir() const { return ProjectDir() + "appl/mgf/Local/"; }

    // A screen of a rectangle and a text, written by the screen-file tool; with a time-out (in
    // minutes) it changes to the time-out screen after that time without input.
    void WriteScreen(const std::string& name, std::uint16_t timeoutMinutes = 0,
                     std::uint16_t timeoutScreen = 0xFFFF)
    {
        MgfTools::ScreenDescription screen = MgfTools::ManyItemsScreen(3, 0);
        screen.items.erase(screen.items.begin()); // the line
        screen.head.name = "Start";
        screen.head.firstTimeout = timeoutMinutes;
        screen.head.timeoutScreen = timeoutScreen;
        std::filesystem::create_directories(ScreenDir());
        std::string error;
        ASSERT_TRUE(MgfTools::WriteScreenFile(screen, ScreenDir() + name, error)) << error;
    }
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // How often part stands in text (a log's lines).
    static std::size_t Occurrences(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    // Runs the project with a log whose last start-up line tells that the main loop is next.
    ProgramRun StartProject(const std::string& log, const std::string& program = "",
                            const std::vector<std::string>& environment = {})
    {
        return Start({"-project", ProjectDir(), "-debug", "Info", "-dbglogpath", log}, program,
                     environment);
    }
    static bool WaitForStart(const std::string& log)
    {
        return WaitForStartWithin(log, std::chrono::seconds(60));
    }
    static bool WaitForStartWithin(const std::string& log, std::chrono::seconds time)
    {
        const auto deadline = std::chrono::steady_clock::now() + time;
        do {
            std::ifstream in(log);
            const std::string text{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
            if (text.find("Start-up finished") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    // environment: "NAME=value" entries added to the program's environment.
    ProgramRun Start(const std::vector<std::string>& arguments, const std::string& program = "",
                     const std::vector<std::string>& environment = {})
    {
        return ProgramRun(program.empty() ? HalyardProgram : program, arguments, Registry(),
                          m_Dir.File("run"), m_Dir.File("output-" + std::to_string(++m_Runs)),
                          environment);
    }

    std::string m_Description;
    TempDir m_Dir;
    int m_Runs = 0;
};

} // namespace Halyard::Test
