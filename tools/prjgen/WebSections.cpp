#include "WebSections.h"

#include <users/PasswordDigest.h>

#include <boost/property_tree/ptree.hpp>

#include <stdexcept>

namespace PrjTools {

namespace {

void Put32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>(value >> (8 * i));
    }
}

} // namespace

std::vector<WebVisuDescription> ParseWebVisualisations(const boost::property_tree::ptree& list)
{
    std::vector<WebVisuDescription> visualisations;
    for (const auto& [key, item] : list) {
        WebVisuDescription visu;
        visu.name = item.get<std::string>("name", "");
        visu.group = item.get<std::string>("group", "Local");
        visu.path = item.get<std::string>("path", "");
        visu.password = item.get<std::string>("password", "");
        if (visu.name.empty() || visu.path.empty() || visu.path.front() != '/') {
            throw std::runtime_error(
                "webVisualisations: each needs a name and a path that begins with /");
        }
        visualisations.push_back(visu);
    }
    return visualisations;
}

bool BuildVisuConfig(const std::vector<WebVisuDescription>& visualisations, std::string& content,
                     std::string& error)
{
    content.clear();
    for (std::size_t i = 0; i < visualisations.size(); ++i) {
        const WebVisuDescription& visu = visualisations[i];
        if (visu.name.size() > 255 || visu.group.size() > 255 || visu.path.size() > 255) {
            error = "webVisualisations: " + visu.name + ": a text is longer than 255 bytes";
            return false;
        }
        Users::Digest digest{};
        if (!visu.password.empty()) {
            const auto computed = Users::ComputePasswordDigest(1, visu.password);
            if (!computed) {
                error = "webVisualisations: " + visu.name + ": the password is too long";
                return false;
            }
            digest = *computed;
        }
        const std::size_t size = 36 + visu.name.size() + visu.group.size() + visu.path.size();
        const bool last = i + 1 == visualisations.size();
        Put32(content, last ? 0 : static_cast<std::uint32_t>(content.size() + size));
        Put32(content, static_cast<std::uint32_t>(visu.name.size()));
        Put32(content, static_cast<std::uint32_t>(visu.group.size()));
        Put32(content, static_cast<std::uint32_t>(visu.path.size()));
        content.append(reinterpret_cast<const char*>(digest.data()), digest.size());
        content += visu.name + visu.group + visu.path;
    }
    return true;
}

} // namespace PrjTools
