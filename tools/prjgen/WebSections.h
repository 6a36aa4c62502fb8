// The web visualisations of a description ("webVisualisations": name, group, URL path and an
// optional password): prjgen writes them into appl/visu.cnf as the web daemon reads it.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>
#include <vector>

namespace PrjTools {

struct WebVisuDescription
{
    std::string name;
    std::string group;
    std::string path;
    // Empty: no password.
    std::string password;
};

std::vector<WebVisuDescription> ParseWebVisualisations(const boost::property_tree::ptree& list);

// The content of visu.cnf: one record per visualisation, chained in order; a password is
// stored as its digest with key index 1. False with the reason for a password that cannot be
// digested or a text above 255 bytes.
bool BuildVisuConfig(const std::vector<WebVisuDescription>& visualisations, std::string& content,
                     std::string& error);

} // namespace PrjTools
