// prjdump OUTDIR -visu GROUP@NAME: prints what the project reader reads, as a description.
#include <PrjTools.h>

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return PrjTools::RunPrjDump(arguments, std::cout, std::cerr);
}
