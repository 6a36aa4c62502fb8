#include "FileOutput.h"

#include "logger/Exception.h"
#include "logger/OutputPolicy.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace kc::Logger {

namespace {

// A bigger buffer only delays the lines; it is never worth the memory a mistyped size asks for.
constexpr int MaxBufferSize = 1 << 20;

// fopen accepts "r" and "rb", which open a file that no line can be written to.
bool ModeCanWrite(const std::string& mode)
{
    return mode.find_first_of("wa+") != std::string::npos;
}

} // namespace

FileOutput::FileOutput(const std::string& specification) : m_Specification(specification)
{
    const std::string& name = m_Specification.FileName();
    const std::string& mode = m_Specification.Mode();
    const int bufferSize = std::min(m_Specification.BufferSize(), MaxBufferSize);

    if (!ModeCanWrite(mode)) {
        throw Exception("Stream specification '" + specification + "' invalid: mode '" + mode +
                        "' cannot write");
    }
    m_Stream.reset(std::fopen(name.c_str(), mode.c_str()));
    if (m_Stream == nullptr) {
        throw std::runtime_error("Cannot open stream '" + name + "' with mode " + mode);
    }
    if (bufferSize == StreamSpecification::FlushEveryLine) {
        m_FlushEveryLine = true;
    } else if (bufferSize >= 0) {
        int result = 0;
        if (bufferSize == 0) {
            result = std::setvbuf(m_Stream.get(), nullptr, _IONBF, 0);
        } else {
            // Left uninitialised: the pages are taken only as lines fill them.
            m_Buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(bufferSize));
            result = std::setvbuf(m_Stream.get(), m_Buffer.get(), _IOFBF,
                                  static_cast<std::size_t>(bufferSize));
        }
        if (result != 0) {
            throw std::runtime_error("setvbuf failed");
        }
    }
    if (!m_Specification.ErrorText().empty()) {
        Output(m_Specification.ErrorText() + "\n");
    }
}

void FileOutput::Close()
{
    m_Stream.reset();
    m_Buffer.reset();
}

void FileOutput::Output(const std::string& line)
{
    if (m_Stream == nullptr) {
        return;
    }
    errno = 0;
    std::fwrite(line.data(), 1, line.size(), m_Stream.get());
    if (m_FlushEveryLine) {
        std::fflush(m_Stream.get());
    }
    if (std::ferror(m_Stream.get()) == 0) {
        if (m_OutOfRoom) {
            m_OutOfRoom = false;
            if (const auto handler = OutputPolicy::Dynamic::GetRoomHandler()) {
                handler(m_Specification.FileName(), false);
            }
        }
        return;
    }
    const int error = errno;
    // Each line tries again: once there is room, the log goes on.
    std::clearerr(m_Stream.get());
    if ((error == ENOSPC || error == EDQUOT) && !m_OutOfRoom) {
        m_OutOfRoom = true;
        if (const auto handler = OutputPolicy::Dynamic::GetRoomHandler()) {
            handler(m_Specification.FileName(), true);
        }
    }
}

} // namespace kc::Logger
