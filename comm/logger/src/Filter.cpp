#include "logger/Filter.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kc::Logger {

namespace {

// The entries, and a mask with two bits per entry taken from its first two bytes: a channel
// whose bits are not all set is not in the list. Most channels that are filtered out are turned
// away by that test, before the channel's length is even known.
struct WhiteList
{
    std::vector<std::string> entries;
    uint64_t mask = 0;
};

uint64_t ChannelBits(const char* channel)
{
    const unsigned first = static_cast<unsigned char>(channel[0]);
    const unsigned second = first == 0 ? 0u : static_cast<unsigned char>(channel[1]);
    return (uint64_t{1} << (first & 63u)) | (uint64_t{1} << ((second * 5u + first) & 63u));
}

// Readers take the published list without a lock. A change publishes a new sorted copy; the
// lists it replaces stay alive, since a reader may still be searching one. Constant-initialised,
// so it is usable from any static constructor or destructor.
constinit std::atomic<const WhiteList*> g_Current{nullptr};

struct Publisher
{
    std::mutex mutex;
    std::vector<std::unique_ptr<const WhiteList>> published;

    void Publish(std::unique_ptr<const WhiteList> list)
    {
        g_Current.store(list.get(), std::memory_order_release);
        published.push_back(std::move(list));
    }
};

// Never destroyed: a line logged from another library's static destructor may still search.
Publisher& ThePublisher()
{
    static Publisher* publisher = new Publisher;
    return *publisher;
}

} // namespace

void Filter::AddWhiteListFilter(const char* channel)
{
    Publisher& publisher = ThePublisher();
    std::lock_guard lock(publisher.mutex);
    auto list = std::make_unique<WhiteList>();
    if (const WhiteList* current = g_Current.load(std::memory_order_relaxed)) {
        *list = *current;
    }
    const char* name = channel != nullptr ? channel : "";
    list->mask |= ChannelBits(name);
    list->entries.emplace_back(name);
    std::sort(list->entries.begin(), list->entries.end());
    publisher.Publish(std::move(list));
}

bool Filter::HasWhiteListFilter(const char* channel)
{
    const WhiteList* list = g_Current.load(std::memory_order_acquire);
    if (list == nullptr || list->entries.empty()) {
        return true;
    }
    if (channel == nullptr) {
        channel = "";
    }
    const uint64_t bits = ChannelBits(channel);
    if ((list->mask & bits) != bits) {
        return false;
    }
    const std::string_view wanted = channel;
    const auto found = std::lower_bound(list->entries.begin(), list->entries.end(), wanted,
                                        [](const std::string& entry, std::string_view text) {
                                            return std::string_view(entry) < text;
                                        });
    return found != list->entries.end() && std::string_view(*found) == wanted;
}

void Filter::ClearWhiteList()
{
    Publisher& publisher = ThePublisher();
    std::lock_guard lock(publisher.mutex);
    publisher.Publish(std::make_unique<WhiteList>());
}

} // namespace kc::Logger
