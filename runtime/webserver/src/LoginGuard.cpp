/*
 * Slows down repeated failed logins per key and folds repeated warnings into counts. Admit answers
 * whether a login may be checked and how long to wait first, and marks the key as waiting; Failed,
 * Succeeded or Dropped must follow, or further attempts for the key are refused. Failed sets the
 * next delay, which Admit then reports. The warning half works on its own map: Note says whether a
 * line is new, and Due later hands out the counts of the repeats.
 */
#include <webserver/LoginGuard.h>

#include <algorithm>

namespace WebInterface {

namespace {

// Ticks wrap after 49 days: times are compared by their signed distance.
bool Before(std::uint32_t a, std::uint32_t b)
{
    // With a = 0xFFFFFFF0 and b = 0x10 the difference is -32, so a counts as earlier although its
    // number is larger. This holds for times less than 2^31 ticks apart.
    return static_cast<std::int32_t>(a - b) < 0;
}

} // namespace

LoginThrottle::Decision LoginThrottle::Admit(const std::string& key, std::uint32_t now)
{
    Prune(now);
    const auto [found, fresh] = m_Keys.try_emplace(key);
    Entry& entry = found->second;
    if (fresh) {
        entry.notBefore = now;
        entry.lastFailure = now;
    }
    if (entry.waiting) {
        // One attempt at a time: parallel connections would each get the same wait.
        return {Verdict::Refused, Before(now, entry.notBefore) ? entry.notBefore - now : 0};
    }
    const bool locked = m_Rule.lockoutAfter != 0 && entry.failures >= m_Rule.lockoutAfter;
    if (locked && Before(now, entry.notBefore)) {
        return {Verdict::Refused, entry.notBefore - now};
    }
    entry.waiting = true;
    return {Verdict::Check, Before(now, entry.notBefore) ? entry.notBefore - now : 0};
}

void LoginThrottle::Failed(const std::string& key, std::uint32_t now)
{
    Entry& entry = m_Keys[key];
    entry.waiting = false;
    entry.failures = entry.failures < UINT32_MAX ? entry.failures + 1 : entry.failures;
    entry.lastFailure = now;
    std::uint32_t wait = 0;
    if (m_Rule.lockoutAfter != 0 && entry.failures >= m_Rule.lockoutAfter) {
        wait = m_Rule.lockoutMs;
    } else if (entry.failures >= m_Rule.freeAttempts) {
        wait = m_Rule.firstDelayMs;
        // With freeAttempts 3, firstDelayMs 1000 and longestDelayMs 5000, the third failure gives
        // 1000, the fourth 2000, the fifth 4000 and the sixth 5000. A lockout takes precedence
        // over these steps.
        for (std::uint32_t i = m_Rule.freeAttempts;
             i < entry.failures && wait < m_Rule.longestDelayMs; ++i) {
            wait = wait > UINT32_MAX / 2 ? UINT32_MAX : wait * 2;
        }
        wait = std::min(wait, m_Rule.longestDelayMs);
    }
    entry.notBefore = now + wait;
}

void LoginThrottle::Succeeded(const std::string& key)
{
    m_Keys.erase(key);
}

void LoginThrottle::Dropped(const std::string& key)
{
    auto found = m_Keys.find(key);
    if (found != m_Keys.end()) {
        found->second.waiting = false;
        // Keys with failures stay, so dropping the connection does not reset the count.
        if (found->second.failures == 0) {
            m_Keys.erase(found);
        }
    }
}

void LoginThrottle::Prune(std::uint32_t now)
{
    std::erase_if(m_Keys, [&](const auto& item) {
        const Entry& entry = item.second;
        return !entry.waiting && !Before(now, entry.notBefore) &&
               static_cast<std::uint32_t>(now - entry.lastFailure) > ForgetAfterMs;
    });
    // Runs before Admit inserts, hence >=: one place must be free for the new key.
    while (m_Keys.size() >= MaxKeys) {
        auto quietest =
            std::min_element(m_Keys.begin(), m_Keys.end(), [](const auto& a, const auto& b) {
                return Before(a.second.lastFailure, b.second.lastFailure);
            });
        m_Keys.erase(quietest);
    }
}

bool WarningFold::Note(const std::string& line, std::uint32_t now)
{
    auto found = m_Lines.find(line);
    if (found == m_Lines.end() && m_Lines.size() >= MaxLines) {
        // Many addresses at once: the log does not grow with them.
        const auto [overflow, fresh] = m_Lines.try_emplace(OverflowLine, Entry{now, 0});
        // OverflowLine takes one place beyond MaxLines; lines that do not fit are counted there
        // together.
        if (fresh) {
            return true;
        }
        found = overflow;
    }
    if (found == m_Lines.end()) {
        m_Lines.emplace(line, Entry{now, 0});
        return true;
    }
    ++found->second.repeats;
    return false;
}

std::vector<std::pair<std::string, std::uint32_t>> WarningFold::Due(std::uint32_t now)
{
    std::vector<std::pair<std::string, std::uint32_t>> due;
    for (auto it = m_Lines.begin(); it != m_Lines.end();) {
        Entry& entry = it->second;
        if (static_cast<std::uint32_t>(now - entry.since) < WindowMs) {
            ++it;
            continue;
        }
        // A window without repeats forgets the line, so its next Note returns true again.
        if (entry.repeats == 0) {
            it = m_Lines.erase(it);
            continue;
        }
        // The repeats are written; the next minute starts counting afresh.
        due.emplace_back(it->first, entry.repeats);
        entry = Entry{now, 0};
        ++it;
    }
    return due;
}

} // namespace WebInterface
