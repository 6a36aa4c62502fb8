// A private print system for peer tests: an IPP printer (ippeveprinter) that keeps the documents
// it receives, on a free loopback port, and a CUPS scheduler of its own with its configuration,
// spool and socket in a temporary folder, which queues to that printer. ippeveprinter wants a
// message bus for its service announcements, which are off: a private bus stands in. Every
// process is ended by its pid when the object goes, the scheduler's jobs with it. The printer
// takes one job at a time and answers "server-error-busy" to a new one meanwhile.
#pragma once

#include <support/ChildProcesses.h>
#include <support/ClosedPort.h>
#include <support/TempDir.h>
#include <support/WaitFor.h>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace Halyard::Test {

// Points this process's print calls at a scheduler's socket (empty: back to the default). The
// spooler library keeps the server it read from CUPS_SERVER per thread, so a suite that starts a
// scheduler after another suite's has gone would otherwise still ask the old socket.
inline void UseServer(const std::string& socket)
{
    if (socket.empty())
        unsetenv("CUPS_SERVER");
    else
        setenv("CUPS_SERVER", socket.c_str(), 1);
    cupsSetServer(nullptr);
}

class CupsPeer
{
public:
    // A printer that prints each job for that many seconds; below 0 it takes as long as
    // ippeveprinter makes up (several seconds).
    explicit CupsPeer(double printSeconds = -1) : m_PrintSeconds(printSeconds)
    {
        namespace fs = std::filesystem;
        // The scheduler runs its filters as the user lp, which must reach the spool.
        fs::permissions(m_Dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
        // So must every folder above it: the test run's own temporary folder is private (0700)
        // and gets the right to pass through, nothing more.
        for (fs::path up = m_Dir.Path().parent_path(); up.has_relative_path();
             up = up.parent_path()) {
            std::error_code ignored;
            fs::permissions(up, fs::perms::others_exec, fs::perm_options::add, ignored);
        }
        for (const char* sub : {"spool", "cache", "state", "log", "printed", "ppd"})
            fs::create_directories(m_Dir.Path() / sub);
        fs::permissions(m_Dir.Path() / "spool", fs::perms::all);
        fs::permissions(m_Dir.Path() / "cache", fs::perms::all);
        fs::permissions(m_Dir.Path() / "state", fs::perms::all);
        // An "everywhere" queue turns a PDF document into the printer's format through the
        // scheduler's filters; without them every job is answered with
        // client-error-document-format-not-supported.
        if (!std::filesystem::exists("/usr/lib/cups/filter/pdftopdf")) {
            m_Problem = "the scheduler's PDF filter /usr/lib/cups/filter/pdftopdf is missing "
                        "(Debian package cups-filters)";
            return;
        }
        if (!StartBus()) {
            m_Problem = "dbus-daemon did not start";
        } else if (!StartPrinter()) {
            m_Problem = "ippeveprinter did not start";
        } else if (!StartScheduler()) {
            m_Problem = "cupsd did not start: " + SchedulerLog();
        } else {
            m_Ready = true;
        }
    }
    ~CupsPeer()
    {
        // A job's backend outlives the scheduler: one that cannot reach its printer goes on
        // trying. The scheduler's children are ended after it.
        std::vector<pid_t> jobs = m_Scheduler > 0 ? ChildPidsOf(m_Scheduler) : std::vector<pid_t>{};
        // So does the printer's print command.
        if (m_Printer > 0) {
            const std::vector<pid_t> printing = ChildPidsOf(m_Printer);
            jobs.insert(jobs.end(), printing.begin(), printing.end());
        }
        for (pid_t* pid : {&m_Scheduler, &m_Printer, &m_Bus})
            End(*pid);
        for (const pid_t job : jobs)
            kill(job, SIGKILL);
    }
    CupsPeer(const CupsPeer&) = delete;
    CupsPeer& operator=(const CupsPeer&) = delete;

    bool IsReady() const { return m_Ready; }
    // Why the print system is not ready; empty when it is.
    const std::string& Problem() const { return m_Problem; }
    // The scheduler's own log (its answers to refused jobs among them), for a test's failure.
    std::string SchedulerLog() const
    {
        std::ifstream in(m_Dir.Path() / "log" / "error_log");
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        return "scheduler log:\n" + (text.size() > 4000 ? text.substr(text.size() - 4000) : text);
    }
    std::string Socket() const { return (m_Dir.Path() / "cups.sock").string(); }
    std::string PrinterUri() const
    {
        return "ipp://127.0.0.1:" + std::to_string(m_PrinterPort) + "/ipp/print";
    }
    std::filesystem::path PrintedFolder() const { return m_Dir.Path() / "printed"; }
    // "CUPS_SERVER=<socket>", for programs that print through the scheduler.
    std::string ServerEnvironment() const { return "CUPS_SERVER=" + Socket(); }

    // Runs a CUPS command (lpadmin, cupsreject, ...) against the scheduler; its exit code.
    int Command(const std::vector<std::string>& arguments, std::string* output = nullptr) const
    {
        const std::string out = (m_Dir.Path() / "command.out").string();
        const pid_t pid = Spawn(arguments, {ServerEnvironment()}, out);
        int status = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return -1;
        if (output != nullptr) {
            std::ifstream in(out);
            *output = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A command that must succeed (cupsaccept, lpadmin, lpstat, ...): on a loaded machine the
    // scheduler now and then fails one, so it is run again for a while. Its last exit code.
    int Retried(const std::vector<std::string>& arguments, std::string* output = nullptr) const
    {
        int code = -1;
        WaitFor([&] { return (code = Command(arguments, output)) == 0; }, std::chrono::seconds(20));
        return code;
    }
    // A queue to the IPP printer, made from what the printer says of itself (asked again while
    // the printer is still starting).
    bool AddQueue(const std::string& name) const
    {
        return WaitFor(
            [&] {
                return Command({"lpadmin", "-p", name, "-E", "-v", PrinterUri(), "-m",
                                "everywhere"}) == 0;
            },
            std::chrono::seconds(30));
    }
    // A queue whose printer takes only a kind of document that nothing can be turned into: the
    // scheduler accepts its jobs and refuses a PDF document once it has arrived.
    bool AddQueueRefusingPdf(const std::string& name) const
    {
        const std::filesystem::path ppd = m_Dir.Path() / "ppd" / (name + ".ppd");
        std::ofstream(ppd)
            << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
            << "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
            << "*PCFileName: \"REFUSE.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Refuser)\"\n"
            << "*ModelName: \"Refuser\"\n*ShortNickName: \"Refuser\"\n*NickName: \"Refuser\"\n"
            << "*PSVersion: \"(3010.000) 0\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
            << "*cupsFilter2: \"application/x-halyard-test application/x-halyard-test 0 -\"\n"
            << "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
            << "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
            << "*DefaultPageRegion: A4\n*DefaultImageableArea: A4\n"
            << "*ImageableArea A4: \"18 36 577 806\"\n*DefaultPaperDimension: A4\n"
            << "*PaperDimension A4: \"595 842\"\n";
        return Retried({"lpadmin", "-p", name, "-E", "-v", PrinterUri(), "-P", ppd.string()}) == 0;
    }
    // The documents the IPP printer has received (not what its print command made of them).
    std::vector<std::filesystem::path> Printed() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(PrintedFolder())) {
            if (entry.path().extension() != ".prn")
                files.push_back(entry.path());
        }
        return files;
    }
    void StopPrinter() { End(m_Printer); }
    // The printer back on its port after StopPrinter.
    bool StartPrinterAgain() { return m_Printer <= 0 && StartPrinter(); }
    // A scheduler that hangs: it accepts connections and answers nothing until it goes on.
    void PauseScheduler() const { kill(m_Scheduler, SIGSTOP); }
    void ResumeScheduler() const { kill(m_Scheduler, SIGCONT); }

private:
    static pid_t Spawn(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extraEnvironment, const std::string& output)
    {
        std::vector<std::string> environment(extraEnvironment);
        for (char** entry = environ; *entry != nullptr; ++entry)
            environment.emplace_back(*entry);
        std::vector<char*> envp, argv;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int spawned =
            posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : -1;
    }
    static void End(pid_t& pid)
    {
        if (pid <= 0)
            return;
        kill(pid, SIGCONT);
        kill(pid, SIGTERM);
        int status = 0;
        if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                     std::chrono::seconds(10))) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }
    static bool Listens(int port)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected =
            fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd);
        return connected;
    }
    bool StartBus()
    {
        const std::string address = (m_Dir.Path() / "bus.address").string();
        m_Bus = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1",
                       "--address=unix:path=" + (m_Dir.Path() / "bus").string()},
                      {}, address);
        return m_Bus > 0 && WaitFor(
                                [&] {
                                    // Its warnings share the file.
                                    std::ifstream in(address);
                                    for (std::string line; std::getline(in, line);) {
                                        if (line.rfind("unix:", 0) == 0)
                                            m_BusAddress = line;
                                    }
                                    return !m_BusAddress.empty();
                                },
                                std::chrono::seconds(20));
    }
    bool StartPrinter()
    {
        if (m_PrinterPort == 0)
            // Started again, it keeps its port: queues and chosen addresses name it.
            if (m_PrinterPort == 0)
                m_PrinterPort = ClosedPort();
        std::vector<std::string> arguments = {"ippeveprinter",
                                              "-r",
                                              "off",
                                              "-k",
                                              "-d",
                                              PrintedFolder().string(),
                                              "-p",
                                              std::to_string(m_PrinterPort),
                                              "-f",
                                              "application/pdf"};
        if (m_PrintSeconds >= 0) {
            // Its print command: the document stays in the spool folder all the same.
            const std::filesystem::path command = m_Dir.Path() / "print.sh";
            std::ofstream(command) << "#!/bin/sh\nexec sleep " << m_PrintSeconds << "\n";
            std::filesystem::permissions(command, std::filesystem::perms::owner_all |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::group_exec |
                                                      std::filesystem::perms::others_read |
                                                      std::filesystem::perms::others_exec);
            arguments.insert(arguments.end(), {"-c", command.string()});
        }
        arguments.emplace_back("Halyard Test Printer");
        m_Printer = Spawn(arguments, {"DBUS_SYSTEM_BUS_ADDRESS=" + m_BusAddress},
                          (m_Dir.Path() / "log" / "printer.out").string());
        return m_Printer > 0 &&
               WaitFor([&] { return Listens(m_PrinterPort); }, std::chrono::seconds(20));
    }
    bool StartScheduler()
    {
        const std::filesystem::path d = m_Dir.Path();
        std::ofstream(d / "cupsd.conf")
            << "Listen " << Socket() << "\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
            << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
            << "  </Limit>\n</Policy>\n";
        // A kind of document of its own, which no filter makes (AddQueueRefusingPdf).
        std::ofstream(d / "halyard.types") << "application/x-halyard-test\n";
        std::ofstream(d / "cups-files.conf")
            << "ServerRoot " << d.string() << "\nRequestRoot " << (d / "spool").string()
            << "\nCacheDir " << (d / "cache").string() << "\nStateDir " << (d / "state").string()
            << "\nTempDir " << (d / "spool").string() << "\nServerBin /usr/lib/cups"
            << "\nDataDir /usr/share/cups\nPrintcap " << (d / "printcap").string()
            << "\nUser lp\nGroup lp\nSystemGroup lpadmin root\nErrorLog "
            << (d / "log" / "error_log").string() << "\nAccessLog "
            << (d / "log" / "access_log").string() << "\nPageLog "
            << (d / "log" / "page_log").string() << "\n";
        m_Scheduler = Spawn({"cupsd", "-f", "-c", (d / "cupsd.conf").string(), "-s",
                             (d / "cups-files.conf").string()},
                            {}, (d / "log" / "cupsd.out").string());
        return m_Scheduler > 0 && WaitFor(
                                      [&] {
                                          return Command({"lpstat", "-r"}) == 0;
                                      },
                                      std::chrono::seconds(20));
    }

    double m_PrintSeconds;
    TempDir m_Dir;
    pid_t m_Bus = -1;
    pid_t m_Printer = -1;
    pid_t m_Scheduler = -1;
    int m_PrinterPort = 0;
    std::string m_BusAddress;
    bool m_Ready = false;
    std::string m_Problem;
};

} // namespace Halyard::Test
