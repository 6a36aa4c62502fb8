#include <commemul/CallbackBuffer.h>

#include <algorithm>
#include <stdexcept>

namespace CommEmulH2H::Rpc::detail {

namespace {

constexpr std::size_t ReservedEntries = 100;

std::uint16_t After(std::uint16_t id)
{
    return id + 1 >= NoCallback ? 0 : static_cast<std::uint16_t>(id + 1);
}

} // namespace

CallbackBuffer::CallbackBuffer()
{
    m_Entries.reserve(ReservedEntries);
}

bool CallbackBuffer::Waiting(std::uint16_t id) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [id](const auto& entry) { return entry.first == id; });
}

std::uint16_t CallbackBuffer::Add(const Function& function)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Entries.size() >= NoCallback) {
        throw std::length_error("Communication emulation: every callback id is waiting");
    }
    std::uint16_t id = m_NextId;
    while (Waiting(id)) {
        id = After(id);
    }
    m_Entries.emplace_back(id, function);
    m_NextId = After(id);
    return id;
}

bool CallbackBuffer::Complete(std::uint16_t id, bool value)
{
    if (id == NoCallback) {
        return false;
    }
    Function function;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                  [id](const auto& entry) { return entry.first == id; });
        if (found == m_Entries.end()) {
            return false;
        }
        function = std::move(found->second);
        m_Entries.erase(found);
    }
    if (function) {
        function(value);
    }
    return true;
}

void CallbackBuffer::CompleteAll(bool value)
{
    std::vector<std::pair<std::uint16_t, Function>> entries;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        entries.swap(m_Entries);
        m_Entries.reserve(ReservedEntries);
    }
    for (auto& entry : entries) {
        if (entry.second) {
            entry.second(value);
        }
    }
}

bool CallbackBuffer::Remove(std::uint16_t id)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                              [id](const auto& entry) { return entry.first == id; });
    if (found == m_Entries.end()) {
        return false;
    }
    m_Entries.erase(found);
    return true;
}

std::size_t CallbackBuffer::Size() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries.size();
}

void CallbackBuffer::SetNextId(std::uint16_t id)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_NextId = id;
}

} // namespace CommEmulH2H::Rpc::detail
