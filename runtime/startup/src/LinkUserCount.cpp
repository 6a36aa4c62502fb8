/*
 * Passes the user count that a transport reports on connect and on close to registered callbacks,
 * with one mutex guarding both the callback map and the calls.
 */
#include <startup/LinkUserCount.h>

namespace Factory {

std::shared_ptr<LinkUserCount> LinkUserCount::Attach(H2H::TransportAbs& transport)
{
    std::shared_ptr<LinkUserCount> count(new LinkUserCount());
    // The handlers hold only a weak pointer, so the transport neither keeps the count alive nor
    // calls into a destroyed one.
    std::weak_ptr<LinkUserCount> weak = count;
    auto publish = [weak](int n) {
        if (auto self = weak.lock()) {
            self->Publish(n);
        }
    };
    transport.AddConnectHandler(publish);
    transport.AddCloseHandler(publish);
    return count;
}

std::uint32_t LinkUserCount::RegisterUserCountCallback(std::function<void(std::uint32_t)> callback)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const std::uint32_t registration = m_Next++;
    m_Callbacks[registration] = std::move(callback);
    return registration;
}

void LinkUserCount::UnregisterUserCountCallback(std::uint32_t registration)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Callbacks.erase(registration);
}

void LinkUserCount::Publish(int count)
{
    // Under the lock, so that an unregistration that has returned is never followed by a call.
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const auto& [registration, callback] : m_Callbacks) {
        // A count of -1 is passed on as 0, not as 4294967295. A callback must not register or
        // unregister here, since the mutex is not recursive.
        callback(count < 0 ? 0u : static_cast<std::uint32_t>(count));
    }
}

} // namespace Factory
