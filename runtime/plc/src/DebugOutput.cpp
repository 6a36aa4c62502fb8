#include <plc/DebugOutput.h>

#include <platform/Debugger.h>

namespace Plc {

void DebugOutput::Write(std::string_view text)
{
    if (text.size() <= PieceLength) {
        Platform::WriteDebugger(text);
        return;
    }
    for (std::size_t at = 0; at < text.size(); at += PieceLength) {
        Platform::WriteDebugger(text.substr(at, PieceLength));
    }
}

} // namespace Plc
