// Parses the runtime's command line and rejects contradictory option combinations.
#pragma once

#include "app/ProgramArgumentsAbs.h"

#include <string>

// Options are matched in lower case (ASCII); values are taken as written. The first entry is the
// program as it was started.
class ProgramArguments final : public ProgramArgumentsAbs
{
public:
    // An empty module path stands for the running program's path.
    explicit ProgramArguments(std::string modulePath = {});

    bool Parse(const ArgumentList& arguments) override;
    bool CheckCombination() override;
};
