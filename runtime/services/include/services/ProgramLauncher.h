// Starts another program or opens a document for the special functions, never through a shell.
#pragma once

#include <string>

namespace Tiller::Utility {

class ProgramLauncher
{
public:
    ProgramLauncher(std::string program, std::string parameters, bool errorDialogsAllowed);

    // A program (an executable file at the path, or a bare name found on PATH) is started with
    // the path as argv[0] and the parameters split by SplitCommandTokens; another file that
    // exists, or an address with a scheme ("https://..."), is a document and is handed to
    // xdg-open as its one argument; a name that is neither fails with "No such file or
    // directory". True when the process started; it is not waited for. A failure shows an error
    // box when error dialogs are allowed.
    bool Run();

private:
    std::string m_Program;
    std::string m_Parameters;
    bool m_ErrorDialogsAllowed;
};

} // namespace Tiller::Utility
