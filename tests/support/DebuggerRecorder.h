// Takes the process's debugger channel for its lifetime and keeps every piece written to it.
#pragma once

#include <platform/Debugger.h>

#include <string>
#include <string_view>
#include <vector>

namespace Halyard::Test {

class DebuggerRecorder final : public Platform::DebuggerSinkAbs
{
public:
    DebuggerRecorder() { Platform::SetDebuggerSink(this); }
    ~DebuggerRecorder() override { Platform::SetDebuggerSink(nullptr); }
    DebuggerRecorder(const DebuggerRecorder&) = delete;
    DebuggerRecorder& operator=(const DebuggerRecorder&) = delete;

    void Write(std::string_view text) override { pieces.emplace_back(text); }
    std::string Joined() const
    {
        std::string text;
        for (const std::string& piece : pieces) {
            text += piece;
        }
        return text;
    }

    std::vector<std::string> pieces;
};

} // namespace Halyard::Test
