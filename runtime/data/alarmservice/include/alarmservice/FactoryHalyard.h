// The alarm factory of the plain runtime (run mode 0) and the application's alarm step.
#pragma once

#include <alarms/ServiceAbs.h>

#include <memory>

class Runtime;

namespace H2H {
class RpcClient;
}

namespace Tiller::Utility {
class TaskQueueAbs;
}

namespace Alarm {

class FactoryAbs
{
public:
    virtual ~FactoryAbs() = default;
    // Empty when no history memory was made.
    virtual std::shared_ptr<ServiceAbs> Create(Runtime& runtime) = 0;
};

// The history memory in the data directory's regions, the do-nothing sender.
class FactoryHalyard final : public FactoryAbs
{
public:
    std::shared_ptr<ServiceAbs> Create(Runtime& runtime) override;
};

// The web daemons (run modes 1 and 2): the plain runtime's history memory, and every change
// pushed to the web-server processes over the link, whose requests it serves.
class FactoryHalyardDaemon final : public FactoryAbs
{
public:
    // The queue runs the GUI thread's work: the process's task queue when none is given.
    explicit FactoryHalyardDaemon(std::shared_ptr<H2H::RpcClient> endpoint,
                                  Tiller::Utility::TaskQueueAbs* queue = nullptr);
    std::shared_ptr<ServiceAbs> Create(Runtime& runtime) override;

private:
    std::shared_ptr<H2H::RpcClient> m_Endpoint;
    Tiller::Utility::TaskQueueAbs* m_Queue;
};

// The web-server process (run mode 3): no history memory; a copy of the daemon's history,
// fetched at once (GettingHistoryFailed when that fails) and kept in step by its pushes.
class FactoryHWS final : public FactoryAbs
{
public:
    explicit FactoryHWS(std::shared_ptr<H2H::RpcClient> endpoint,
                        Tiller::Utility::TaskQueueAbs* queue = nullptr);
    std::shared_ptr<ServiceAbs> Create(Runtime& runtime) override;

private:
    std::shared_ptr<H2H::RpcClient> m_Endpoint;
    Tiller::Utility::TaskQueueAbs* m_Queue;
};

// Asks the factory for the service and stores it as the runtime's alarm sink; an empty result
// throws ShutDownError. HistoryLoadingFailed leaves to the caller.
void SetUpAlarmSink(Runtime& runtime, FactoryAbs& factory);

} // namespace Alarm
