// The kit's trace: lines with a channel text, written to the outputs added at start-up. It
// lives with the drawing half so that the font and image code can trace too.
#pragma once

#include <kitgfx/export.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class KIT_GFX_EXPORT CGUITrace
{
public:
    // One output of the trace. Write is called under the trace's lock with one whole line.
    class KIT_GFX_EXPORT CTraceBase
    {
    public:
        virtual ~CTraceBase() = default;
        virtual void Write(std::string_view line) = 0;
    };

    // Appends to a file, opened on construction and flushed after every line so that a crash
    // keeps what was written before it.
    class KIT_GFX_EXPORT CFileTrace final : public CTraceBase
    {
    public:
        explicit CFileTrace(const std::string& path);
        bool IsOpen() const { return m_File.is_open(); }
        const std::string& GetPath() const { return m_Path; }
        void Write(std::string_view line) override;

    private:
        std::string m_Path;
        std::ofstream m_File;
        bool m_OutOfRoom = false;
    };

    // Told when a file output's write fails for lack of room (full true; once, until a write
    // succeeds again) and when a write succeeds after that (full false). Called under the
    // trace's lock: it must not trace.
    using RoomHandler = void (*)(const std::string& path, bool full);
    static void SetRoomHandler(RoomHandler handler);

    enum class Level
    {
        Log,
        Warning,
        Error
    };

    static CGUITrace& Instance();
    static void Destroy();

    void AddTrace(std::unique_ptr<CTraceBase> trace);
    // Adds a file trace only when none exists yet; false when one was there or the file could not
    // be opened.
    bool AddFileTraceOnce(const std::string& path);
    bool HasFileTrace() const;
    void RemoveAllTraces();

    // A line "<level text> <channel>: <text>"; a trailing line end in text is not doubled.
    void Write(Level level, std::string_view channel, std::string_view text);

    static void Log(std::string_view channel, std::string_view text)
    {
        Instance().Write(Level::Log, channel, text);
    }
    static void Warning(std::string_view channel, std::string_view text)
    {
        Instance().Write(Level::Warning, channel, text);
    }
    static void Error(std::string_view channel, std::string_view text)
    {
        Instance().Write(Level::Error, channel, text);
    }

    static const char* LevelText(Level level);

private:
    CGUITrace() = default;

    mutable std::mutex m_Mutex;
    std::vector<std::unique_ptr<CTraceBase>> m_Traces;
};
