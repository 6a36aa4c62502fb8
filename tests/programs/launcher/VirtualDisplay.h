// A virtual X display for a test that photographs and clicks a program's window: Xvfb on a
// display number it picks itself, the X tools run against it (xdotool, xwd), and the screenshots
// they take read back as pixels.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Halyard::Test {

// An XWD screenshot of 24 or 32 bits per pixel.
class Screenshot
{
public:
    // Empty when the file is not such a screenshot.
    static std::optional<Screenshot> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        if (data.size() < 100)
            return std::nullopt;
        const auto field = [&](size_t i) {
            const uint8_t* p = data.data() + 4 * i;
            return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
        };
        Screenshot shot;
        shot.m_Width = field(4);
        shot.m_Height = field(5);
        shot.m_LittleEndian = field(7) == 0;
        shot.m_Step = field(11) / 8;
        shot.m_Line = field(12);
        const uint64_t start = uint64_t{field(0)} + 12ull * field(19);
        if ((shot.m_Step != 3 && shot.m_Step != 4) || start > data.size() ||
            (data.size() - start) / shot.m_Line < shot.m_Height)
            return std::nullopt;
        shot.m_Pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(start), data.end());
        return shot;
    }

    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    // 0xRRGGBB; 0 outside the picture.
    uint32_t At(uint32_t x, uint32_t y) const
    {
        if (x >= m_Width || y >= m_Height)
            return 0;
        const uint8_t* p = m_Pixels.data() + size_t{y} * m_Line + size_t{x} * m_Step;
        uint32_t value = 0;
        for (uint32_t i = 0; i < m_Step; ++i)
            value |= uint32_t{p[m_LittleEndian ? i : m_Step - 1 - i]} << (8 * i);
        return value & 0xFFFFFF;
    }
    // The pixels of a rectangle, row after row.
    std::vector<uint32_t> Area(uint32_t x, uint32_t y, uint32_t width, uint32_t height) const
    {
        std::vector<uint32_t> area;
        for (uint32_t row = y; row < y + height; ++row)
            for (uint32_t column = x; column < x + width; ++column)
                area.push_back(At(column, row));
        return area;
    }

private:
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Step = 0;
    uint32_t m_Line = 0;
    bool m_LittleEndian = true;
    std::vector<uint8_t> m_Pixels;
};

class VirtualDisplay
{
public:
    static constexpr const char* Xvfb = "/usr/bin/Xvfb";
    static constexpr const char* Xdotool = "/usr/bin/xdotool";
    static constexpr const char* Xwd = "/usr/bin/xwd";

    // Empty when the tools are there; otherwise which one is missing.
    static std::string MissingTool()
    {
        for (const char* tool : {Xvfb, Xdotool, Xwd})
            if (::access(tool, X_OK) != 0)
                return std::string(tool) + " is missing (scripts/install-deps)";
        return {};
    }

    // Starts Xvfb and waits up to 10 s for the display number it chose. Without builtInFonts the
    // server takes the machine's X fonts, where SDL's own message box can show.
    explicit VirtualDisplay(const std::string& logFile, bool builtInFonts = true)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // The child's copy of the write end is its descriptor 3 (dup2 clears close-on-exec).
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Only the server's built-in fonts: a machine that has X font packages (printing's
        // packages bring some) would otherwise give SDL's own message box the fonts it needs, and
        // every display would differ from the bare one the tests are written for.
        std::vector<std::string> arguments{Xvfb, "-displayfd",  "3",         "-screen",
                                           "0",  "1024x768x24", "-nolisten", "tcp"};
        if (builtInFonts) {
            arguments.push_back("-fp");
            arguments.push_back("built-ins");
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_Pid, Xvfb, &actions, nullptr, argv.data(), environ) != 0)
            m_Pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_Pid != 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fds[0], POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty())
            m_Display = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (m_Pid != 0) {
            ::kill(m_Pid, SIGTERM);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N"; empty when Xvfb did not come up.
    const std::string& Name() const { return m_Display; }

    // Runs an X tool on the display; its standard output, or empty when it failed.
    std::optional<std::string> Tool(std::vector<std::string> arguments,
                                    const std::string& outputFile) const
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::string(*entry).rfind("DISPLAY=", 0) != 0)
                environment.emplace_back(*entry);
        environment.push_back("DISPLAY=" + m_Display);
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return std::nullopt;
        std::ifstream in(outputFile);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    pid_t m_Pid = 0;
    std::string m_Display;
};

} // namespace Halyard::Test
