#include <h2h/Transport.h>

#include <vector>

namespace H2H {

void TransportAbs::Compose(Destination to, int connectionId, std::size_t capacity,
                           MessageComposer compose)
{
    std::vector<std::uint8_t> bytes(capacity);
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
