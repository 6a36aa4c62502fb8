/*
 * Shows a start-up or shutdown splash with a version, a status line and a marker that steps
 * through five squares. SplashScreenModelWin only queues jobs; its Worker thread makes the surface
 * through the installed factory, draws on it and destroys it. The functions in Splash share one
 * Holder, which has the current model and the recreator that can replace it. The factory and the
 * reference area are copied when a model starts, so they must be set before that.
 */
#include "app/Splash.h"

#include <services/LogSetup.h>
#include <services/VersionText.h>
#include <util/BlockingQueue.h>
#include <util/ThreadBase.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// Guards both hooks. Their users copy a hook under the lock and call the copy after releasing it,
// so a slow hook does not block the setters.
std::mutex g_FactoryLock;
SplashSurfaceFactory g_SurfaceFactory;
SplashReferenceArea g_ReferenceArea;

// Without a display the area of the project's usual panel size stands in for the screen.
void DefaultReferenceArea(bool, int& left, int& top, int& width, int& height)
{
    left = 0;
    top = 0;
    width = 800;
    height = 480;
}

} // namespace

void SetSplashSurfaceFactory(SplashSurfaceFactory factory)
{
    std::lock_guard<std::mutex> lock(g_FactoryLock);
    g_SurfaceFactory = std::move(factory);
}

void SetSplashReferenceArea(SplashReferenceArea area)
{
    std::lock_guard<std::mutex> lock(g_FactoryLock);
    g_ReferenceArea = std::move(area);
}

const std::string& SplashVersionText()
{
    static const std::string text = std::string("v") + Tiller::Utility::RuntimeVersion;
    return text;
}

// Centres the window in the reference area; the status coordinates count from the window's own
// corner. With the small look and an area of 320 by 240 at (0, 0), x is (320 - 220) / 2 = 50, y is
// (240 - 106) / 2 = 67 and statusY is 106 - 17 = 89.
SplashLayout SplashLayout::For(int referenceLeft, int referenceTop, int referenceWidth,
                               int referenceHeight, bool shutdownLook)
{
    SplashLayout layout;
    layout.shutdownLook = shutdownLook;
    layout.small = referenceWidth < SmallBelowWidth;
    int statusBottomOffset = 23;
    if (layout.small) {
        layout.statusX = 7;
        statusBottomOffset = 17;
        layout.versionY = 51;
        layout.versionX = 87;
        layout.width = 220;
        layout.height = 106;
        layout.pictureId = shutdownLook ? 113 : 108;
    } else {
        layout.pictureId = shutdownLook ? 112 : 101;
    }
    layout.x = (referenceWidth - layout.width) / 2 + referenceLeft;
    layout.y = (referenceHeight - layout.height) / 2 + referenceTop;
    layout.statusY = layout.height - statusBottomOffset;
    layout.status = {layout.statusX, layout.statusY, layout.width, layout.height};
    return layout;
}

// Squares are 8 wide, with 15 from one left edge to the next. In the small look (220 by 106)
// square 0 has left 220 - 7 - 70 = 143 and top 66; square 4 has left 203 and ends at 211.
SplashLayout::Rect SplashLayout::Square(int i) const
{
    const int top = small ? height - 40 : height - 47;
    const int margin = small ? 7 : 10;
    const int left = width - margin - 70 + 15 * i;
    return {left, top, left + 8, top + 8};
}

// The model's thread: it owns the surface and does every drawing, so the window is only ever
// touched from the thread that made it.
struct SplashScreenModelWin::Worker final : Tiller::Utility::ThreadBase
{
    // An item is only a wake-up; what to draw waits in jobs.
    enum Item : Tiller::Utility::BlockingQueue::Item
    {
        StopItem = 2,
        WorkItem = 3,
    };
    struct Job
    {
        enum Kind
        {
            Status,
            Repaint,
            // Nothing to draw: Flush waits for it.
            Sync,
        } kind = Status;
        std::string text;
    };

    explicit Worker(SplashLayout layoutIn) : layout(std::move(layoutIn)) {}
    // Stops here, while the queue and the RequestStop override still exist; the base destructor
    // would be too late for both.
    ~Worker() override { Stop(); }

