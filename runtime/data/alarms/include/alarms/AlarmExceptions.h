// The exceptions of the alarm history.
#pragma once

#include <stdexcept>
#include <string>

namespace Alarm {

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& text) : std::runtime_error(text) {}
};

// Neither memory kind gives a region: "NO HISTORY MEMORY FOUND".
class NoMemoryFound : public Exception
{
public:
    NoMemoryFound() : Exception("NO HISTORY MEMORY FOUND") {}
};

class HistoryLoadingFailed : public Exception
{
public:
    HistoryLoadingFailed() : Exception("Loading history failed") {}
};

} // namespace Alarm
