/* Preloaded into halyard by screen_cpu_bench: counts the frames the program presents. Each
 * SDL_GL_SwapWindow adds one to a counter in the file HALYARD_BENCH_FRAME_COUNTER names (mapped
 * shared, so that the bench reads it while the program runs) and then presents as SDL would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

static _Atomic unsigned long* Counter(void)
{
    static _Atomic unsigned long* counter;
    static atomic_int tried;
    if (counter == NULL && atomic_exchange(&tried, 1) == 0) {
        const char* path = getenv("HALYARD_BENCH_FRAME_COUNTER");
        const int file = path != NULL ? open(path, O_RDWR | O_CLOEXEC) : -1;
        if (file >= 0) {
            void* shared =
                mmap(NULL, sizeof(unsigned long), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
            close(file);
            if (shared != MAP_FAILED) {
                counter = shared;
            }
        }
    }
    return counter;
}

/* Exported whatever the build's default visibility: it must take the place of SDL's. */
__attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window)
{
    static void (*present)(SDL_Window*);
    if (present == NULL) {
        /* The form POSIX gives for taking a function from dlsym in ISO C. */
        void* found = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
        memcpy(&present, &found, sizeof present);
    }
    _Atomic unsigned long* counter = Counter();
    if (counter != NULL) {
        atomic_fetch_add(counter, 1);
    }
    if (present != NULL) {
        present(window);
    }
}
