// Browser sessions: the 16-byte ids of the "SID" cookie and the list of sessions that logged in
// to a visualisation with a password.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace WebInterface {

using SessionId = std::array<std::uint8_t, 16>;

// 16 bytes from getrandom.
SessionId NewSessionId();
bool IsZero(const SessionId& id);
// The braced registry form with upper-case digits: "{01234567-89AB-CDEF-0123-456789ABCDEF}";
// the first three groups are little-endian numbers, as the form has always stored them.
std::string SessionIdText(const SessionId& id);
// The braced form in either case; empty for anything else.
std::optional<SessionId> ParseSessionId(const std::string& text);

class SessionTable
{
public:
    // A session that no connection uses (released, or logged in and never used) is forgotten
    // this long after its release or login unless it is used again.
    static constexpr std::uint32_t ReleasedLifetimeMs = 600000;
    // Above this many entries every unused one goes at the next check.
    static constexpr std::size_t PurgeAbove = 1000;
    // The table never holds more: a login beyond it pushes out the oldest entry.
    static constexpr std::size_t MaxSessions = 2 * PurgeAbove;

    // ticks: the 32-bit millisecond tick count; lifetimeMs: that of an unused session.
    explicit SessionTable(std::function<std::uint32_t()> ticks,
                          std::uint32_t lifetimeMs = ReleasedLifetimeMs);

    // True when the id is logged in to the visualisation (its URL path); with markInUse the
    // session counts as used until it is released. Drops expired sessions on the way.
    bool IsAuthenticated(const SessionId& id, const std::string& visuPath, bool markInUse);
    // A fresh login: unused until a connection marks it in use.
    void Add(const SessionId& id, const std::string& visuPath);
    // The connection that used the session ended: it expires unless used again.
    void Release(const SessionId& id, const std::string& visuPath);
    void Remove(const SessionId& id, const std::string& visuPath);
    std::size_t Size() const { return m_Sessions.size(); }

private:
    struct Session
    {
        SessionId id{};
        std::string visuPath;
        std::uint32_t releasedAt = 0; // 0 while in use
    };

    static std::uint32_t Stamp(std::uint32_t now) { return now == 0 ? 1 : now; }

    std::vector<Session>::iterator Find(const SessionId& id, const std::string& visuPath);

    std::function<std::uint32_t()> m_Ticks;
    std::uint32_t m_LifetimeMs;
    std::vector<Session> m_Sessions;
};

} // namespace WebInterface
