// The tray icon on a session bus of our own: without a tray there is no icon; with a watcher the
// item registers, and its menu and activation give the commands.
#include <platform/gui/TrayIcon.h>

#include <support/CiCheck.h>

#include <systemd/sd-bus.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private session bus daemon for the length of a test.
class SessionBus
{
public:
    // Starts the daemon with its output in a pipe, reads the address it prints and puts that into
    // the environment. Connections opened later in this process find the bus there, so this object
    // must come first in a test.
    SessionBus()
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char buffer[512] = {};
        ssize_t got = 0;
        // One read may bring part of the line, so reading goes on to the newline. Waiting for the
        // end of the stream would hang, because the daemon keeps running. If it cannot be started,
        // the child exits, the read gives 0 and the address stays empty.
        for (ssize_t n; got < static_cast<ssize_t>(sizeof buffer - 1) &&
                        (n = ::read(out[0], buffer + got, sizeof buffer - 1 - got)) > 0;) {
            got += n;
            if (std::string(buffer).find('\n') != std::string::npos)
                break;
        }
        ::close(out[0]);
        m_Address = std::string(buffer);
        if (!m_Address.empty() && m_Address.back() == '\n')
            m_Address.pop_back();
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // An unset variable and an empty one are stored alike; the destructor unsets it in both
        // cases.
        m_Previous = old ? old : "";
        setenv("DBUS_SESSION_BUS_ADDRESS", m_Address.c_str(), 1);
    }
    ~SessionBus()
    {
        if (m_Previous.empty())
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            setenv("DBUS_SESSION_BUS_ADDRESS", m_Previous.c_str(), 1);
        // The id is -1 when the pipe or the fork failed, and kill with -1 would signal every
        // process we are allowed to reach.
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGTERM);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }
    bool Ok() const { return m_Address.find("unix:") == 0; }

private:
    pid_t m_Pid = -1;
    std::string m_Address;
    std::string m_Previous;
};

// The notification area's watcher: records the items that register.
class Watcher
{
public:
    Watcher()
    {
        // Connects to the address in the environment, so a SessionBus must exist already.
        if (sd_bus_open_user(&m_Bus) < 0)
            return;
        sd_bus_add_object_vtable(m_Bus, nullptr, "/StatusNotifierWatcher",
                                 "org.kde.StatusNotifierWatcher", Table, this);
        // The name is requested after the object is added, so whoever sees the name also finds the
        // object.
        m_Ok = sd_bus_request_name(m_Bus, "org.kde.StatusNotifierWatcher", 0) >= 0;
        // Started last, because a bus connection must not be used by two threads at once; from
        // here on the thread alone uses it until the destructor has joined it.
        m_Thread = std::thread([this] {
            while (!m_Stop) {
                while (sd_bus_process(m_Bus, nullptr) > 0) {
                }
                // The wait is in microseconds, so a stop request is noticed after about 20 ms at
                // the latest when the bus is quiet.
                sd_bus_wait(m_Bus, 20000);
            }
        });
    }
    ~Watcher()
    {
        // Stop, join, then close: the thread uses the connection until it ends.
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        sd_bus_flush_close_unref(m_Bus);
    }
    bool Ok() const { return m_Ok; }
    std::string Registered() const
    {
        // The name is written on the watcher's thread and read on the test's, so a copy is made
        // under the lock.
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Registered;
    }

private:
    static int Register(sd_bus_message* call, void* self, sd_bus_error*)
    {
        const char* name = nullptr;
        sd_bus_message_read(call, "s", &name);
        auto* watcher = static_cast<Watcher*>(self);
        std::lock_guard<std::mutex> guard(watcher->m_Lock);
        // The text belongs to the message, so it is copied before the message goes away.
        watcher->m_Registered = name ? name : "";
        return sd_bus_reply_method_return(call, "");
    }
    static const sd_bus_vtable Table[];

    sd_bus* m_Bus = nullptr;
    bool m_Ok = false;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
    mutable std::mutex m_Lock;
    std::string m_Registered;
};

