/*
 * Writes a line's bytes unchanged; a null stream drops them.
 */
#include "ConsoleOutput.h"

namespace kc::Logger {

void ConsoleOutput::Output(const std::string& line)
{
    if (m_Stream != nullptr) {
        std::fwrite(line.data(), 1, line.size(), m_Stream);
    }
}

} // namespace kc::Logger
