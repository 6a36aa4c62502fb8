// commini-tool parse FILE | bag FILE INDEX
#include "CommIniTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return CommIniTool::Run(arguments, std::cout, std::cerr);
}
