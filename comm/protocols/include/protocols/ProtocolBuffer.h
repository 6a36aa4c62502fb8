// Gathers the fragments of a request into one buffer and points the fragments of a response
// into a received buffer.
#pragma once

#include <protocols/export.h>

#include <cstdint>
#include <memory>

namespace kc::Protocol {

class ProtocolBuffer;

// One request fragment of a singly linked list.
struct ProtocolReq
{
    ProtocolReq* m_Next = nullptr;
    const void* m_Data = nullptr;
    unsigned int m_Size = 0;
};

// One response fragment of a singly linked list; m_Data is set by the buffer operations.
struct KC_PROTOCOLS_EXPORT ProtocolRsp
{
    ProtocolRsp* m_Next = nullptr;
    unsigned int m_Size = 0;
    const unsigned char* m_Data = nullptr;

    // Points the nodes into the buffer's payload without consuming it. A node that does not fit
    // whole gets size 0, and so do all after it.
    ProtocolRsp& operator=(const ProtocolBuffer& buffer);
    // Appends other at the end of this list.
    ProtocolRsp& operator+=(ProtocolRsp& other);
};

class KC_PROTOCOLS_EXPORT ProtocolBuffer
{
public:
    ProtocolBuffer() = default;
    virtual ~ProtocolBuffer() = default;
    ProtocolBuffer(const ProtocolBuffer&) = delete;
    ProtocolBuffer& operator=(const ProtocolBuffer&) = delete;

    // Replaces the payload with the fragments of the list, one after another.
    ProtocolBuffer& operator=(const ProtocolReq& first);
    // Appends the fragments; false, copying nothing, when they do not fit the capacity.
    bool operator+=(const ProtocolReq& first);
    // Hands payload from the front to the nodes; a node larger than what is left gets size 0,
    // and so do all after it.
    ProtocolBuffer& operator-=(ProtocolRsp& first);

    // The payload; null while there is no storage.
    unsigned char* GetData() { return m_Storage ? m_Storage.get() + m_Start : nullptr; }
    const unsigned char* GetData() const { return m_Storage ? m_Storage.get() + m_Start : nullptr; }
    unsigned int GetLength() const { return m_Length; }
    unsigned int GetCapacity() const { return m_Capacity; }

protected:
    // Makes room for n payload bytes behind the reserve; the old content is not kept. When the
    // storage cannot be had, capacity, start and length become 0.
    virtual void Resize(unsigned int length);

    uint32_t m_Reserve = 0;
    uint32_t m_Capacity = 0;
    uint32_t m_Start = 0;
    uint32_t m_Length = 0;
    std::unique_ptr<unsigned char[]> m_Storage;
};

} // namespace kc::Protocol
