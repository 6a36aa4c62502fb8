/*
 * Passes whole messages, each with at most one file descriptor, over a Unix socket pair, and
 * shares memory blocks between processes through memfd mappings. The two work together: a block's
 * descriptor can travel with Send, and the side that gets it from Read can give it to MapReadOnly.
 * Channel and block own their descriptor, with -1 for none, and close it when destroyed.
 */
#include "platform/MessageChannel.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Large enough for any message of the helpers' links (a frame notice, an address).
constexpr std::size_t MaxMessage = 64 * 1024;

} // namespace

MessageChannel::~MessageChannel()
{
    Close();
}

MessageChannel::MessageChannel(MessageChannel&& other) noexcept : m_Descriptor(other.m_Descriptor)
{
    other.m_Descriptor = -1;
}

MessageChannel& MessageChannel::operator=(MessageChannel&& other) noexcept
{
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        Close();
        m_Descriptor = other.m_Descriptor;
        other.m_Descriptor = -1;
    }
    return *this;
}

bool MessageChannel::CreatePair(MessageChannel& first, MessageChannel& second)
{
    int pair[2];
    // SOCK_SEQPACKET keeps message boundaries, so one Send is matched by one Read without a length
    // prefix.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        return false;
    }
    first = MessageChannel(pair[0]);
    second = MessageChannel(pair[1]);
    return true;
}

void MessageChannel::Close()
{
    if (m_Descriptor >= 0) {
        close(m_Descriptor);
        m_Descriptor = -1;
    }
}

// Unlike Close, this keeps the descriptor number taken, while a thread that polls in Read wakes up
// to the end of the connection.
void MessageChannel::Shutdown()
{
    if (m_Descriptor >= 0) {
        shutdown(m_Descriptor, SHUT_RDWR);
    }
}

bool MessageChannel::Send(const void* data, std::size_t size, int descriptor)
{
    // An empty message is refused because Read takes a receive of 0 bytes for the end of the
    // connection.
    if (m_Descriptor < 0 || size == 0 || size > MaxMessage) {
        return false;
    }
    iovec part{const_cast<void*>(data), size};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (descriptor >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        cmsghdr* entry = CMSG_FIRSTHDR(&header);
        entry->cmsg_level = SOL_SOCKET;
        entry->cmsg_type = SCM_RIGHTS;
        entry->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(entry), &descriptor, sizeof(int));
    }
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a vanished peer into a false result instead of a SIGPIPE. The
        // descriptor sent stays open here and remains the caller's to close.
        sent = sendmsg(m_Descriptor, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
}

MessageChannel::Receive MessageChannel::Read(Message& message, int timeoutMs)
{
    message.bytes.clear();
    message.descriptor = -1;
    if (m_Descriptor < 0) {
        return Receive::Closed;
    }
    pollfd entry{m_Descriptor, POLLIN, 0};
    int ready;
    do {
        ready = poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return Receive::Closed;
    }
    if (ready == 0) {
        return Receive::Nothing;
    }
    message.bytes.resize(MaxMessage);
    iovec part{message.bytes.data(), message.bytes.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    ssize_t got;
    do {
        // Another reader may take the message after poll reported it; MSG_DONTWAIT then gives
        // Nothing instead of a blocked call.
        got = recvmsg(m_Descriptor, &header, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    // Looked at before the result is judged, so that a descriptor that came with a cut-off message
    // is known and can be closed below.
    for (cmsghdr* item = CMSG_FIRSTHDR(&header); item != nullptr;
         item = CMSG_NXTHDR(&header, item)) {
        if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_RIGHTS &&
            item->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(&message.descriptor, CMSG_DATA(item), sizeof(int));
        }
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return Receive::Nothing;
    }
    if (got <= 0 || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        if (message.descriptor >= 0) {
            close(message.descriptor);
            message.descriptor = -1;
        }
        message.bytes.clear();
        return Receive::Closed;
    }
    message.bytes.resize(static_cast<std::size_t>(got));
    return Receive::Message;
}

void CloseDescriptor(int descriptor)
{
    if (descriptor >= 0) {
        close(descriptor);
    }
}

SharedMemory::~SharedMemory()
{
    Release();
}

bool SharedMemory::Create(const std::string& name, std::size_t size)
{
    Release();
    const int descriptor = memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0) {
        return false;
    }
    if (size == 0 || ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
        close(descriptor);
        return false;
    }
    // The reader maps what it was told; the block must not shrink under it.
    fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (data == MAP_FAILED) {
        close(descriptor);
        return false;
    }
    // Set only once the mapping exists, so that a failed Create leaves the block empty.
    m_Descriptor = descriptor;
    m_Size = size;
    m_Data = static_cast<std::uint8_t*>(data);
    return true;
}

// Takes ownership of a valid descriptor even on failure, which closes it, so the caller must not.
bool SharedMemory::MapReadOnly(int descriptor, std::size_t size)
{
    Release();
    if (descriptor < 0) {
        return false;
    }
    struct stat info
    {
    };
    // Touching a mapped page beyond the end of the file raises SIGBUS, so a claimed 8192 bytes
    // over a 4096-byte file are refused. A negative st_size is ruled out before the cast would
    // make it huge.
    if (size == 0 || fstat(descriptor, &info) != 0 || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) < size) {
        close(descriptor);
        return false;
    }
    void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor, 0);
    if (data == MAP_FAILED) {
        close(descriptor);
        return false;
    }
    m_Descriptor = descriptor;
    m_Size = size;
    m_Data = static_cast<std::uint8_t*>(data);
    return true;
}

void SharedMemory::Release()
{
    if (m_Data != nullptr) {
        munmap(m_Data, m_Size);
        m_Data = nullptr;
    }
    if (m_Descriptor >= 0) {
        close(m_Descriptor);
        m_Descriptor = -1;
    }
    m_Size = 0;
}

} // namespace Platform
