// A message link between this process and a helper program it starts: a socket pair whose
// messages keep their boundaries and can carry one descriptor, and shared memory blocks that a
// descriptor on that link hands over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class MessageChannel
{
public:
    // Takes over an open descriptor of a socket of the pair (-1: none).
    explicit MessageChannel(int descriptor = -1) : m_Descriptor(descriptor) {}
    ~MessageChannel();
    MessageChannel(MessageChannel&& other) noexcept;
    MessageChannel& operator=(MessageChannel&& other) noexcept;
    MessageChannel(const MessageChannel&) = delete;
    MessageChannel& operator=(const MessageChannel&) = delete;

    // Both ends, close-on-exec; false with errno when the system refuses.
    static bool CreatePair(MessageChannel& first, MessageChannel& second);

    bool IsOpen() const { return m_Descriptor >= 0; }
    int Descriptor() const { return m_Descriptor; }
    void Close();
    // Ends the link both ways and keeps the descriptor: a Read waiting in another thread returns
    // Closed at once. Close still follows.
    void Shutdown();

    // One whole message, with a descriptor that the peer receives as its own copy (-1: none).
    // False when the peer is gone or the message cannot be sent whole.
    bool Send(const void* data, std::size_t size, int descriptor = -1);

    struct Message
    {
        std::vector<std::uint8_t> bytes;
        // A received descriptor, owned by the caller; -1 when the message carried none.
        int descriptor = -1;
    };
    enum class Receive
    {
        Message,
        Nothing, // nothing arrived in the time
        Closed,  // the peer closed its end or the link failed
    };
    // Waits at most timeoutMs (0: only looks, negative: without limit) for one message.
    Receive Read(Message& message, int timeoutMs);

private:
    int m_Descriptor;
};

// Closes a descriptor that a message brought along and nobody takes.
void CloseDescriptor(int descriptor);

// A block of shared memory that one process writes and another reads through a descriptor.
class SharedMemory
{
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // A new block of the size, mapped for writing; false when the system refuses.
    bool Create(const std::string& name, std::size_t size);
    // Maps a received block for reading and takes over the descriptor (closed also on failure);
    // false when the block is smaller than the size asked for.
    bool MapReadOnly(int descriptor, std::size_t size);
    void Release();

    int Descriptor() const { return m_Descriptor; }
    std::size_t Size() const { return m_Size; }
    std::uint8_t* Data() const { return m_Data; }

private:
    int m_Descriptor = -1;
    std::size_t m_Size = 0;
    std::uint8_t* m_Data = nullptr;
};

} // namespace Platform
