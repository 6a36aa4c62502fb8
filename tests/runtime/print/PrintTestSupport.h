// What the print suites share: the test thread as the GUI thread that runs the print jobs' kit
// commands, a printer service on the fake spooler and host, and poppler's tools on a PDF.
#pragma once

#include <support/FakePrintDestinations.h>
#include <support/FakePrintHost.h>
#include <support/SystemMessageRecorder.h>

#include <print/PrinterService.h>

#include <kit/GUICommand.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Halyard::Test {

// Runs the kit's commands until the condition holds (a minute at most).
template <typename Condition> bool PumpUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (CGUICommandHandler::Instance().Execute() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline Tiller::Print::PrinterInfo Printer(const std::string& name, const std::string& port = "")
{
    Tiller::Print::PrinterInfo info;
    info.printerName = name;
    info.portName = port;
    info.driverName = "Fake";
    return info;
}

// The output of a program with its arguments; empty when it could not run or failed.
inline std::optional<std::string> RunTool(const std::vector<std::string>& arguments)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// "Pages:" of pdfinfo; -1 when the file is no readable PDF.
inline int PdfPages(const std::string& path)
{
    const auto info = RunTool({"pdfinfo", path});
    if (!info)
        return -1;
    const std::size_t at = info->find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info->substr(at + 6));
}

} // namespace Halyard::Test
