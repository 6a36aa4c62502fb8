// Log output to the system log at debug priority, where a debugger channel would be elsewhere.
#pragma once

#include "logger/OutputAbs.h"

namespace kc::Logger {

class DebuggerOutput final : public OutputAbs
{
public:
    void Close() override {}
    void Output(const std::string& line) override;
    bool IsOpen() const override { return true; }
};

} // namespace kc::Logger
