#include "protocols/ProtocolBuffer.h"

#include <cstring>
#include <new>

namespace kc::Protocol {

namespace {

// Sums in 64 bits, so that a long fragment list cannot wrap the total.
uint64_t TotalSize(const ProtocolReq& first)
{
    uint64_t total = 0;
    for (const ProtocolReq* node = &first; node != nullptr; node = node->m_Next) {
        total += node->m_Size;
    }
    return total;
}

void CopyFragments(const ProtocolReq& first, unsigned char* target)
{
    for (const ProtocolReq* node = &first; node != nullptr; node = node->m_Next) {
        if (node->m_Size != 0) {
            std::memcpy(target, node->m_Data, node->m_Size);
            target += node->m_Size;
        }
    }
}

void ClearFrom(ProtocolRsp* node)
{
    for (; node != nullptr; node = node->m_Next) {
        node->m_Size = 0;
    }
}

} // namespace

void ProtocolBuffer::Resize(unsigned int length)
{
    m_Start = m_Reserve;
    const uint64_t needed = uint64_t(m_Reserve) + length;
    if (m_Capacity < needed) {
        m_Storage.reset();
        m_Capacity = 0;
        if (needed <= UINT32_MAX) {
            m_Storage.reset(new (std::nothrow) unsigned char[needed]);
        }
        if (!m_Storage) {
            m_Start = 0;
            m_Length = 0;
            return;
        }
        m_Capacity = static_cast<uint32_t>(needed);
    }
    m_Length = length;
}

ProtocolBuffer& ProtocolBuffer::operator=(const ProtocolReq& first)
{
    const uint64_t total = TotalSize(first);
    if (total > UINT32_MAX) {
        m_Length = 0;
        return *this;
    }
    Resize(static_cast<unsigned int>(total));
    if (m_Length != 0) {
        CopyFragments(first, m_Storage.get() + m_Start);
    }
    return *this;
}

bool ProtocolBuffer::operator+=(const ProtocolReq& first)
{
    const uint64_t total = TotalSize(first);
    if (uint64_t(m_Reserve) + m_Length + total > m_Capacity) {
        return false;
    }
    CopyFragments(first, m_Storage.get() + m_Reserve + m_Length);
    m_Length += static_cast<uint32_t>(total);
    return true;
}

ProtocolBuffer& ProtocolBuffer::operator-=(ProtocolRsp& first)
{
    for (ProtocolRsp* node = &first; node != nullptr; node = node->m_Next) {
        if (node->m_Size > m_Length) {
            ClearFrom(node);
            break;
        }
        node->m_Data = m_Storage.get() + m_Start;
        m_Start += node->m_Size;
        m_Length -= node->m_Size;
    }
    return *this;
}

ProtocolRsp& ProtocolRsp::operator=(const ProtocolBuffer& buffer)
{
    const unsigned char* payload = buffer.GetData();
    const uint64_t length = buffer.GetLength();
    uint64_t offset = 0;
    for (ProtocolRsp* node = this; node != nullptr; node = node->m_Next) {
        if (offset >= length || offset + node->m_Size > length) {
            ClearFrom(node);
            break;
        }
        node->m_Data = payload + offset;
        offset += node->m_Size;
    }
    return *this;
}

ProtocolRsp& ProtocolRsp::operator+=(ProtocolRsp& other)
{
    ProtocolRsp* last = this;
    while (last->m_Next != nullptr) {
        last = last->m_Next;
    }
    last->m_Next = &other;
    return *this;
}

} // namespace kc::Protocol
