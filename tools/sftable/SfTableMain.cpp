// sftable runtime|daemon|webserver
#include "SfTable.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return SfTable::Run(arguments, std::cout, std::cerr);
}
