/*
 * Reads Halyard.ini into a property tree that starts out holding a default for each key in a fixed
 * table. SetPath has to come before CheckKnownKeys, which resets the tree, parses the file
 * separately and copies over the values whose names the table knows. The getters then look up
 * "Category.Property" in the merged tree and convert the text on each call. Text that cannot be
 * converted gives the caller's default, just as a missing key does.
 */
#include "app/HalyardIni.h"

#include "SettingsText.h"

#include <services/MessageBox.h>
#include <services/PathMapper.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <optional>

#include <fstream>

namespace {

// One permitted key with its default as text, in the form the file itself would hold. The table
// serves both as the list of accepted names and as the source of defaults, so a new setting needs
// a row here or its use in the file is reported as unknown.
struct KnownKey
{
    const char* category;
    const char* property;
    const char* defaultText;
};

const KnownKey KnownKeys[] = {
    {"Performance", "CreateGraphBufferOnDemand", "0"},
    {"Performance", "ScreenCacheMaxCount", "-1"},
    {"Performance", "OverlapCheck", "1"},
    {"Performance", "MinimumFreeMemory", "3"},
    {"Scheduler", "Strategy", "2"},
    {"Scheduler", "QuantumVisualization", "100"},
    {"Scheduler", "QuantumCommunication", "5"},
    {"Scheduler", "QuantumSuspend", "5"},
    {"H2H", "RpcResponseTimeout", "1000"},
    {"H2H", "MaxMessageSize", "16777216"},
    {"H2H", "AssignResultTimeout", "30000"},
    {"H2H", "CommEmulationTimeout", "30000"},
    {"Web", "HWSMemoryThreshold", "20"},
    {"Web", "RedirectPort", "80"},
    {"Web", "LoginFreeAttempts", "3"},
    {"Web", "LoginDelay", "1000"},
    {"Web", "LoginDelayMax", "30000"},
    {"Web", "LoginLockoutAfter", "20"},
    {"Web", "LoginLockoutTime", "300"},
    {"Web", "SessionLifetime", "600"},
    {"Web", "HandshakeTimeout", "5"},
    {"Web", "HandshakesPerAddress", "16"},
    {"Web", "HwsLogsKept", "20"},
    {"Communication", "TurnCommOffOnConnectFail", "false"},
    {"General", "WebcamTimeout", "10"},
    {"Performance", "PrefetchingAfterDataSync", "false"},
    {"General", "UseC8StringHandling", "false"},
    {"General", "StreamButtonSecureWin32Touch", "false"},
    {"Scripts", "MaxInstructions", "10000000"},
    {"Scripts", "MaxRunTimeMs", "60000"},
    {"Communication", "GuiReadBoundMs", "1000"},
    {"General", "LogDrainTimeout", "10"},
    {"Input", "DoubleClickTimeMs", "500"},
    {"Input", "LongPressTimeMs", "500"},
    {"Print", "PdfFolder", ""},
};

void ShowError(const std::string& text)
{
    SystemMessage::ShowMessageBox("Error", "Error in Halyard.ini: " + text, 0);
}

} // namespace

// Defined here rather than in the class, which keeps the property tree library out of the header.
struct HalyardIni::Tree
{
    boost::property_tree::ptree root;

    void SetDefaults()
    {
        // Drops the values of an earlier load, so a key since removed from the file returns to its
        // default.
        root.clear();
        for (const KnownKey& key : KnownKeys) {
            // A category may appear in several separate rows, as General does. Child returns the
            // node that already exists, so those rows are gathered under one category instead of
            // making duplicates.
            boost::property_tree::ptree& category = Child(root, key.category);
            Child(category, key.property).data() = key.defaultText;
        }
    }

    // Names taken whole: a "." inside a name from the file is no path separator.
    static boost::property_tree::ptree& Child(boost::property_tree::ptree& parent,
                                              const std::string& name)
    {
        const auto found = parent.find(name);
        if (found != parent.not_found()) {
            return found->second;
        }
        return parent.push_back({name, boost::property_tree::ptree()})->second;
    }

    // Here the "." does separate levels: "Scheduler.Strategy" finds Strategy below Scheduler. A
    // key that exists with empty text gives an empty string, not nullopt, so GetString then
    // returns the empty text and not the caller's default.
    std::optional<std::string> Find(const std::string& key) const
    {
        const auto node = root.get_child_optional(key);
        if (!node) {
            return std::nullopt;
        }
        return node->data();
    }
};

HalyardIni::HalyardIni() : m_Tree(std::make_unique<Tree>()) {}

// Has to be defined after Tree, because unique_ptr needs the complete type to delete it.
HalyardIni::~HalyardIni() = default;

void HalyardIni::SetPath(const std::string& applDirectory)
{
    m_Path = applDirectory + "Halyard.ini";
}

// Returns false only for an unknown category or property, after showing a message. A file that is
// absent or cannot be parsed counts as success and leaves the defaults in place. The merge stops
// at the first unknown name: values copied before it stay, and the keys after it keep their
// defaults.
bool HalyardIni::CheckKnownKeys()
{
    m_Tree->SetDefaults();
    // Parsing goes into a separate tree so that a syntax error halfway through leaves none of the
    // file's values behind. The INI parser also throws on a duplicate section or key, which ends
    // in the same way.
    boost::property_tree::ptree file;
    try {
        std::ifstream in(Tiller::Utility::PathMapper::Instance()->Resolve(m_Path),
                         std::ios::binary);
        if (!in) {
            return true;
        }
        boost::property_tree::read_ini(in, file);
    } catch (const boost::property_tree::ptree_error&) {
        return true;
    }
    for (const auto& [categoryName, properties] : file) {
        const auto category = m_Tree->root.find(categoryName);
        if (category == m_Tree->root.not_found()) {
            ShowError("Category '" + categoryName + "' is unknown!");
            return false;
        }
        for (const auto& [propertyName, value] : properties) {
            const auto property = category->second.find(propertyName);
            if (property == category->second.not_found()) {
                ShowError("Property '" + propertyName + "' is unknown!");
                return false;
            }
            property->second.data() = value.data();
        }
    }
    return true;
}

std::string HalyardIni::GetString(const std::string& key, const std::string& defaultValue) const
{
    return m_Tree->Find(key).value_or(defaultValue);
}

uint32_t HalyardIni::GetUInt(const std::string& key, uint32_t defaultValue) const
{
    const auto text = m_Tree->Find(key);
    return text ? SettingsText::ToUInt(*text).value_or(defaultValue) : defaultValue;
}

int32_t HalyardIni::GetInt(const std::string& key, int32_t defaultValue) const
{
    const auto text = m_Tree->Find(key);
    return text ? SettingsText::ToInt(*text).value_or(defaultValue) : defaultValue;
}

bool HalyardIni::GetBool(const std::string& key, bool defaultValue) const
{
    const auto text = m_Tree->Find(key);
    return text ? SettingsText::ToBool(*text).value_or(defaultValue) : defaultValue;
}

// The whole list is parsed again on each call, and an index at or past its length gives the
// default.
bool HalyardIni::GetListBool(const std::string& key, uint16_t index, bool defaultValue) const
{
    const auto entries =
        SettingsText::ReadList<bool>(GetString(key, ""), SettingsText::ToBoolEntry);
    return index < entries.size() ? entries[index] : defaultValue;
}
