// mgfdump [--as screen|popup|keyboard] FILE.mgf: prints the screen file's list head, texts and
// records as JSON; with --as it warns when the file's list kind is not the one the runtime reads
// such a file with.
#include "ScreenJson.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return MgfTools::RunMgfDump(arguments, std::cout, std::cerr);
}
