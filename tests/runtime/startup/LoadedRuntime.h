// The normal runtime as the start-up makes it, for the peer suites that load a prjgen project:
// the run-mode factory's modules in the start-up's order, a runtime over them and the project
// load over the factory's products. Joins the start-up read, which writes the runtime's system
// values, then ends the runtime's script service before the host it runs over, then the load's
// services, then the tag module.
#pragma once

#include <startup/DeserializationFactory.h>
#include <startup/LoadServices.h>
#include <startup/RunModeFactory.h>
#include <startup/TagModule.h>

#include <app/RuntimeImpl.h>

#include <support/ReadProject.h>

#include <memory>
#include <string>

namespace Halyard::Test {

struct LoadedRuntime
{
    LoadedRuntime()
    {
        factory->GetCoreModule();
        factory->GetH2HModule(0);
        tags = factory->GetTagModule();
        factory->GetCommEmulModule();
        runtime = std::make_unique<RuntimeImpl>(false, false, false, factory,
                                                tags->GetControlStatusService(),
                                                tags->GetConnectionStatus(), false);
        factory->AttachRuntime(runtime.get());
        services = std::make_unique<Startup::LoadServices>(
            factory, factory->CreateDeserializationFactory(), factory->CreateTagFactory());
    }
    ~LoadedRuntime()
    {
        factory->AttachRuntime(nullptr);
        services->StopStartupRead();
        runtime.reset();
        services.reset();
    }
    LoadedRuntime(const LoadedRuntime&) = delete;
    LoadedRuntime& operator=(const LoadedRuntime&) = delete;

    bool Load(const std::string& projectDir)
    {
        return ReadProject(projectDir, *runtime, *services);
    }

    std::shared_ptr<Factory::Base> factory = Factory::Create(Factory::RuntimeWithGui);
    std::shared_ptr<Tag::ModuleAbs> tags;
    std::unique_ptr<RuntimeImpl> runtime;
    std::unique_ptr<Startup::LoadServices> services;
};

} // namespace Halyard::Test
