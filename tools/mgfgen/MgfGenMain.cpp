// mgfgen DESCRIPTION.json OUT.mgf: writes the screen file the description gives.
#include "ScreenJson.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return MgfTools::RunMgfGen(arguments, std::cout, std::cerr);
}
