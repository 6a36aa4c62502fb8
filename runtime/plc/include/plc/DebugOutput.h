// Diagnostic text for the debugger channel, cut into the pieces that the channel takes at once.
#pragma once

#include <cstddef>
#include <string_view>

namespace Plc {

class DebugOutput
{
public:
    // Characters per piece; the text's bytes count as characters, one each.
    static constexpr std::size_t PieceLength = 4092;

    // A longer text goes out in consecutive pieces, the last one shorter; an empty text as one
    // empty piece.
    static void Write(std::string_view text);
};

} // namespace Plc
