// Scripted protocol client: records every request with the fake time, answers from a script and
// can run a hook inside a request (a message arriving during a cyclic turn).
#pragma once

#include "FakeAddress.h"

#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <platform/Clock.h>
#include <platform/Thread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Halyard::Test {

class FakeClient
{
public:
    struct Call
    {
        char op; // 'R' or 'W'
        uint16_t word;
        uint32_t tick;
        Platform::ThreadId thread;
        int32_t bits = 0;
    };

    // Every request that covers this word (a register, or a coil's position) answers an error
    // of the class (kept until Succeed); times > 0 limits it to that many requests.
    void Fail(uint16_t word, int errorClass, int times = -1)
    {
        std::lock_guard lock(m_Mutex);
        m_Failures[word] = {errorClass, times};
    }
    void Succeed(uint16_t word)
    {
        std::lock_guard lock(m_Mutex);
        m_Failures.erase(word);
        m_Refused.erase(word);
    }
    // As Fail, but the PLC answers: it refuses the request (a Modbus exception).
    void Refuse(uint16_t word, int errorClass = 5)
    {
        Fail(word, errorClass);
        std::lock_guard lock(m_Mutex);
        m_Refused.insert(word);
    }
    // Fake milliseconds each request takes (needs a fake clock that SleepMs advances).
    void SetRequestMs(uint32_t ms) { m_RequestMs = ms; }
    // Runs inside every request, after it is recorded, on the scheduler thread.
    void SetHook(std::function<void(const Call&)> hook) { m_Hook = std::move(hook); }
    // Throws from the next request.
    void ThrowOnNextRequest(bool standard) { m_Throw = standard ? 1 : 2; }

    template <class Tag> int Read(const Tag& tag) { return Request('R', tag); }
    template <class Tag> int Write(const Tag& tag) { return Request('W', tag); }

    void UpdateCommunicationState(int served, int failed, int handle)
    {
        std::lock_guard lock(m_Mutex);
        m_Served += served;
        if (handle != 0) {
            m_Failed += failed;
        }
        m_State = handle == 0 || handle == m_Refusal;
        ++m_StateUpdates;
    }
    bool IsRefusal(int handle) const
    {
        std::lock_guard lock(m_Mutex);
        return handle != 0 && handle == m_Refusal;
    }

    std::vector<Call> Calls() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Calls;
    }
    // "R100 W101 ..." of the requests so far.
    std::string Trace() const
    {
        std::string text;
        for (const auto& call : Calls()) {
            text += (text.empty() ? "" : " ") + std::string(1, call.op) + std::to_string(call.word);
        }
        return text;
    }
    std::size_t Count() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Calls.size();
    }
    int Served() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Served;
    }
    int Failed() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Failed;
    }
    bool State() const
    {
        std::lock_guard lock(m_Mutex);
        return m_State;
    }
    int StateUpdates() const
    {
        std::lock_guard lock(m_Mutex);
        return m_StateUpdates;
    }
    void Clear()
    {
        std::lock_guard lock(m_Mutex);
        m_Calls.clear();
    }

private:
    template <class Tag> int Request(char op, const Tag& tag)
    {
        if (int kind = m_Throw.exchange(0); kind != 0) {
            if (kind == 1) {
                throw std::runtime_error("client broke");
            }
            throw 42;
        }
        const FakeAddress& address = *tag.GetAddress();
        const Call call{op, address.word, Platform::Clock().TickMs(), Platform::CurrentThreadId(),
                        tag.GetSize()};
        // The words (or coil positions) the request covers: [first, last].
        const int64_t first =
            address.IsBitArea() ? int64_t{address.word} + address.bit : int64_t{address.word};
        const int64_t last =
            address.IsBitArea()
                ? first + std::max<int64_t>(call.bits, 1) - 1
                : first + std::max<int64_t>((int64_t{address.bit} + call.bits + 15) / 16, 1) - 1;
        int errorClass = 0;
        bool refused = false;
        {
            std::lock_guard lock(m_Mutex);
            m_Refusal = 0;
            m_Calls.push_back(call);
            auto failure =
                m_Failures.lower_bound(static_cast<uint16_t>(std::min<int64_t>(first, 0xFFFF)));
            if (failure != m_Failures.end() && failure->first > last) {
                failure = m_Failures.end();
            }
            if (failure != m_Failures.end()) {
                errorClass = failure->second.first;
                refused = m_Refused.count(failure->first) != 0;
                if (failure->second.second > 0 && --failure->second.second == 0) {
                    m_Failures.erase(failure);
                }
            }
        }
        if (m_Hook) {
            m_Hook(call);
        }
        if (m_RequestMs != 0) {
            Platform::Clock().SleepMs(m_RequestMs);
        }
        if (errorClass == 0) {
            return 0;
        }
        auto message = std::make_shared<kc::Error::MessageAbs>(
            static_cast<kc::Error::ECL>(errorClass), kc::Error::NoECN);
        message->AddMessage(kc::Error::Language::Default,
                            (refused ? "request refused at word " : "request failed at word ") +
                                std::to_string(call.word));
        const int handle = kc::Error::Manager::Instance().Add(message);
        if (refused) {
            std::lock_guard lock(m_Mutex);
            m_Refusal = handle;
        }
        return handle;
    }

    mutable std::mutex m_Mutex;
    std::vector<Call> m_Calls;
    std::map<uint16_t, std::pair<int, int>> m_Failures;
    std::set<uint16_t> m_Refused;
    int m_Refusal = 0;
    std::atomic<uint32_t> m_RequestMs{0};
    std::function<void(const Call&)> m_Hook;
    std::atomic<int> m_Throw{0};
    int m_Served = 0;
    int m_Failed = 0;
    bool m_State = false;
    int m_StateUpdates = 0;
};

struct FakePolicies
{
    using Address = FakeAddress;
    using Client = FakeClient;
};

} // namespace Halyard::Test
