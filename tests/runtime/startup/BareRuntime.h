// A runtime over the run mode's factory and its tag module, with no project loaded.
#pragma once

#include <startup/RunModeFactory.h>
#include <startup/TagModule.h>

#include <app/RuntimeImpl.h>

#include <memory>

namespace Halyard::Test {

struct BareRuntime
{
    std::shared_ptr<Factory::Base> factory = Factory::Create(Factory::RuntimeWithGui);
    std::shared_ptr<Tag::ModuleAbs> tags = factory->GetTagModule();
    RuntimeImpl runtime{
        false, false, false, factory, tags->GetControlStatusService(), tags->GetConnectionStatus(),
        false};
};

} // namespace Halyard::Test
