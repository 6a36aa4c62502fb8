// The runtime's owner of the recipe system: descriptors from the project, the start-up check of
// every recipe's files, the file paths, and the Recipe objects lent out by index.
#pragma once

#include <recipes/RecipeServices.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Recipe;
class RecipeDefinition;
class RecipeDescriptor;
class Runtime;

namespace Project {
class ProjectHeader;
class SectionStream;
} // namespace Project

namespace Tag {
class ValueManager;
}

// GUI thread only (and the control/status recipe load, never at the same time): no locks.
class RecipeManager
{
public:
    enum FileType : int
    {
        DataFile = 0,
        DefinitionFile = 1,
        ActiveFile = 2,
        ConversionFile = 3,
        MarkerFile = 4,
    };

    enum ErrorCode : int
    {
        NoError = 0,
        CreateDataBaseFailed = 1,
        LoadTagFailed = 2,
        LoadDescriptionFailed = 3,
        CopyFailed = 4,
        ConversionFailed = 5,
        WriteDataBaseFailed = 6,
        ReadDataBaseFailed = 7,
        DiskSpaceLow = 8,
        FileMissing = 9,
    };

    // Header fields of the recipe section.
    static constexpr std::size_t SectionOffsetField = 184;
    static constexpr std::size_t CountField = 188;

    // Tags are looked up in values; services may be null (the defaults).
    RecipeManager(Runtime& runtime, Tag::ValueManager& values,
                  std::shared_ptr<RecipeServicesAbs> services = nullptr);
    ~RecipeManager();
    RecipeManager(const RecipeManager&) = delete;
    RecipeManager& operator=(const RecipeManager&) = delete;

    // Reads the descriptors and checks every recipe whose .ref lies in appl/. False, with
    // "Wrong file structure (recipes)", when the section does not lie in the file. A fatal check
    // error ends the start through ShutDownError.
    bool CheckAllAtStartup(Project::SectionStream& stream, const Project::ProjectHeader& header);

    // Only the descriptors, for tools that look at the files without checking them; false when
    // the section does not lie in the file.
    bool ReadDescriptors(Project::SectionStream& stream, const Project::ProjectHeader& header);

    // Null for an index at or past the recipe count.
    Recipe* AcquireRecipe(std::uint16_t index);
    void ReleaseRecipe(std::uint16_t index);
    // The number of users of a lent recipe, 0 when it is not lent out.
    int GetReferenceCount(std::uint16_t index) const;
    std::size_t GetRecipeCount() const { return m_Slots.size(); }

    RecipeDescriptor* FindDescriptor(std::uint16_t index) const;
    RecipeDescriptor* FindDescriptorById(std::uint16_t id) const;
    RecipeDescriptor* FindDescriptorByName(const std::string& name) const;

    // The native path of a recipe file; empty for a name holding "/", "\" or "..", or a storage
    // directory that would leave its root.
    std::string BuildFilePath(int fileType, const std::string& name) const;
    std::string DataFilePath(const std::string& name) const
    {
        return BuildFilePath(DataFile, name);
    }
    std::string DefinitionFilePath(const std::string& name) const
    {
        return BuildFilePath(DefinitionFile, name);
    }
    std::string MarkerFilePath(const std::string& name) const
    {
        return BuildFilePath(MarkerFile, name);
    }

    // The check of one recipe's files; false for an unknown name, else after ReportError.
    bool CheckRecipe(const std::string& name);
    // Posts the stored error with its action (fatal: shut down).
    void ReportError();

    // The steps of the check; each failing step stores its error and gives false.
    bool EnsureDataFiles(const std::string& name);
    bool CompareAndUpdate(const std::string& name);
    bool DataBaseNeedsConversion(const std::string& path, RecipeDefinition& definition);
    bool Convert(const std::string& name, RecipeDefinition& fresh, RecipeDefinition& old);
    bool CopyDefinitionToActive(const std::string& name);

    int GetErrorCode() const { return m_ErrorCode; }
    const std::string& GetErrorPath() const { return m_ErrorPath; }
    const std::string& GetErrorDetail() const { return m_ErrorDetail; }
    bool IsErrorFatal() const { return m_ErrorFatal; }

    Runtime& GetRuntime() const { return m_Runtime; }
    Tag::ValueManager& GetValues() const { return m_Values; }
    RecipeServicesAbs& GetServices() const { return *m_Services; }

private:
    struct Slot
    {
        std::unique_ptr<Recipe> recipe;
        int count = 0;
    };

    void SetError(int code, const std::string& path, const std::string& detail, bool fatal);
    bool Fail(int code, const std::string& path, bool fatal, const std::string& detail = {});

    Runtime& m_Runtime;
    Tag::ValueManager& m_Values;
    std::shared_ptr<RecipeServicesAbs> m_Services;
    std::map<std::uint16_t, std::unique_ptr<RecipeDescriptor>> m_Descriptors;
    std::vector<Slot> m_Slots;
    std::string m_ErrorPath;
    std::string m_ErrorDetail;
    int m_ErrorCode = NoError;
    bool m_ErrorFatal = false;
    // Set by DataBaseNeedsConversion when it stored an error.
    bool m_CheckFailed = false;
};

// The column names of an upgrade from file version 5 to 6: the new name without its first two
// characters is the old name, or the old name's part after its only ".", ignoring case.
bool RecipeUpgradeNameMatches(const std::string& freshName, const std::string& oldName);

// A recipe name that names a file in its folder: no "/", "\" or "..", not empty.
bool IsSafeRecipeName(const std::string& name);
