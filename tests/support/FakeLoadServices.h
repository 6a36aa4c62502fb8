// The run mode and the neighbours of a project read, for suites that read whole projects: the
// real configuration by default, a fresh value pool, a system-value factory that makes plain
// values, and a record of the calls to the neighbours that are not built here.
#pragma once

#include <app/Configuration.h>
#include <app/Runtime.h>
#include <project/ProjectDeserializer.h>
#include <project/TagModelSink.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueManagerImpl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

// Bool values false, uint32 values holding their id, text values "system <id>".
class FakeSystemValueCreator final : public Tag::SystemValueCreatorAbs
{
public:
    Tag::Value::OwnedPtr CreateBool(uint32_t id) override
    {
        calls.push_back("bool " + std::to_string(id));
        // Each request makes a new value and passes its ownership to the caller. Asking twice for
        // one id gives two independent values and two lines in calls.
        return Tag::Value::OwnedPtr(new Tag::NumericValueImpl<bool>(false));
    }
    Tag::Value::OwnedPtr CreateUInt32(uint32_t id) override
    {
        calls.push_back("uint32 " + std::to_string(id));
        return Tag::Value::OwnedPtr(new Tag::NumericValueImpl<uint32_t>(id));
    }
    Tag::Value::OwnedPtr CreateText(uint32_t id) override
    {
        calls.push_back("text " + std::to_string(id));
        return Tag::Value::OwnedPtr(new Tag::StringValue("system " + std::to_string(id), 32));
    }

    std::vector<std::string> calls;
};

// Neighbours that return a bool go through Step and can be made to fail by name; the others only
// leave a line or hand out an object. None of them reads from the section stream it is given, so
// the stream's position is left as the project reader set it.
class FakeLoadServices final : public Project::LoadServicesAbs
{
public:
    using ConfigurationMaker =
        std::function<std::shared_ptr<ConfigurationAbs>(Runtime&, const std::string&)>;

    // The factory exists from the start and is shared, so a test can read its calls after the load
    // as well as before.
    FakeLoadServices() : systemValues(std::make_shared<FakeSystemValueCreator>()) {}

    std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                          const std::string& baseName) override
    {
        calls.push_back("configuration " + baseName);
        // The line above is recorded whichever way the configuration is made. A test's own maker
        // gets the runtime and the base name; the real configuration gets only the runtime's
        // service view.
        if (makeConfiguration) {
            return makeConfiguration(runtime, baseName);
        }
        return std::make_shared<Configuration>(runtime.GetServiceView());
    }
    std::shared_ptr<Tag::SystemValueCreatorAbs> CreateSystemValueFactory(Runtime&) override
    {
        return systemValues;
    }
    // The pool is a member, so the values in it last no longer than this object. Whatever uses the
    // loaded tags must be gone before it.
    Tag::ValueManager& GetValueManager() override { return values; }
    void SetSplashStatus(const std::string& text) override { calls.push_back("splash " + text); }
    void AttachUserManagement(Runtime&) override { calls.push_back("attach users"); }
    void SetTouchDisplaySize(Runtime&, uint32_t width, uint32_t height) override
    {
        calls.push_back("touch " + std::to_string(width) + "x" + std::to_string(height));
    }
    void PrepareGraphBlockFiles(Runtime&) override { calls.push_back("graph block files"); }

    void ReadSystemMessages(Runtime&, Project::SectionStream&, Project::SectionRef section) override
    {
        // Only the section's count is noted: a section with 3 entries gives "system messages 3".
        calls.push_back("system messages " + std::to_string(section.count));
    }
    void CreateLogServer(Runtime&) override { calls.push_back("log server"); }
    bool CreateCommunications(Runtime&, Project::SectionStream&,
                              const Project::ProjectHeader&) override
    {
        return Step("communications");
    }
    bool SetUpTags(Runtime&, const Tag::TagModelSink& sink) override
    {
        // Both are taken over before Step decides the result, so a test can examine them even when
        // "tags" is the failing step.
        tagList = sink.GetTagList();
        startupRead = sink.GetStartupReadMap();
        return Step("tags");
    }
    void ApplyTouchSetting(Runtime&, bool enabled, uint32_t tagId) override
    {
        // The bool is written as 1 or 0: enabled with tag 12 gives "touch setting 1 12".
        calls.push_back("touch setting " + std::to_string(enabled) + " " + std::to_string(tagId));
    }
    bool ReadParameterLists(Runtime&, Project::SectionStream&, Project::SectionRef) override
    {
        return Step("parameter lists");
    }
    bool CheckRecipes(Runtime&, Project::SectionStream&, const Project::ProjectHeader&) override
    {
        return Step("recipes");
    }
    bool LoadScripts(Runtime&, Project::SectionStream&, const Project::ProjectHeader&) override
    {
        return Step("scripts");
    }
    bool CreateGraphBlocks(Runtime&, Project::SectionStream&, Project::SectionRef) override
    {
        return Step("graph blocks");
    }
    bool ReadUsers(Runtime&, Project::SectionStream&, const Project::ProjectHeader&) override
    {
        return Step("users");
    }

    // The step of this name gives false.
    std::string failingStep;
    // Empty: the real configuration of the runtime.
    ConfigurationMaker makeConfiguration;
    std::shared_ptr<FakeSystemValueCreator> systemValues;
    Tag::ValueManagerImpl values;
    std::vector<std::string> calls;
    // What the tags were set up with.
    std::vector<Tag::TagListEntry> tagList;
    // Holds plain pointers to values owned elsewhere, and one key may have several of them.
    std::multimap<uint32_t, Tag::Value*> startupRead;

private:
    // Records the name before comparing, so a failing step still appears in calls. With
    // failingStep set to "recipes", CheckRecipes adds "recipes" and gives false while the other
    // steps give true. The name must match exactly, and names of neighbours that don't come
    // through here, such as "log server", have no effect.
    bool Step(const std::string& name)
    {
        calls.push_back(name);
        return name != failingStep;
    }
};

} // namespace Halyard::Test
