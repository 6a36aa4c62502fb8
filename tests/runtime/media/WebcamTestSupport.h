// What the webcam suites share: the process's frame-file folder below a folder of the test run,
// and a GUI thread that the test runs by hand.
#pragma once

#include "support/TempDir.h"

#include <media/WebcamWorker.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Halyard::Test {

// The frame files' folder is made once per process: it goes below a folder of the test run.
class RuntimeDirEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_Dir = std::make_unique<TempDir>();
        ::setenv("XDG_RUNTIME_DIR", m_Dir->File("").c_str(), 1);
    }
    void TearDown() override { m_Dir.reset(); }

private:
    std::unique_ptr<TempDir> m_Dir;
};
// Once for the whole suite, whichever of its sources include this.
[[maybe_unused]] inline ::testing::Environment* const g_WebcamRuntimeDir =
    ::testing::AddGlobalTestEnvironment(new RuntimeDirEnvironment);

// The calls the worker posts to the GUI thread, run when the test drains them.
class GuiCalls
{
public:
    Media::GuiPoster Poster()
    {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Calls.push_back(std::move(call));
        };
    }
    void Drain()
    {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            calls.swap(m_Calls);
        }
        for (auto& call : calls)
            call();
    }
    // Runs the posted calls (and each) until the condition holds; generous, the machine may be
    // loaded.
    bool RunUntil(
        const std::function<bool()>& condition, const std::function<void()>& each = [] {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            Drain();
            each();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::function<void()>> m_Calls;
};

} // namespace Halyard::Test
