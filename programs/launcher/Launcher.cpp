// The runtime's program: its exit code is the runtime's.
#include <halyardcore/Run.h>

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (...) {
        // The runtime has shown the error in its fatal box already; end without a core dump.
        return 1;
    }
}
