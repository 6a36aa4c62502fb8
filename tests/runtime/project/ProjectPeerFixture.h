// The frame of a peer suite that loads a prjgen project over the build's driver plug-ins: the
// project in a fresh directory with the drive letters mapped into it, the system messages
// recorded, and PlcAccess and the communication manager ended after each test. Needs
// HALYARD_TEST_DRIVER_DIR, the folder of the built drivers.
#pragma once

#include "ProjectFixture.h"

#include <ProjectWriter.h>

#include <support/ScopedPathMapper.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <manager/Manager.h>
#include <services/TaskQueue.h>
#include <tags/PlcAccess.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace Halyard::Test {

class ProjectPeerTest : public ::testing::Test
{
protected:
    ProjectPeerTest() { ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1); }
    ~ProjectPeerTest() override
    {
        Tag::PlcAccess::Instance().SetNumberOfCommunications(0);
        Tag::PlcAccess::Instance().SetCommunicationRecord(nullptr);
        kc::Manager::Destroy();
    }

    std::string ProjectDir() const { return m_Dir.File("project") + "/"; }

    // The test thread is the GUI thread: it runs the task queue until the condition holds.
    template <typename Condition> static bool RunQueueUntil(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            Tiller::Utility::TaskQueue::Instance().Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The project's files, without its communication file.
    void WriteProjectFiles(const PrjTools::Description& description)
    {
        std::string error;
        ASSERT_TRUE(PrjTools::WriteProject(description, m_Dir.File("project"), error)) << error;
    }

    TempDir m_Dir;
    ScopedPathMapper m_Drives;
    SystemMessageRecorder m_Messages;
};

} // namespace Halyard::Test
