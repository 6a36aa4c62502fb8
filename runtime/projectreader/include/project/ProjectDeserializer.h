// Turns the project header and the open project stream into the state of the running system:
// the runtime's settings and tables, the configuration, and the tags in the value pool.
#pragma once

#include <project/ProjectHeader.h>

#include <cstdint>
#include <memory>
#include <string>

class ConfigurationAbs;
class Runtime;

namespace Tiller::Utility {
class TextFile;
} // namespace Tiller::Utility

namespace SF::detail {
class Permissions;
}

namespace Tag {
class SystemValueCreatorAbs;
class TagModelSink;
class ValueManager;
} // namespace Tag

namespace Project {

class SectionStream;

// What the project read asks of the run mode and of the subsystems around the load: the
// configuration and the system-value factory of the run mode, the value pool, the splash screen,
// the touch manager, and the sections that communications, tags, parameter lists, recipes,
// scripts, graph blocks and users read themselves.
class LoadServicesAbs
{
public:
    virtual ~LoadServicesAbs() = default;

    // The configuration of (runtime, project base name); null when the run mode has none.
    virtual std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                                  const std::string& baseName) = 0;
    virtual std::shared_ptr<Tag::SystemValueCreatorAbs>
    CreateSystemValueFactory(Runtime& runtime) = 0;
    virtual Tag::ValueManager& GetValueManager() = 0;
    virtual void SetSplashStatus(const std::string&) {}
    virtual void AttachUserManagement(Runtime&) {}
    virtual void SetTouchDisplaySize(Runtime&, uint32_t /*width*/, uint32_t /*height*/) {}
    virtual void PrepareGraphBlockFiles(Runtime&) {}

    // The sections that their own subsystems read, in load order. A false result of the bool
    // ones fails the load; the subsystem posts its own message.
    virtual void ReadSystemMessages(Runtime&, SectionStream&, SectionRef) {}
    virtual void CreateLogServer(Runtime&) {}
    // The communications of the project, before its tags; then the tags as created, for their
    // registration with the communications.
    virtual bool CreateCommunications(Runtime&, SectionStream&, const ProjectHeader&)
    {
        return true;
    }
    virtual bool SetUpTags(Runtime&, const Tag::TagModelSink&) { return true; }
    virtual void ApplyTouchSetting(Runtime&, bool /*enabled*/, uint32_t /*tagId*/) {}
    virtual bool ReadParameterLists(Runtime&, SectionStream&, SectionRef) { return true; }
    virtual bool CheckRecipes(Runtime&, SectionStream&, const ProjectHeader&) { return true; }
    virtual bool LoadScripts(Runtime&, SectionStream&, const ProjectHeader&) { return true; }
    virtual bool CreateGraphBlocks(Runtime&, SectionStream&, SectionRef) { return true; }
    // Settings, groups, users and the dynamic passwords.
    virtual bool ReadUsers(Runtime&, SectionStream&, const ProjectHeader&) { return true; }
};

class ProjectDeserializer
{
public:
    ProjectDeserializer(Runtime& runtime, LoadServicesAbs& services);

    // False when the configuration cannot be made or loaded, a subsystem refuses its section, or
    // the tag-name table, the screen files, the array table, the tags, the screen-info table or
    // the tag display formats cannot be read. Every section that does not fit posts "Wrong file
    // structure (...)"; a tag section the tag model refuses posts its reason, both with the
    // continue action. The pair set and the multi-file images keep what was read before a damaged
    // record and do not fail the load.
    bool ApplyHeader(Tiller::Utility::TextFile& stream, const ProjectHeader& header);

    // Made by the run mode for the project's base name and loaded with the first eight
    // characters of it in lower case; the runtime learns whether the stored state was reset.
    std::shared_ptr<ConfigurationAbs> CreateConfiguration(SectionStream& stream,
                                                          const ProjectHeader& header);
    bool InstallConfiguration(SectionStream& stream, const ProjectHeader& header);
    // The system values the runtime needs even when no tag names them.
    void CreateMissingSystemValues(Tag::SystemValueCreatorAbs& creator);

    // Records of 4 bytes {uint16 function id, uint8 caller mask, unused}; a second record of an id
    // keeps the first. False, with the wrong-structure message, when they do not lie in the file.
    static bool ReadSpecialFunctionPermissions(SectionStream& stream, SectionRef section,
                                               SF::detail::Permissions& table);

private:
    bool ReadTags(SectionStream& stream, const ProjectHeader& header, Tag::TagModelSink& sink);

    Runtime& m_Runtime;
    LoadServicesAbs& m_Services;
};

} // namespace Project