    // The job is stored and counted before the wake-up is pushed, so the worker finds it when the
    // item arrives. If an earlier RunJobs already took it, the item merely meets an empty deque.
    void Hand(Job job)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            jobs.push_back(std::move(job));
            ++handed;
        }
        queue.Push(WorkItem);
    }

    // The predicate reads handed afresh, so jobs that other threads hand in during the wait are
    // waited for too. stopped ends the wait for jobs that come after the worker's last RunJobs.
    void Flush()
    {
        Hand({Job::Sync, {}});
        std::unique_lock<std::mutex> guard(lock);
        done.wait(guard, [&] { return finished >= handed || stopped; });
    }

    void Run() override
    {
        SplashSurfaceFactory factory;
        {
            std::lock_guard<std::mutex> guard(g_FactoryLock);
            factory = g_SurfaceFactory;
        }
        // Without a surface the loop still runs, so jobs are counted and Flush returns; status
        // texts then go to the log.
        surface = factory ? factory(layout) : nullptr;
        if (surface) {
            surface->DrawPicture(layout.pictureId);
            if (!layout.shutdownLook)
                DrawVersion();
            surface->Fill(layout.Square(0), MarkerColour);
            surface->Fill(layout.Square(4), MarkerOff);
            surface->Present();
        }
        int current = 0;
        auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(StepMs);
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            const auto wait =
                next > now ? std::chrono::duration_cast<std::chrono::milliseconds>(next - now)
                           : std::chrono::milliseconds(0);
            const auto item = queue.TimedPop(static_cast<uint32_t>(wait.count()));
            if (item == StopItem)
                break;
            // Jobs leave next as it is, so drawing a status does not restart the marker's
            // interval.
            if (item == WorkItem) {
                RunJobs();
                continue;
            }
            // The wait is cut to whole milliseconds, so 49.6 ms become 49 and the pop can end just
            // before the step is due.
            if (std::chrono::steady_clock::now() < next)
                continue;
            // Counts from the due time, not from now, so small delays do not add up.
            next += std::chrono::milliseconds(StepMs);
            const int following = (current + 1) % 5;
            if (surface) {
                surface->Fill(layout.Square(following), MarkerColour);
                surface->Fill(layout.Square(current), MarkerOff);
                surface->Present();
            }
            current = following;
        }
        // Jobs handed in before the stop item are still done, and the surface is gone before
        // stopped releases a waiting Flush.
        RunJobs();
        surface.reset();
        std::lock_guard<std::mutex> guard(lock);
        stopped = true;
        done.notify_all();
    }
    void RequestStop() override { queue.Push(StopItem); }

    // Holds the lock only to take a job and to count it, so SetStatus need not wait for a drawing.
    // finished rises after the drawing, which is what Flush relies on.
    void RunJobs()
    {
        for (;;) {
            Job job;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (jobs.empty())
                    break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            if (job.kind == Job::Repaint)
                DrawRepaint();
            else if (job.kind == Job::Status)
                DrawStatus(job.text);
            std::lock_guard<std::mutex> guard(lock);
            ++finished;
            done.notify_all();
        }
    }

    void DrawVersion()
    {
        surface->DrawText(layout.versionX, layout.versionY, SplashVersionText(), VersionColour,
                          true);
    }

    void DrawStatus(const std::string& text)
    {
        if (!surface) {
            HALYARD_LOG(kc::Logger::Log::Info, "Setup") << text << std::endl;
            return;
        }
        surface->Fill(layout.status,
                      layout.shutdownLook ? ShutdownStatusBackground : BootStatusBackground);
        surface->DrawText(layout.statusX, layout.statusY, text, StatusColour, false);
        surface->Present();
    }

    void DrawRepaint()
    {
        if (!surface)
            return;
        std::string text;
        {
            std::lock_guard<std::mutex> guard(lock);
            text = lastStatus;
        }
        surface->DrawPicture(layout.pictureId);
        DrawVersion();
        surface->DrawText(layout.statusX, layout.statusY, text, StatusColour, false);
        surface->Present();
    }

    const SplashLayout layout;
    Tiller::Utility::BlockingQueue queue;
    std::unique_ptr<SplashSurfaceAbs> surface;
    // Guards jobs, both counters, stopped and lastStatus.
    mutable std::mutex lock;
    std::condition_variable done;
    std::deque<Job> jobs;
    uint64_t handed = 0;
    uint64_t finished = 0;
    bool stopped = false;
    std::string lastStatus;
};

