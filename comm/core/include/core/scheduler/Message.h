// The scheduler message interface and the stop message.
#pragma once

#include <memory>

namespace kc::Scheduler::MultiQueue {

class ImplicitWriteQueue;

namespace Message {

// Always held through shared references. Process and Abandon run at most once in total for a
// request: a request with an answer ignores Abandon after it was answered.
class Abs
{
public:
    virtual ~Abs() = default;
    // Performs the message on the scheduler thread.
    virtual void Process() = 0;
    // True only for the stop message.
    virtual bool IsStop() const { return false; }
    // The sub-queue: 0 stop, 1 control, 2 reads and writes, 3 implicit writes.
    virtual int GetQueueIndex() const = 0;
    // Index 3 only: called with the implicit-write sub-queue in place of queuing the message.
    virtual void ApplyTo(ImplicitWriteQueue&) {}
    // The message will never be processed (the scheduler has ended): answer false or empty.
    virtual void Abandon() {}

protected:
    Abs() = default;
    Abs(const Abs&) = default;
    Abs& operator=(const Abs&) = default;
};

using Ptr = std::shared_ptr<Abs>;

// Posted when the scheduler is destroyed; overtakes everything else.
class Done final : public Abs
{
public:
    void Process() override {}
    bool IsStop() const override { return true; }
    int GetQueueIndex() const override { return 0; }
};

} // namespace Message

} // namespace kc::Scheduler::MultiQueue
