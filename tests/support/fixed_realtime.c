/* Preloaded into a program by tests that photograph it: the wall clock the program reads stands
 * where the test puts it, so that the times it shows and stamps are the same at every run. The
 * file HALYARD_TEST_REALTIME names holds one 64-bit word, mapped shared: the nanoseconds since
 * 1970 that CLOCK_REALTIME answers, 0 for the real clock. The test moves the clock in steps by
 * writing the word while the program runs; the monotonic clock, and with it every period and
 * time-out of the program, runs on as it is. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

typedef int (*ClockGettime)(clockid_t, struct timespec*);

static _Atomic(int64_t)* g_Word;
static ClockGettime g_Real;

/* Before the constructor has run (the dynamic loader and the sanitizer runtime read the clock
 * early) the real clock answers. */
__attribute__((constructor)) static void MapWord(void)
{
    void* found = dlsym(RTLD_NEXT, "clock_gettime");
    /* The form POSIX gives for taking a function from dlsym in ISO C. */
    memcpy(&g_Real, &found, sizeof g_Real);
    const char* path = getenv("HALYARD_TEST_REALTIME");
    const int file = path != NULL ? open(path, O_RDWR | O_CLOEXEC) : -1;
    if (file < 0) {
        return;
    }
    void* shared = mmap(NULL, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    if (shared != MAP_FAILED) {
        g_Word = shared;
    }
}

static int64_t FixedNs(void)
{
    return g_Word != NULL ? atomic_load(g_Word) : 0;
}

__attribute__((visibility("default"))) int clock_gettime(clockid_t id, struct timespec* ts)
{
    const int64_t fixed = FixedNs();
    if (fixed != 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE)) {
        ts->tv_sec = (time_t)(fixed / 1000000000);
        ts->tv_nsec = (long)(fixed % 1000000000);
        return 0;
    }
    if (g_Real == NULL) {
        void* found = dlsym(RTLD_NEXT, "clock_gettime");
        memcpy(&g_Real, &found, sizeof g_Real);
    }
    return g_Real(id, ts);
}

__attribute__((visibility("default"))) int gettimeofday(struct timeval* tv, void* zone)
{
    (void)zone;
    struct timespec ts;
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) {
        return -1;
    }
    tv->tv_sec = ts.tv_sec;
    tv->tv_usec = ts.tv_nsec / 1000;
    return 0;
}

__attribute__((visibility("default"))) time_t time(time_t* out)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    if (out != NULL) {
        *out = ts.tv_sec;
    }
    return ts.tv_sec;
}