SplashScreenModelWin::SplashScreenModelWin(bool parentIsActiveWindow, bool shutdownLook)
{
    SplashReferenceArea area;
    {
        std::lock_guard<std::mutex> guard(g_FactoryLock);
        area = g_ReferenceArea;
    }
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    (area ? area : DefaultReferenceArea)(parentIsActiveWindow, left, top, width, height);
    m_Worker = std::make_unique<Worker>(SplashLayout::For(left, top, width, height, shutdownLook));
    m_Worker->Start();
}

// Defaulted here because deleting the Worker needs its complete type.
SplashScreenModelWin::~SplashScreenModelWin() = default;

// The inner scope must end before Hand, which takes the same non-recursive mutex. Storing the text
// first lets a Repaint job that is already queued show it.
void SplashScreenModelWin::SetStatus(const std::string& text)
{
    {
        std::lock_guard<std::mutex> guard(m_Worker->lock);
        m_Worker->lastStatus = text;
    }
    m_Worker->Hand({Worker::Job::Status, text});
}

void SplashScreenModelWin::Repaint()
{
    m_Worker->Hand({Worker::Job::Repaint, {}});
}

std::shared_ptr<SplashScreenRecreatorAbs> SplashScreenModelWin::GetRecreator()
{
    return std::make_shared<SplashScreenIbis<SplashScreenModelWin>>();
}

const SplashLayout& SplashScreenModelWin::GetLayout() const
{
    return m_Worker->layout;
}

std::string SplashScreenModelWin::GetLastStatus() const
{
    std::lock_guard<std::mutex> guard(m_Worker->lock);
    return m_Worker->lastStatus;
}

void SplashScreenModelWin::Flush()
{
    m_Worker->Flush();
}

namespace Splash {
namespace {

// The holder is reached from the start-up thread and from posters of system messages.
std::recursive_mutex g_HolderLock;
std::unique_ptr<Holder> g_Holder;

} // namespace

// The returned pointer keeps the model alive even if Close or Recreate replaces it meanwhile.
std::shared_ptr<SplashScreenModel> Holder::GetModel() const
{
    std::lock_guard<std::recursive_mutex> guard(g_HolderLock);
    return m_Model;
}

// Null before Set and after Destroy; the pointer must not be used beyond Destroy.
Holder* Get()
{
    std::lock_guard<std::recursive_mutex> guard(g_HolderLock);
    return g_Holder.get();
}

// The first model wins: further calls are ignored until Destroy, and so is a null model.
void Set(std::shared_ptr<SplashScreenModel> model)
{
    std::lock_guard<std::recursive_mutex> guard(g_HolderLock);
    if (g_Holder || !model)
        return;
    auto recreator = model->GetRecreator();
    g_Holder = std::make_unique<Holder>(std::move(model), std::move(recreator));
}

void SetStatus(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(g_HolderLock);
    if (g_Holder)
        g_Holder->m_Model->SetStatus(text);
}

void Repaint()
{
    std::lock_guard<std::recursive_mutex> guard(g_HolderLock);
    if (g_Holder)
        g_Holder->m_Model->Repaint();
}

// old is declared before the guard and so destroyed after the lock is released; ending the old
// model does not hold up other callers.
void Recreate(bool parentIsActiveWindow, bool shutdownLook)
{
    std::shared_ptr<SplashScreenModel> old;
    std::lock_guard<std::recursive_mutex> guard(g_HolderLock);
    if (!g_Holder)
        return;
    old = std::move(g_Holder->m_Model);
    g_Holder->m_Model = g_Holder->m_Recreator->Create(parentIsActiveWindow, shutdownLook);
}

// Puts a null model in place and keeps the holder with its recreator, so a later Recreate can show
// a splash again.
void Close()
{
    std::shared_ptr<SplashScreenModel> old;
    std::lock_guard<std::recursive_mutex> guard(g_HolderLock);
    if (!g_Holder)
        return;
    old = std::move(g_Holder->m_Model);
    g_Holder->m_Model = std::make_shared<SplashScreenModelNull>();
}

void Destroy()
{
    std::unique_ptr<Holder> old;
    std::lock_guard<std::recursive_mutex> guard(g_HolderLock);
    old = std::move(g_Holder);
}

} // namespace Splash
