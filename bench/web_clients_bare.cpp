// web_clients_bare LIBRARY...: a bare process of ours for web_clients's memory reference. It has
// the runtime's library, as the program has, and loads every further shared object named, then
// says "READY" and waits for a signal without running anything.
#include <halyardcore/Run.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // Used, so that the linker keeps the runtime's library as the program keeps it.
    volatile auto run = &Run;
    (void)run;
    int missing = 0;
    for (int i = 1; i < argc; ++i) {
        if (dlopen(argv[i], RTLD_NOW | RTLD_GLOBAL) == nullptr) {
            ++missing;
        }
    }
    std::printf("READY %d not loaded\n", missing);
    std::fflush(stdout);
    pause();
    return 0;
}