// The method takes one string and returns nothing, which the empty reply in Register has to match.
const sd_bus_vtable Watcher::Table[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", Register, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

Platform::Gui::TrayIconOptions Options(std::vector<uint32_t>& chosen)
{
    Platform::Gui::TrayIconOptions options;
    options.tip = "Corvin Web Daemon";
    options.menu = {{40009, "&Communication"}, {40001, "&About"}, {40002, "E&xit"}};
    // Keeps a reference to chosen, so the vector must outlive the icon; the tests declare it
    // first.
    options.onCommand = [&chosen](uint32_t command) { chosen.push_back(command); };
    return options;
}

// Calls a method of the item from another connection while the item is processed here.
void CallWhileProcessing(Platform::Gui::TrayIconAbs& icon, const std::string& service,
                         const char* path, const char* interface, const char* method,
                         const std::function<int(sd_bus_message*)>& append)
{
    std::atomic<bool> done{false};
    // The call blocks until the item answers, and the item answers while Process() runs. Doing
    // both on one thread would wait until the timeout.
    std::thread caller([&] {
        sd_bus* bus = nullptr;
        sd_bus_open_user(&bus);
        sd_bus_message* call = nullptr;
        sd_bus_message_new_method_call(bus, &call, service.c_str(), path, interface, method);
        append(call);
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        // Gives up after 5 seconds. The reply is not checked; a call that failed shows up as a
        // command missing from chosen.
        sd_bus_call(bus, call, 5000000, &error, &reply);
        sd_bus_message_unref(reply);
        sd_bus_message_unref(call);
        sd_bus_error_free(&error);
        sd_bus_flush_close_unref(bus);
        done = true;
    });
    while (!done) {
        icon.Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    caller.join();
}

} // namespace

TEST(TrayIcon, WithoutATrayThereIsNoIcon)
{
    SessionBus bus;
    if (!bus.Ok()) {
        HALYARD_MISSING_PEER("dbus-daemon is not installed (scripts/install-deps)");
    }
    std::vector<uint32_t> chosen;
    std::string reason;
    // The bus runs but no Watcher was made, so nobody owns the watcher's name.
    EXPECT_EQ(nullptr, Platform::Gui::CreateTrayIcon(Options(chosen), reason));
    EXPECT_EQ("nothing on the session bus shows tray items", reason);
}

TEST(TrayIcon, RegistersWithTheWatcherAndTurnsClicksIntoCommands)
{
    SessionBus bus;
    if (!bus.Ok()) {
        HALYARD_MISSING_PEER("dbus-daemon is not installed (scripts/install-deps)");
    }
    // Declared after the bus, so its connection closes before the daemon is stopped.
    Watcher watcher;
    ASSERT_TRUE(watcher.Ok());
    std::vector<uint32_t> chosen;
    std::string reason;
    auto icon = Platform::Gui::CreateTrayIcon(Options(chosen), reason);
    ASSERT_NE(nullptr, icon) << reason;
    // Read straight after creation, so the item must have registered by the time CreateTrayIcon
    // returns.
    const std::string service = watcher.Registered();
    ASSERT_EQ(0u, service.find("org.kde.StatusNotifierItem-")) << service;

    CallWhileProcessing(*icon, service, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                        "Activate",
                        [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 5, 5); });
    CallWhileProcessing(*icon, service, "/MenuBar", "com.canonical.dbusmenu", "Event",
                        [](sd_bus_message* m) {
                            // The id counts menu entries from 1, so 3 is the last one, command
                            // 40002. The variant takes its type "i" and value 0 as two arguments,
                            // followed by the timestamp.
                            return sd_bus_message_append(m, "isvu", 3, "clicked", "i", 0, 0u);
                        });
    // An id that names no item does nothing.
    CallWhileProcessing(*icon, service, "/MenuBar", "com.canonical.dbusmenu", "Event",
                        [](sd_bus_message* m) {
                            return sd_bus_message_append(m, "isvu", 9, "clicked", "i", 0, 0u);
                        });
    // Activation gives the first menu entry's command, 40009, and the id 9 adds nothing.
    EXPECT_EQ((std::vector<uint32_t>{40009, 40002}), chosen);
}
