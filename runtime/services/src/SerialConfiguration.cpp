#include "services/SerialConfiguration.h"

#include "services/AtomicFile.h"
#include "services/LogSetup.h"
#include "services/RuntimeAbs.h"
#include "services/SimulationDataPath.h"
#include "services/SystemMessages.h"
#include "services/TextHelpers.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace Tiller::Utility {
namespace {

const char* const FileName = "HalyardSerialMapping.ini";

std::string SlotKey(unsigned index)
{
    return "SerialMapping.Slot" + std::to_string(index);
}

bool ParsePort(const std::string& text, uint8_t& port)
{
    if (text.empty() || text.size() > 3) {
        return false;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) {
        return false;
    }
    port = static_cast<uint8_t>(value);
    return true;
}

} // namespace

struct SerialConfiguration::Tree
{
    boost::property_tree::ptree current;
    boost::property_tree::ptree loaded;
};

SerialConfiguration::SerialConfiguration(const RuntimeAbs& runtime)
    : m_Tree(std::make_unique<Tree>())
{
    if (runtime.IsSimulation()) {
        // Without the simulation folder the mapping is not kept: never a relative file name.
        const std::string folder = SimulationDataPath(false).GetPath();
        if (folder.empty()) {
            return;
        }
        m_Path = folder + runtime.GetProjectName() + FileName;
    } else {
        m_Path = Text::WithTrailingSlash(runtime.GetDataDirectory()) + FileName;
    }
    FileSystem::RemoveStaleTemporaries(m_Path);
    std::ifstream file(m_Path, std::ios::binary);
    if (!file) {
        if (errno != ENOENT) {
            m_LoadFailed = true;
            SystemMessage::PostError("Failed to load serial configuration",
                                     SystemMessage::Action::Continue);
        }
        return;
    }
    try {
        boost::property_tree::read_ini(file, m_Tree->current);
        m_Tree->loaded = m_Tree->current;
    } catch (const boost::property_tree::ptree_error&) {
        m_Tree->current.clear();
        m_LoadFailed = true;
        SystemMessage::PostError("Failed to load serial configuration",
                                 SystemMessage::Action::Continue);
    }
}

SerialConfiguration::~SerialConfiguration()
{
    Save();
}

uint8_t SerialConfiguration::GetPort(unsigned index) const
{
    const auto text = m_Tree->current.get_optional<std::string>(SlotKey(index));
    uint8_t port = 0;
    return text && ParsePort(*text, port) ? port : 0;
}

void SerialConfiguration::SetPort(unsigned index, std::optional<uint8_t> port)
{
    if (port) {
        m_Tree->current.put(SlotKey(index), std::to_string(*port));
    }
}

void SerialConfiguration::Clear()
{
    m_Tree->current.clear();
}

bool SerialConfiguration::Save()
{
    if (m_LoadFailed) {
        HALYARD_LOG(kc::Logger::Log::Warning, "Serial")
            << "Serial configuration " << m_Path << " kept as it is: it could not be read"
            << std::endl;
        return false;
    }
    if (m_Tree->current == m_Tree->loaded || m_Path.empty()) {
        return false;
    }
    std::ostringstream text;
    try {
        boost::property_tree::write_ini(text, m_Tree->current);
    } catch (const boost::property_tree::ptree_error&) {
        SystemMessage::PostError("Failed to write serial configuration",
                                 SystemMessage::Action::Continue);
        return false;
    }
    if (!FileSystem::WriteFileAtomically(m_Path, text.str())) {
        SystemMessage::PostError("Failed to write serial configuration",
                                 SystemMessage::Action::Continue);
        return false;
    }
    m_Tree->loaded = m_Tree->current;
    return true;
}

} // namespace Tiller::Utility
