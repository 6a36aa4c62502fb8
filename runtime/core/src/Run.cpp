#include <halyardcore/Run.h>

#include <startup/Application.h>

int Run(int argc, char** argv)
{
    return Startup::RunApplication(argc, argv);
}
