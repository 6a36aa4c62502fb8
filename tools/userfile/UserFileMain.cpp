// userfile write DESCRIPTION.json OUT.PWM | userfile list FILE.PWM
#include "UserFileTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return UserFileTool::Run(arguments, std::cout, std::cerr);
}
