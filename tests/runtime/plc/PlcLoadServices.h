// The run mode's neighbours of a project load, with the real communications step: the load's
// communications are created through the communication manager, and the tag step is the test's.
#pragma once

#include <app/Configuration.h>
#include <plc/CommunicationLoad.h>
#include <project/ProjectDeserializer.h>
#include <project/TagModelSink.h>
#include <tags/ValueManagerImpl.h>

#include <support/FakeLoadServices.h>

#include <functional>
#include <memory>
#include <string>

namespace Halyard::Test {

class PlcLoadServices final : public Project::LoadServicesAbs
{
public:
    PlcLoadServices()
        : systemValues(std::make_shared<FakeSystemValueCreator>()),
          load(std::make_shared<Plc::VuzeZavovedKCJWrapper>())
    {}

    std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                          const std::string&) override
    {
        return std::make_shared<Configuration>(runtime.GetServiceView());
    }
    std::shared_ptr<Tag::SystemValueCreatorAbs> CreateSystemValueFactory(Runtime&) override
    {
        return systemValues;
    }
    Tag::ValueManager& GetValueManager() override { return values; }
    bool CreateCommunications(Runtime& runtime, Project::SectionStream& stream,
                              const Project::ProjectHeader& header) override
    {
        return load.Create(runtime, stream, header);
    }
    bool SetUpTags(Runtime& runtime, const Tag::TagModelSink& sink) override
    {
        return !setUpTags || setUpTags(runtime, sink);
    }

    std::shared_ptr<FakeSystemValueCreator> systemValues;
    Tag::ValueManagerImpl values;
    Plc::CommunicationLoad load;
    // Empty: the tags need nothing further.
    std::function<bool(Runtime&, const Tag::TagModelSink&)> setUpTags;
};

} // namespace Halyard::Test
