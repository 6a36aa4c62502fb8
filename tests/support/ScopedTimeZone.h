// Sets TZ for one test and puts the previous zone back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace Halyard::Test {

// The constructor saves TZ and the destructor restores it; since TZ belongs to the whole process,
// nested scopes must end in reverse order.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* previous = std::getenv("TZ")) {
            // Copied into a string, because the setenv below may invalidate the pointer from
            // getenv.
            m_Previous = previous;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_Previous) {
            setenv("TZ", m_Previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_Previous;
};

} // namespace Halyard::Test
