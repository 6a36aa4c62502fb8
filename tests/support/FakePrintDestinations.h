// A spooler for the printer service's tests: a printer list that the test sets, a page geometry,
// and jobs whose documents are kept in memory, each call able to fail on demand.
#pragma once

#include <print/Destinations.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Halyard::Test {

// Serves a printer list, a page geometry and print jobs from one State that the test, the source
// and its streams share by shared_ptr, so a stream may outlive the source that opened it. OpenJob
// hands out a stream that gathers written bytes in a buffer of its own; Finish adds them to
// documents, and Cancel adds those of an unfinished job to cancelled. The mutex in State guards
// its plain fields, while the atomics are used without it. A Write that has started to wait needs
// Interrupt from another thread to return.
class FakePrintDestinations final : public Tiller::Print::DestinationSourceAbs
{
public:
    struct State
    {
        // Hold this to touch the non-atomic fields while a job may be running on another thread.
        std::mutex mutex;
        std::vector<Tiller::Print::PrinterInfo> printers;
        std::string systemDefault;
        // When false, List fails and empties the caller's printer list, but still gives
        // systemDefault.
        bool reachable = true;
        bool geometryFails = false;
        bool openFails = false;
        // Writes after this many bytes fail (negative: never).
        long long failWritesAfter = -1;
        bool finishFails = false;
        // Writes after this many bytes wait until the stream is interrupted (negative: never),
        // as a printer that takes no more data.
        long long blockWritesAfter = -1;
        // Set just before a Write starts to wait, so a test can poll it without the mutex and then
        // interrupt.
        std::atomic<bool> writerBlocked{false};
        std::condition_variable unblocked;
        bool interrupted = false;
        std::atomic<int> cancelTakesMs{0};
        Tiller::Print::PageGeometry geometry{2400, 3400, 2480, 3508, 40, 54, 300};
        std::vector<std::string> documents;
        std::vector<std::string> cancelled;
        std::string lastPrinter;
        std::atomic<int> listCalls{0};

        // Every call succeeds again; the documents are forgotten.
        void ClearFaults()
        {
            std::lock_guard lock(mutex);
            geometryFails = openFails = finishFails = false;
            failWritesAfter = -1;
            geometry = Tiller::Print::PageGeometry{2400, 3400, 2480, 3508, 40, 54, 300};
            documents.clear();
            cancelled.clear();
        }
    };

    explicit FakePrintDestinations(std::shared_ptr<State> state) : m_State(std::move(state)) {}

    bool List(std::vector<Tiller::Print::PrinterInfo>& printers,
              std::string& systemDefault) override
    {
        // Counts the calls that fail as well; being atomic, it needs no lock.
        ++m_State->listCalls;
        std::lock_guard lock(m_State->mutex);
        printers =
            m_State->reachable ? m_State->printers : std::vector<Tiller::Print::PrinterInfo>{};
        systemDefault = m_State->systemDefault;
        return m_State->reachable;
    }
    bool GetGeometry(const Tiller::Print::PrinterInfo&, Tiller::Print::PageGeometry& geometry,
                     const std::atomic<bool>*) override
    {
        std::lock_guard lock(m_State->mutex);
        // The geometry is filled in even when geometryFails makes the call report failure.
        geometry = m_State->geometry;
        return !m_State->geometryFails;
    }
    std::unique_ptr<Tiller::Print::PrintStreamAbs>
    OpenJob(const Tiller::Print::PrinterInfo& printer, const std::string&,
            Tiller::Print::PrintFailure& failure, const std::atomic<bool>*) override
    {
        std::lock_guard lock(m_State->mutex);
        // Noted before the fault check, so a refused job also shows which printer was asked for.
        m_State->lastPrinter = printer.printerName;
        if (m_State->openFails) {
            failure = Tiller::Print::PrintFailure::NotReady("client-error-not-possible");
            return nullptr;
        }
        return std::make_unique<Stream>(m_State);
    }

private:
    class Stream final : public Tiller::Print::PrintStreamAbs
    {
    public:
        explicit Stream(std::shared_ptr<State> state) : m_State(std::move(state)) {}
        bool Write(const unsigned char* data, std::size_t length) override
        {
            std::unique_lock lock(m_State->mutex);
            // The limit covers the bytes already kept plus this piece. With failWritesAfter at 100
            // and 80 bytes kept, 20 more are accepted because 100 is not over the limit, while 21
            // fail and none of them is kept.
            if (m_State->failWritesAfter >= 0 &&
                static_cast<long long>(m_Data.size() + length) > m_State->failWritesAfter) {
                m_Error = "write failed";
                return false;
            }
            // Tested after the failure limit, so a write over both limits fails at once instead of
            // waiting.
            if (m_State->blockWritesAfter >= 0 &&
                static_cast<long long>(m_Data.size() + length) > m_State->blockWritesAfter) {
                m_State->writerBlocked = true;
                // The wait gives up the mutex while it sleeps, without which Interrupt could not
                // set the flag. The condition also covers a spurious wake-up and an interrupt that
                // came before the wait. Once woken, the write fails and its piece is dropped.
                m_State->unblocked.wait(lock, [this] { return m_State->interrupted; });
                m_Error = "interrupted";
                return false;
            }
            m_Data.append(reinterpret_cast<const char*>(data), length);
            return true;
        }
        bool Finish() override
        {
            std::lock_guard lock(m_State->mutex);
            // A failed Finish leaves m_Finished false, so a Cancel that follows still records the
            // data as cancelled.
            if (m_State->finishFails) {
                m_Error = "finish failed";
                return false;
            }
            m_State->documents.push_back(m_Data);
            m_Finished = true;
            return true;
        }
        void Cancel() override
        {
            // A spooler that answers the cancel late.
            std::this_thread::sleep_for(std::chrono::milliseconds(m_State->cancelTakesMs.load()));
            // Taken only after the sleep, so a slow cancel does not hold up other calls on the
            // shared State.
            std::lock_guard lock(m_State->mutex);
            // A finished job is not listed as cancelled, and a second Cancel adds nothing because
            // the first sets m_Finished.
            if (!m_Finished)
                m_State->cancelled.push_back(m_Data);
            m_Finished = true;
        }
        Tiller::Print::PrintFailure GetFailure() const override
        {
            return Tiller::Print::PrintFailure::NotReady(m_Error);
        }
        void Interrupt() override
        {
            std::lock_guard lock(m_State->mutex);
            m_State->interrupted = true;
            m_State->unblocked.notify_all();
        }

    private:
        std::shared_ptr<State> m_State;
        std::string m_Data;
        std::string m_Error;
        bool m_Finished = false;
    };

    std::shared_ptr<State> m_State;
};

} // namespace Halyard::Test
