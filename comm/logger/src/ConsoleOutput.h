// Log output to the process's standard error or standard output stream.
#pragma once

#include "logger/OutputAbs.h"

#include <cstdio>

namespace kc::Logger {

// The standard stream is never closed and never flushed here.
class ConsoleOutput final : public OutputAbs
{
public:
    explicit ConsoleOutput(std::FILE* stream) : m_Stream(stream) {}

    void Close() override {}
    void Output(const std::string& line) override;
    bool IsOpen() const override { return m_Stream != nullptr; }

private:
    std::FILE* m_Stream;
};

} // namespace kc::Logger
