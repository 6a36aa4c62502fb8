/*
 * Uses the error manager from several threads at once to check that adding, publishing,
 * registering and the creation of the single instance hold up together. Workers share one store
 * while another thread keeps registering and removing observers, and the counts are compared once
 * all have been joined. The instance outlives a test, so both tests destroy it before and after.
 */
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <error/ObserverAbs.h>
#include <error/Proxy.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class TextMessage : public kc::Error::MessageAbs
{
public:
    explicit TextMessage(const std::string& text) : MessageAbs(kc::Error::ECL(4), kc::Error::NoECN)
    {
        AddMessage(145, text);
    }
};

class Counter : public kc::Error::ObserverAbs
{
public:
    void Notify(const std::shared_ptr<kc::Error::MessageAbs>& message) override
    {
        // Evicted numbers arrive as "Error not resolvable": every publish still notifies.
        if (!message->GetMessageW().empty()) {
            ++count;
        }
    }
    // Atomic because Notify runs on whichever worker is publishing.
    std::atomic<int> count{0};
};

TEST(ErrorConcurrencyTest, ThreadsAddPublishAndRegisterAtOnce)
{
    kc::Error::Manager::Destroy();
    auto& errors = kc::Error::Manager::Instance();
    auto counter = std::make_shared<Counter>();
    errors.RegisterObserver(counter);

    constexpr int Threads = 4;
    constexpr int PerThread = 300;
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        // Runs until the workers have been joined, so the observer list keeps changing while they
        // publish.
        while (!stop) {
            auto passing = std::make_shared<Counter>();
            errors.RegisterObserver(passing);
            errors.UnregisterObserver(passing);
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        // The thread number is captured by value, because the loop variable changes and ends while
        // the worker still runs.
        workers.emplace_back([&, t] {
            const kc::Error::Proxy proxy("Comm");
            for (int i = 0; i < PerThread; ++i) {
                const int ecn = errors.Add(
                    std::make_shared<TextMessage>(std::to_string(t) + "/" + std::to_string(i)));
                if (i % 2 == 0) {
                    proxy.Publish(ecn);
                } else {
                    errors.GetErrorMessage(ecn);
                    errors.GetLastErrorMessage();
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    stop = true;
    churn.join();

    // Only even steps publish: 4 threads with 150 each make 600 notifications. The short-lived
    // counters keep counts of their own.
    EXPECT_EQ(counter->count, Threads * PerThread / 2);
    int left = 0;
    while (errors.GetAndPopLastErrorMessage()) {
        ++left;
    }
    // The store holds at most 21 messages, however many were added.
    EXPECT_LE(left, 21);
    kc::Error::Manager::Destroy();
}

TEST(ErrorConcurrencyTest, InstanceIsMadeOnceUnderARace)
{
    kc::Error::Manager::Destroy();
    std::vector<std::thread> threads;
    // Sized up front so that each thread writes an element of its own and the vector never
    // reallocates.
    std::vector<kc::Error::detail::Manager*> seen(8, nullptr);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] { seen[t] = &kc::Error::Manager::Instance(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (auto* manager : seen) {
        EXPECT_EQ(manager, seen[0]);
    }
    kc::Error::Manager::Destroy();
}

} // namespace
