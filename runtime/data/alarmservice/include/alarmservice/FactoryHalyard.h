// The alarm factory of the plain runtime (run mode 0) and the application's alarm step.
#pragma once

#include <alarms/ServiceAbs.h>

#include <memory>

class Runtime;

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

// Asks the factory for the service and stores it as the runtime's alarm sink; an empty result
// throws ShutDownError. HistoryLoadingFailed leaves to the caller.
void SetUpAlarmSink(Runtime& runtime, FactoryAbs& factory);

} // namespace Alarm
