#include <halyardcore/Run.h>

#include <h2h/LaunchCredentials.h>
#include <startup/Application.h>

int Run(int argc, char** argv)
{
    // First, while the process has no other thread: the secret of a web-server process must
    // not reach a program it starts, nor stay readable in its environment.
    H2H::Launch::TakeFromEnvironment();
    return Startup::RunApplication(argc, argv);
}
