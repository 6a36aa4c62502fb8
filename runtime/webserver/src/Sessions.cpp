/*
 * Creates session ids, converts them to and from braced text, and keeps the table of logged-in
 * sessions. An entry is valid only for its id together with its visuPath. Add enters it with the
 * release clock already running, IsAuthenticated can mark it in use, Release starts the clock
 * again and Remove ends it at once. Expired entries are cleared when IsAuthenticated runs, not by
 * a timer.
 */
#include <webserver/Sessions.h>

#include <h2h/Hello.h>

#include <algorithm>
#include <cctype>

namespace WebInterface {

namespace {

// The byte of the id that each hexadecimal pair of the text stands for.
constexpr int TextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

int Hex(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // toupper is undefined for negative values other than EOF, so the cast comes first; lower-case
    // digits are accepted.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

bool IsDashPosition(std::size_t i)
{
    return i == 9 || i == 14 || i == 19 || i == 24;
}

} // namespace

SessionId NewSessionId()
{
    SessionId id{};
    // A zero id is drawn again, since IsAuthenticated refuses it.
    do {
        H2H::Hello::FillRandom(id.data(), id.size());
    } while (IsZero(id));
    return id;
}

bool IsZero(const SessionId& id)
{
    return std::all_of(id.begin(), id.end(), [](std::uint8_t b) { return b == 0; });
}

std::string SessionIdText(const SessionId& id)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "{";
    // The first three groups print their bytes in reverse: the bytes 00 01 02 03 04 05 06 07 come
    // out as 03020100-0504-0706.
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        const std::uint8_t byte = id[static_cast<std::size_t>(TextOrder[i])];
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text + "}";
}

std::optional<SessionId> ParseSessionId(const std::string& text)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') {
        return std::nullopt;
    }
    SessionId id{};
    int pair = 0;
    // Without braces and dashes, 38 characters leave 32 digits, so pair stays within the 16
    // entries of TextOrder.
    for (std::size_t i = 1; i + 1 < text.size();) {
        if (IsDashPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        const int high = Hex(text[i]);
        const int low = Hex(text[i + 1]);
        if (high < 0 || low < 0 || IsDashPosition(i + 1)) {
            return std::nullopt;
        }
        id[static_cast<std::size_t>(TextOrder[pair++])] =
            static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    if (pair != 16) {
        return std::nullopt;
    }
    return id;
}

SessionTable::SessionTable(std::function<std::uint32_t()> ticks, std::uint32_t lifetimeMs)
    : m_Ticks(std::move(ticks)), m_LifetimeMs(lifetimeMs)
{}

std::vector<SessionTable::Session>::iterator SessionTable::Find(const SessionId& id,
                                                                const std::string& visuPath)
{
    // Every entry is compared whole, so the time does not tell how much of an id matched.
    auto found = m_Sessions.end();
    for (auto it = m_Sessions.begin(); it != m_Sessions.end(); ++it) {
        if (H2H::Hello::SameDigest(it->id.data(), id.data(), id.size()) &&
            it->visuPath == visuPath && found == m_Sessions.end()) {
            found = it;
        }
    }
    return found;
}

bool SessionTable::IsAuthenticated(const SessionId& id, const std::string& visuPath, bool markInUse)
{
    if (IsZero(id)) {
        return false;
    }
    const std::uint32_t now = m_Ticks();
    // Above PurgeAbove entries, released sessions go whatever their age. Otherwise one released at
    // tick 1000 with a lifetime of 5000 still passes at 6000 and is gone at 6001. The purge comes
    // before Find, because erasing would invalidate the iterator that Find returns.
    const bool purgeAll = m_Sessions.size() > PurgeAbove;
    std::erase_if(m_Sessions, [&](const Session& session) {
        return session.releasedAt != 0 &&
               (purgeAll || static_cast<std::uint32_t>(now - session.releasedAt) > m_LifetimeMs);
    });
    auto found = Find(id, visuPath);
    if (found == m_Sessions.end()) {
        return false;
    }
    if (markInUse) {
        found->releasedAt = 0;
    }
    return true;
}

void SessionTable::Add(const SessionId& id, const std::string& visuPath)
{
    // A repeated login leaves the existing entry and its release time as they are.
    if (Find(id, visuPath) != m_Sessions.end()) {
        return;
    }
    if (m_Sessions.size() >= MaxSessions) {
        std::erase_if(m_Sessions, [](const Session& session) { return session.releasedAt != 0; });
    }
    // Still full means that all sessions are in use. New entries go to the end, so the front one
    // has been in the table longest.
    if (m_Sessions.size() >= MaxSessions) {
        m_Sessions.erase(m_Sessions.begin());
    }
    // Counted as released at its login: a session that no panel ever uses expires too.
    m_Sessions.push_back({id, visuPath, Stamp(m_Ticks())});
}

void SessionTable::Release(const SessionId& id, const std::string& visuPath)
{
    auto found = Find(id, visuPath);
    if (found != m_Sessions.end()) {
        // 0 marks a session in use: a release at tick 0 counts from tick 1.
        found->releasedAt = Stamp(m_Ticks());
    }
}

void SessionTable::Remove(const SessionId& id, const std::string& visuPath)
{
    auto found = Find(id, visuPath);
    if (found != m_Sessions.end()) {
        m_Sessions.erase(found);
    }
}

} // namespace WebInterface
