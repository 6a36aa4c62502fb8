/*
 * Creates the core module, whose destruction also destroys the shared TaskQueue.
 */
#include <app/CoreModule.h>

#include <services/TaskQueue.h>

namespace Tiller::Core {

Module::~Module()
{
    Tiller::Utility::TaskQueue::Destroy();
}

std::shared_ptr<Module> CreateCoreModule()
{
    return std::make_shared<Module>();
}

} // namespace Tiller::Core
