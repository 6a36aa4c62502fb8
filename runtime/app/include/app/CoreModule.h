// The module that ties the process-wide task queue's life to the application's.
#pragma once

#include <memory>

namespace Tiller::Core {

// The common base of the run-mode factories' modules.
class ModuleBase
{
public:
    virtual ~ModuleBase() = default;
};

class Module final : public ModuleBase
{
public:
    Module() = default;
    // Destroys the task queue singleton; a later TaskQueue::Instance builds a new one.
    ~Module() override;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
};

// What every run mode's factory answers for the core module: one allocation for the module and
// its control block.
std::shared_ptr<Module> CreateCoreModule();

} // namespace Tiller::Core
