// The time text that starts every log line.
#pragma once

#include <util/StopWatch.h>

#include <charconv>
#include <string>

namespace kc::Logger::TimeFormatPolicy {

class HighResTicks
{
public:
    // "[" + the counter's milliseconds in fixed notation with six decimals + "] ". Written with
    // to_chars so that no locale can turn the point into a comma.
    static std::string Text()
    {
        // Wide enough for the largest double in fixed notation.
        char digits[330];
        const auto result = std::to_chars(digits, digits + sizeof digits, Watch().ElapsedMs(),
                                          std::chars_format::fixed, 6);
        std::string text;
        text.reserve(static_cast<std::size_t>(result.ptr - digits) + 3);
        text += '[';
        text.append(digits, result.ptr);
        text += "] ";
        return text;
    }

    // Never started: its elapsed time is the high-resolution counter's reading since its
    // origin. Each deliverable that writes lines has its own; never started, they all agree.
    static const Tiller::Utility::StopWatch& Watch()
    {
        static const Tiller::Utility::StopWatch watch;
        return watch;
    }
};

} // namespace kc::Logger::TimeFormatPolicy
