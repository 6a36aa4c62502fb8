// System calls on socket handles shared by the socket classes: waits, modes, whole-call retries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace kc::Protocol::detail {

// No limit for a wait.
constexpr int64_t WaitForever = -1;

// Waits until one of events (poll flags) is reported or timeoutUs has passed, resuming after
// signals with the time that is left. 1 with the reported flags in revents, 0 time-out,
// -1 failed wait (errno set).
int WaitForEvents(int handle, short events, int64_t timeoutUs, short& revents);

// A TCP socket over IPv4 with TCP_NODELAY and close-on-exec; -1 with errno on failure.
int CreateTcpSocket();

// False with errno when the mode cannot be changed.
bool SetNonBlocking(int handle, bool on);

// send with MSG_NOSIGNAL (a closed peer gives EPIPE, never SIGPIPE) and flags, resumed after
// signals.
ssize_t SendSome(int handle, const void* data, size_t length, int flags = 0);
// recv resumed after signals.
ssize_t RecvSome(int handle, void* buffer, size_t length, int flags);

// Shuts both directions down; errno is kept.
void ShutdownBoth(int handle);
// Closes once: on Linux the handle is gone even when close reports EINTR. errno is kept.
void CloseQuietly(int handle);

// The pending error of a socket (SO_ERROR), or the errno of reading it.
int PendingError(int handle);
// The result of a non-blocking connect that polled writable: 0 when connected, else an errno.
// Writable alone does not mean connected on Linux: a refused or reset attempt is writable too and
// leaves its error in SO_ERROR, and a socket shut down meanwhile has no peer.
int ConnectOutcome(int handle);

// Microseconds of the monotonic clock that the waits run on.
int64_t MonotonicUs();

} // namespace kc::Protocol::detail
