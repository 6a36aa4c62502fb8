/*
 * Runs the two commands: RunPrjGen parses a description and writes the project, and RunPrjDump
 * reads a project and prints its description. Both check their arguments first and report through
 * the given streams and the return value. RunPrjDump also registers an observer for the time of
 * the reading, so that system messages posted by the readers reach err.
 */
#include "PrjTools.h"

#include "ProjectDescription.h"
#include "ProjectDumper.h"
#include "ProjectWriter.h"

#include <project/ProjectNames.h>

#include <services/SystemMessageHub.h>
#include <services/SystemMessageObserver.h>

#include <fstream>
#include <memory>
#include <ostream>

namespace PrjTools {
namespace {

// Keeps a reference to the stream, so it must be unregistered before that stream goes away.
class StreamObserver final : public SystemMessage::Observer
{
public:
    explicit StreamObserver(std::ostream& err) : m_Err(err) {}

    void Show(int number, const std::string& text, bool, SystemMessage::Action) override
    {
        m_Err << "system message " << number << ": " << text << "\n";
    }

private:
    std::ostream& m_Err;
};

} // namespace

int RunPrjGen(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 2) {
        err << "usage: prjgen DESCRIPTION.json OUTDIR\n";
        return 2;
    }
    std::ifstream in(arguments[0], std::ios::binary);
    if (!in) {
        err << "prjgen: cannot read " << arguments[0] << "\n";
        return 1;
    }
    Description description;
    std::string error;
    // WriteProject runs only after a successful parse, so a refused description writes nothing;
    // either step leaves its reason in error.
    if (!ParseDescription(in, description, error) ||
        !WriteProject(description, arguments[1], error)) {
        err << "prjgen: " << error << "\n";
        return 1;
    }
    out << arguments[1] << "/appl/" << ProjectFileName(description) << "\n";
    return 0;
}

int RunPrjDump(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const std::string usage = "usage: prjdump OUTDIR -visu GROUP@NAME\n";
    if (arguments.size() != 3 || arguments[1] != "-visu") {
        err << usage;
        return 4;
    }
    const std::string& visu = arguments[2];
    // Splits at the first "@"; a later one stays in the name and is left to IsSafeName.
    const std::size_t at = visu.find('@');
    const std::string group = at == std::string::npos ? std::string() : visu.substr(0, at);
    const std::string name = at == std::string::npos ? visu : visu.substr(at + 1);
    if (at == std::string::npos || !Project::IsSafeName(group) || !Project::IsSafeName(name)) {
        err << "prjdump: -visu needs GROUP@NAME of letters, digits, \"_\", \"-\" and \".\"\n";
        return 4;
    }
    SystemMessage::AddObserver(std::make_shared<StreamObserver>(err));
    Description description;
    const DumpResult result = DumpProject(arguments[0], name, description);
    SystemMessage::RemoveObservers();
    // Without an opened file there is nothing to print. Other results still print what was read,
    // and the result becomes the return value.
    if (result == DumpOpenFailed) {
        return result;
    }
    WriteDescription(description, out);
    return result;
}

} // namespace PrjTools
