/*
 * Wraps each creator of the base builder so that the connection properties come from fixed
 * constants and the given m_Io; the configured parameters passed in are ignored.
 */
#include <plc/CommBuilder.h>

namespace Plc {

std::shared_ptr<KCJ::CreatorAbs> VuzeZavovedCommEmulH2H::GetCreator(std::uint32_t index)
{
    return std::make_shared<CreatorWrapper>(VuzeZavovedKCJWrapper::GetCreator(index), m_Io);
}

std::shared_ptr<KCJ::ConnectionProperties>
CreatorWrapper::CreateConnectionProperties(const KCJ::ConfigFile::CommParameters&)
{
    auto bag = std::make_shared<KCJ::ConnectionProperties>();
    bag->Set("LibraryPath", VuzeZavovedCommEmulH2H::LibraryPath);
    bag->Set("CommunicationID", VuzeZavovedCommEmulH2H::CommunicationID);
    bag->Set("Io", m_Io);
    return bag;
}

} // namespace Plc
