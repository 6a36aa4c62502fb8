// The commands of prjgen and prjdump, writing to the streams they are given.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace PrjTools {

// "DESCRIPTION.json OUTDIR". 0 written, 1 the description or the output was refused (reason on
// err), 2 usage.
int RunPrjGen(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// "OUTDIR -visu GROUP@NAME": the description on out, system messages on err. 0 read, 2 a
// section could not be read, 6 the file was not found, not opened or refused, 4 usage or a
// name that is not a safe file-name part.
int RunPrjDump(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace PrjTools
