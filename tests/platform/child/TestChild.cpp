// A program the process tests start: it reports what it received, waits or holds a lock.
//   args OUT ARG...            writes each ARG to OUT, each followed by a NUL byte
//   env OUT                    writes its environment to OUT the same way
//   cwd OUT                    writes its working directory to OUT
//   fds OUT                    writes the numbers of its open descriptors to OUT
//   exit CODE                  ends with the exit code
//   wait                       sleeps until signalled (a minute at most)
//   hold-lock NAME READY GO    takes the named mutex, creates READY, releases once GO exists
#include <platform/NamedMutex.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The file appears under its name only when it is complete: a test that waits for it (the child
// may be started by another program) never reads half of it.
bool WriteWhole(const char* path, const std::string& content)
{
    const std::string part = std::string(path) + ".part";
    {
        std::ofstream out(part, std::ios::binary);
        out << content;
        if (!out.flush()) {
            return false;
        }
    }
    return std::rename(part.c_str(), path) == 0;
}

bool WriteEntries(const char* path, char** begin, char** end)
{
    std::string content;
    for (char** entry = begin; entry != end && *entry != nullptr; ++entry) {
        content += *entry;
        content += '\0';
    }
    return WriteWhole(path, content);
}

bool Exists(const char* path)
{
    return access(path, F_OK) == 0;
}

// Listed before OUT is opened, so only what the child was given shows.
bool WriteDescriptors(const char* path)
{
    std::vector<std::string> numbers;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return false;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != std::to_string(dirfd(dir))) {
            numbers.push_back(name);
        }
    }
    closedir(dir);
    std::ofstream out(path, std::ios::binary);
    for (const std::string& number : numbers) {
        out << number << '\0';
    }
    return static_cast<bool>(out);
}

int HoldLock(const char* name, const char* ready, const char* go)
{
    Platform::NamedMutex mutex;
    if (mutex.Open(name) != 0 || !mutex.Lock(Platform::NamedMutex::Infinite)) {
        return 3;
    }
    std::ofstream(ready).put('1');
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!Exists(go) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    mutex.Unlock();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "args" && argc > 2) {
        return WriteEntries(argv[2], argv + 3, argv + argc) ? 0 : 2;
    }
    if (mode == "env" && argc > 2) {
        char** end = environ;
        while (*end != nullptr) {
            ++end;
        }
        return WriteEntries(argv[2], environ, end) ? 0 : 2;
    }
    if (mode == "cwd" && argc > 2) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) {
            return 2;
        }
        return WriteWhole(argv[2], cwd) ? 0 : 2;
    }
    if (mode == "fds" && argc > 2) {
        return WriteDescriptors(argv[2]) ? 0 : 2;
    }
    if (mode == "exit" && argc > 2) {
        return std::atoi(argv[2]);
    }
    if (mode == "wait") {
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return 0;
    }
    if (mode == "hold-lock" && argc > 4) {
        return HoldLock(argv[2], argv[3], argv[4]);
    }
    return 1;
}
