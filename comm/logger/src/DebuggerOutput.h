// Log output to the debugger channel of the platform layer.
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
