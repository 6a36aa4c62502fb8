#include <h2h/Transport.h>

#include <deque>
#include <vector>

namespace H2H {

namespace {

// Scratch buffers reused per thread, one per nesting level: a write may lead to another (a fake
// transport that answers at once). A deque: a deeper level leaves the outer ones in place.
struct Scratch
{
    std::deque<std::vector<std::uint8_t>> levels;
    std::size_t depth = 0;
};

thread_local Scratch t_Scratch;

class ScratchLevel
{
public:
    explicit ScratchLevel(std::size_t capacity)
    {
        if (t_Scratch.levels.size() <= t_Scratch.depth) {
            t_Scratch.levels.emplace_back();
        }
        m_Bytes = &t_Scratch.levels[t_Scratch.depth++];
        m_Bytes->resize(capacity);
    }
    ~ScratchLevel() { --t_Scratch.depth; }
    ScratchLevel(const ScratchLevel&) = delete;
    ScratchLevel& operator=(const ScratchLevel&) = delete;

    std::vector<std::uint8_t>& Bytes() { return *m_Bytes; }

private:
    std::vector<std::uint8_t>* m_Bytes;
};

} // namespace

void TransportAbs::Compose(Destination to, int connectionId, std::size_t capacity,
                           MessageComposer compose)
{
    ScratchLevel scratch(capacity);
    std::vector<std::uint8_t>& bytes = scratch.Bytes();
    const std::size_t size = compose(bytes.data(), bytes.size());
    switch (to) {
    case Destination::All:
        Write(bytes.data(), size);
        break;
    case Destination::One:
        Write(connectionId, bytes.data(), size);
        break;
    case Destination::AllBut:
        WriteToAllBut(connectionId, bytes.data(), size);
        break;
    }
}

} // namespace H2H
