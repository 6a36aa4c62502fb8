// Copies the project header's settings into the runtime, one setter per setting.
#pragma once

#include <app/RuntimeTables.h>

namespace Project {
class ProjectHeader;
}

class Runtime;

// Texts named by text ids are looked up in the runtime's text table, so it is filled first.
// The project name (bytes outside the header) is set by the project reader.
void ApplyHeaderSettings(Runtime& runtime, const Project::ProjectHeader& header);
// The settings record from header bytes 77 to 119.
void ApplySettingsRecord(SettingsRecord& record, const Project::ProjectHeader& header);
