// The user steps of the project load: attach user management, then read its sections.
#pragma once

class Runtime;

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace Tag {
class ValueManager;
}

namespace Users {

// Header fields with the offsets of the user sections.
constexpr unsigned SettingsOffsetField = 168;
constexpr unsigned DynamicPasswordsOffsetField = 172;
constexpr unsigned GroupsOffsetField = 176;

// UserManagement::Instance and Attach; the first step of the project read.
void AttachUserManagement(Runtime& runtime);

// The settings block, the groups, the users of the user file and the dynamic passwords, in
// this order. False when the settings block or the groups section cannot be read. A project
// whose header names none of the three sections (every offset 0, where the header lies) has no
// user management: nothing is read.
bool ReadUsers(Runtime& runtime, Project::SectionStream& stream,
               const Project::ProjectHeader& header, Tag::ValueManager& values);

// The runtime destructor's step: user management (logout, tags written, users and groups
// released), then the user file.
void DestroyUserManagement();

} // namespace Users
