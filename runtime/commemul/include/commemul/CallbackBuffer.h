// The functions of a web-server process that wait for the daemon's callbacks, by 16-bit id.
#pragma once

#include <commemul/Messages.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace CommEmulH2H::Rpc::detail {

class CallbackBufferAbs
{
public:
    using Function = std::function<void(bool)>;

    virtual ~CallbackBufferAbs() = default;
    virtual std::uint16_t Add(const Function& function) = 0;
    virtual bool Complete(std::uint16_t id, bool value) = 0;
    virtual void CompleteAll(bool value) = 0;
};

class CallbackBuffer final : public CallbackBufferAbs
{
public:
    CallbackBuffer();

    // The id under which the function now waits: ids run 0 … 0xFFFE and wrap to 0, skipping
    // those still waiting, so that a late callback never completes a newer call. Throws
    // std::length_error when all ids wait.
    std::uint16_t Add(const Function& function) override;
    // Calls the function waiting under the id with the value, outside the lock, and forgets it;
    // false for NoCallback or an id nobody waits under.
    bool Complete(std::uint16_t id, bool value) override;
    // Calls every waiting function with the value, in the order they were added.
    void CompleteAll(bool value) override;
    // Forgets the function without calling it; false when none waited under the id.
    bool Remove(std::uint16_t id);

    std::size_t Size() const;
    // For tests of the wrap: the id the next Add tries first.
    void SetNextId(std::uint16_t id);

private:
    bool Waiting(std::uint16_t id) const;

    mutable std::mutex m_Lock;
    std::vector<std::pair<std::uint16_t, Function>> m_Entries;
    std::uint16_t m_NextId = 0;
};

} // namespace CommEmulH2H::Rpc::detail
