// recipegen DESCRIPTION.json PROJECTDIR [ref] [act] [tab]: writes the recipe's files.
#include "RecipeGenTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RecipeGen::Run(arguments, std::cout, std::cerr);
}
