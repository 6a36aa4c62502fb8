/*
 * Checks the lock on its own with two or three threads, then through the error manager, where a
 * notification publishes again while another thread registers an observer. The direct tests wait
 * until the lock itself counts a blocked thread, so each check runs in a known state and not after
 * a guessed delay. Together they fix the preference order: a waiting writer holds off neither a
 * nested read lock nor newly arriving readers.
 */
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <error/ObserverAbs.h>
#include <error/detail/ReadWriteLock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using kc::Error::detail::ReadWriteLock;

// Waits for a state another thread reaches; false after a generous limit.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        // The condition is tested before the deadline, so a state already reached succeeds without
        // any sleep.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ReadWriteLockTest, AWriterKeepsReadersOutUntilItLeaves)
{
    ReadWriteLock lock;
    lock.WriteLock();
    std::atomic<bool> read{false};
    std::thread reader([&] {
        lock.ReadLock();
        read = true;
        lock.ReadUnlock();
    });
    ASSERT_TRUE(WaitUntil([&] { return lock.WaitingReaders() == 1; }));
    // The flag is set only after ReadLock returns, so false here means the reader is still
    // blocked.
    EXPECT_FALSE(read);
    lock.WriteUnlock();
    reader.join();
    EXPECT_TRUE(read);
}

TEST(ReadWriteLockTest, AReaderLocksAgainWhileAWriterWaits)
{
    ReadWriteLock lock;
    lock.ReadLock();
    std::atomic<bool> wrote{false};
    std::thread writer([&] {
        lock.WriteLock();
        wrote = true;
        lock.WriteUnlock();
    });
    ASSERT_TRUE(WaitUntil([&] { return lock.WaitingWriters() == 1; }));

    // If a waiting writer held off new readers, this thread would hang: it would wait for the
    // writer, which waits for the first read lock.
    lock.ReadLock();
    lock.ReadUnlock();
    // One of the two read locks is still held, so the writer must stay out until the second
    // ReadUnlock.
    EXPECT_FALSE(wrote);
    lock.ReadUnlock();
    writer.join();
    EXPECT_TRUE(wrote);
}

TEST(ReadWriteLockTest, WaitingReadersGoBeforeAWaitingWriter)
{
    ReadWriteLock lock;
    lock.WriteLock();
    std::mutex orderMutex;
    std::vector<std::string> order;
    auto note = [&](const char* who) {
        std::lock_guard guard(orderMutex);
        order.push_back(who);
    };
    std::thread writer([&] {
        lock.WriteLock();
        note("writer");
        lock.WriteUnlock();
    });
    // The writer is queued before the reader thread even starts, so first come, first served would
    // give the opposite order.
    ASSERT_TRUE(WaitUntil([&] { return lock.WaitingWriters() == 1; }));
    std::thread reader([&] {
        lock.ReadLock();
        note("reader");
        lock.ReadUnlock();
    });
    ASSERT_TRUE(WaitUntil([&] { return lock.WaitingReaders() == 1; }));

    lock.WriteUnlock();
    reader.join();
    writer.join();
    EXPECT_EQ(order, (std::vector<std::string>{"reader", "writer"}));
}

class TextMessage : public kc::Error::MessageAbs
{
public:
    explicit TextMessage(const std::string& text) : MessageAbs(kc::Error::ECL(4), kc::Error::NoECN)
    {
        AddMessage(145, text);
    }
};

// Publishes a follow-up message from inside its notification, once.
class RepublishingObserver : public kc::Error::ObserverAbs
{
public:
    explicit RepublishingObserver(std::function<void()> whileNotified)
        : m_WhileNotified(std::move(whileNotified))
    {}
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>& message) override
    {
        // Recording comes before publishing: the nested notification then finds two texts and
        // stops, which keeps the recursion to one level.
        texts.push_back(message->GetMessageW());
        if (texts.size() == 1) {
            m_WhileNotified();
            auto& errors = kc::Error::Manager::Instance();
            errors.Publish(errors.Add(std::make_shared<TextMessage>("follow-up")));
        }
    }
    std::vector<std::string> texts;

private:
    std::function<void()> m_WhileNotified;
};

class Silent : public kc::Error::ObserverAbs
{
public:
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>&) override {}
};

TEST(ReadWriteLockTest, AnObserverPublishesAgainWhileARegistrationWaits)
{
    kc::Error::Manager::Destroy();
    auto& errors = kc::Error::Manager::Instance();
    // Declared outside the callback because the thread starts during a notification but can only
    // be joined after Publish has returned.
    std::thread registering;
    auto observer = std::make_shared<RepublishingObserver>([&] {
        registering = std::thread([&] { errors.RegisterObserver(std::make_shared<Silent>()); });
        // Time for the registration to block on the lock; the direct lock test above proves the
        // waiting case without relying on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    errors.RegisterObserver(observer);

    errors.Publish(errors.Add(std::make_shared<TextMessage>("first")));
    // Joined before Destroy, since the thread still uses the manager through the reference.
    registering.join();
    EXPECT_EQ(observer->texts, (std::vector<std::string>{"first", "follow-up"}));
    kc::Error::Manager::Destroy();
}

} // namespace
