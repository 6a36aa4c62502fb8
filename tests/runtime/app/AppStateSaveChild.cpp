// Saves an application state in the given directory over and over until it is killed, with the
// language counting up from 0; after the first save it creates the file "started" there.
#include "FakeProjectHeader.h"

#include <app/AppStateFile.h>

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/";
    Halyard::Test::FakeProjectHeader header;
    header.recipes = 3000;
    header.graphBlocks = 500;
    header.language = 0;
    AppStateFile state;
    state.SetPath(directory);
    bool reset = false;
    state.Load("crash", header, reset);
    std::ofstream(directory + "started") << "1";
    for (uint32_t round = 1;; ++round) {
        state.SetUInt("General.Language", round, true);
    }
}
