// Log output to a file opened from a stream specification.
#pragma once

#include "logger/OutputAbs.h"
#include "logger/StreamSpecification.h"

#include <cstdio>
#include <memory>

namespace kc::Logger {

// Open from construction until Close; never reopened.
class FileOutput final : public OutputAbs
{
public:
    // Opens the file and sets its buffering; throws std::runtime_error when either fails (no
    // file is left open then). A specification with an error text gets that text as first line.
    // Throws kc::Logger::Exception for a specification with a bad escape or a mode that cannot
    // write (nothing is opened then). Buffer sizes above 1 MiB are cut to 1 MiB.
    explicit FileOutput(const std::string& specification);
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    void Close() override;
    void Output(const std::string& line) override;
    bool IsOpen() const override { return m_Stream != nullptr; }

private:
    struct StreamCloser
    {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };

    StreamSpecification m_Specification;
    bool m_FlushEveryLine = false;
    // A write failed for lack of room and none has succeeded since.
    bool m_OutOfRoom = false;
    // The C library picks a buffer size of its own when handed no buffer; ours has the asked
    // size. Declared before the stream, so that it outlives it.
    std::unique_ptr<char[]> m_Buffer;
    std::unique_ptr<std::FILE, StreamCloser> m_Stream;
};

} // namespace kc::Logger
