// The web-user count of a daemon: its link server's count of web-server processes that proved
// themselves.
#pragma once

#include <h2h/Transport.h>
#include <tags/SystemValues.h>

#include <map>
#include <memory>
#include <mutex>

namespace Factory {

class LinkUserCount final : public Tag::SystemValue::WebUserCountSourceAbs,
                            public std::enable_shared_from_this<LinkUserCount>
{
public:
    // Follows the transport's connect and close handlers from now on.
    static std::shared_ptr<LinkUserCount> Attach(H2H::TransportAbs& transport);

    std::uint32_t RegisterUserCountCallback(std::function<void(std::uint32_t)> callback) override;
    void UnregisterUserCountCallback(std::uint32_t registration) override;

private:
    LinkUserCount() = default;
    void Publish(int count);

    std::mutex m_Lock;
    std::uint32_t m_Next = 1;
    std::map<std::uint32_t, std::function<void(std::uint32_t)>> m_Callbacks;
};

} // namespace Factory
