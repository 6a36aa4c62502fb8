// The one place through which the runtime and the communication libraries create and close
// their threads and report thread start, category and end.
#pragma once

#include <threadpacer/export.h>

#include <cstdint>

namespace Tiller::Utility::ThreadPacer {

// Accepted for the shape of the call and ignored: threads get the process's default attributes.
struct SecurityAttributes;

using StartRoutine = unsigned long (*)(void*);

// Categories that callers report for their threads; the values are the callers' business.
enum ThreadCategory : unsigned int
{
    ThreadCategoryUnspecified = 0,
};

// Starts a thread at once running start(argument). Stores its id through threadId when that
// pointer is not null (0 on failure). Returns the thread handle, or null when it cannot start.
THREADPACER_EXPORT void* CreateThread(SecurityAttributes* security, unsigned long stackSize,
                                      StartRoutine start, void* argument, unsigned long* threadId);

// Releases a handle from CreateThread. The thread itself is not stopped by this. Returns
// non-zero on success, 0 for a null handle.
THREADPACER_EXPORT int CloseHandle(void* thread);

// Waits for the end of a thread made by CreateThread; forever when timeoutMs is negative.
// True once it has ended.
THREADPACER_EXPORT bool WaitForThread(void* thread, int64_t timeoutMs);

// Scheduling hooks: they take their arguments and do nothing.
THREADPACER_EXPORT void Start(unsigned int a, unsigned int b, unsigned int c, unsigned int d);
THREADPACER_EXPORT void SetCategory(unsigned int threadId, ThreadCategory category);
THREADPACER_EXPORT void Remove(unsigned int threadId);

} // namespace Tiller::Utility::ThreadPacer
