// prjgen DESCRIPTION.json OUTDIR: writes OUTDIR/appl/GROUP@NAME.gfx from the description.
#include "PrjTools.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return PrjTools::RunPrjGen(arguments, std::cout, std::cerr);
}
