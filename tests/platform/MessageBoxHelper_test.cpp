// A message box shown by a helper process that the box call forks and waits for, as SDL2's X11
// box does: the helper does not keep the signals this process blocks, and a close signal's
// dismissal ends it, so that the box call returns.
#include <platform/MessageBox.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<pid_t> g_Helper{0};

// Forks a helper that waits for ever with the close signals blocked (as the process blocks them),
// and waits for it; its end by a signal gives that signal's number.
int ShowInForkedHelper()
{
    sigset_t close;
    sigemptyset(&close);
    sigaddset(&close, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &close, nullptr);
    return Platform::detail::ShowInHelperProcess([] {
        const pid_t child = fork();
        if (child == 0) {
            for (;;) {
                pause();
            }
        }
        g_Helper = child;
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
        }
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    });
}

TEST(MessageBoxHelperTest, ADismissalEndsTheHelperThatTheBlockedSignalsWouldKeep)
{
    std::atomic<int> ended{0};
    std::thread box([&] { ended = ShowInForkedHelper(); });
    // The helper gets the close signal as soon as it has told its pid; until then the dismissal
    // is repeated.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ended == 0 && std::chrono::steady_clock::now() < deadline) {
        Platform::DismissMessageBoxes();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool returned = ended != 0;
    if (!returned && g_Helper != 0) {
        // Leaves no process behind.
        kill(g_Helper, SIGKILL);
    }
    box.join();
    EXPECT_TRUE(returned) << "the box call still waits for its helper";
    EXPECT_EQ(ended.load(), SIGTERM);
    // Once dismissed, no further box is shown.
    EXPECT_FALSE(Platform::ShowDisplayMessageBox("c", "t", {}));
}

} // namespace
