// A link object of the communication emulation that records the calls and lets the test finish
// asynchronous ones.
#pragma once

#include <commemul_h2h/IOAbs.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Halyard::Test {

// The daemon's communications as the emulation's daemon side reaches them: each call is recorded
// as "<operation> <index> <n>"; asynchronous completions are kept for the test to call.
class RecordingIO final : public CommEmulH2H::Rpc::IOAbs
{
public:
    bool PriorityReadSync(int index, const kc::Core::DataList& list) override
    {
        return Record("ReadSync", index, list.size());
    }
    bool PriorityWriteSync(int index, const kc::Core::DataList& list) override
    {
        return Record("WriteSync", index, list.size());
    }
    bool PriorityReadAsync(int index, const kc::Core::DataList& list,
                           const kc::Core::Completion& completion) override
    {
        return Keep("ReadAsync", index, list, completion);
    }
    bool PriorityWriteAsync(int index, const kc::Core::DataList& list,
                            const kc::Core::Completion& completion) override
    {
        return Keep("WriteAsync", index, list, completion);
    }
    bool Execute(int index, const kc::Core::Command::Abs& command) override
    {
        Record("Execute", index, 0);
        return onExecute ? onExecute(index, command) : result;
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<kc::Core::DataList> lists;
    std::vector<kc::Core::Completion> completions;
    std::function<bool(int, const kc::Core::Command::Abs&)> onExecute;
    bool result = true;

private:
    bool Record(const char* what, int index, std::size_t count)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::string(what) + " " + std::to_string(index) + " " +
                        std::to_string(count));
        return result;
    }
    bool Keep(const char* what, int index, const kc::Core::DataList& list,
              const kc::Core::Completion& completion)
    {
        const bool started = Record(what, index, list.size());
        std::lock_guard<std::mutex> lock(mutex);
        lists.push_back(list);
        if (started) {
            completions.push_back(completion);
        }
        return started;
    }
};

} // namespace Halyard::Test
