#include "core/EfficiencyLogger.h"

#include <logger/Logger.h>

#include <util/StopWatch.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace kc::Core {

namespace {

std::atomic<bool> g_Active{false};
std::atomic<unsigned int> g_Entries{1};

constexpr const char* Channel = "Comm";

struct CycleRecord
{
    Tiller::Utility::StopWatch cycle;
    Tiller::Utility::StopWatch poll;
    Tiller::Utility::StopWatch cyclicWrite;
    Tiller::Utility::StopWatch readWrite;
    unsigned int numTagsRead = 0;
};

// Mean and sample standard deviation (0 below two values).
struct Figures
{
    double mean = 0.0;
    double deviation = 0.0;
};

template <class Get> Figures Statistics(const std::vector<CycleRecord>& ring, Get get)
{
    Figures figures;
    const double n = static_cast<double>(ring.size());
    double sum = 0.0;
    for (const auto& record : ring) {
        sum += get(record);
    }
    figures.mean = sum / n;
    if (ring.size() >= 2) {
        double squares = 0.0;
        for (const auto& record : ring) {
            const double d = get(record) - figures.mean;
            squares += d * d;
        }
        figures.deviation = std::sqrt(squares / (n - 1.0));
    }
    return figures;
}

std::ostream& operator<<(std::ostream& out, const Figures& figures)
{
    return out << figures.mean << "+-" << figures.deviation << "ms";
}

} // namespace

namespace detail {

// One per thread, made on the thread's first call while active.
class EfficiencyLoggerImpl
{
public:
    explicit EfficiencyLoggerImpl(unsigned int entries) : m_Ring(entries == 0 ? 1 : entries)
    {
        m_Current = &m_Ring.front();
    }

    CycleRecord& Current() { return *m_Current; }
    CycleRecord* Replace(CycleRecord* record)
    {
        CycleRecord* previous = m_Current;
        m_Current = record;
        return previous;
    }

    void StartNewCycle()
    {
        m_Current->cycle.Stop();
        ++m_Current;
        if (m_Current == m_Ring.data() + m_Ring.size()) {
            WriteStatistics();
            for (auto& record : m_Ring) {
                record.numTagsRead = 0;
            }
            m_Current = &m_Ring.front();
        }
        m_Current->cycle.Start();
    }

private:
    void WriteStatistics() const
    {
        KC_LOG(kc::Logger::Log::Debug, Channel)
            << "EffLog: "
            << "rt=" << Statistics(m_Ring, [](const CycleRecord& r) { return r.cycle.LastMs(); })
            << ", poll=" << Statistics(m_Ring, [](const CycleRecord& r) { return r.poll.LastMs(); })
            << ", cw="
            << Statistics(m_Ring, [](const CycleRecord& r) { return r.cyclicWrite.LastMs(); })
            << ", rw="
            << Statistics(m_Ring, [](const CycleRecord& r) { return r.readWrite.LastMs(); })
            << ", numTagsRead="
            << Statistics(m_Ring, [](const CycleRecord& r) { return double(r.numTagsRead); }).mean
            << "\n";
    }

    std::vector<CycleRecord> m_Ring;
    CycleRecord* m_Current;
};

namespace {

thread_local std::unique_ptr<EfficiencyLoggerImpl> t_Impl;

// Null while the logger is off.
EfficiencyLoggerImpl* ThreadImpl()
{
    if (!g_Active.load(std::memory_order_acquire)) {
        return nullptr;
    }
    if (!t_Impl) {
        t_Impl = std::make_unique<EfficiencyLoggerImpl>(g_Entries.load(std::memory_order_relaxed));
    }
    return t_Impl.get();
}

} // namespace

// A measurement gives its thread a private record for its lifetime and restores the one it
// replaced, so that nested measurements unwind in order.
class Measurement
{
public:
    enum class Kind
    {
        Scope,
        IO,
        Read,
    };

    Measurement(Kind kind, const char* name, unsigned int size)
        : m_Impl(ThreadImpl()), m_Kind(kind), m_Name(name), m_Size(size)
    {
        if (m_Impl != nullptr) {
            m_Replaced = m_Impl->Replace(&m_Record);
            m_Total.Start();
        }
    }

    ~Measurement()
    {
        if (m_Impl == nullptr) {
            return;
        }
        m_Total.Stop();
        m_Impl->Replace(m_Replaced);
        const double total = m_Total.LastMs();
        switch (m_Kind) {
        case Kind::Scope:
            KC_LOG(kc::Logger::Log::Debug, Channel)
                << "EffLog: " << m_Name << ": " << total << "ms\n";
            break;
        case Kind::IO:
            KC_LOG(kc::Logger::Log::Debug, Channel)
                << "EffLog: " << m_Name << " (" << m_Size << "): " << total << "ms\n";
            break;
        case Kind::Read:
            KC_LOG(kc::Logger::Log::Debug, Channel)
                << "EffLog: "
                << "Read (" << m_Size << "): " << total << "ms"
                << ", rw=" << m_Record.readWrite.LastMs() << "ms\n";
            break;
        }
    }

    Measurement(const Measurement&) = delete;
    Measurement& operator=(const Measurement&) = delete;

private:
    EfficiencyLoggerImpl* m_Impl;
    Kind m_Kind;
    const char* m_Name;
    unsigned int m_Size;
    Tiller::Utility::StopWatch m_Total;
    CycleRecord m_Record;
    CycleRecord* m_Replaced = nullptr;
};

} // namespace detail

void EfficiencyLogger::Activate(unsigned int entries)
{
    // A ring of no records has no end; one record is the smallest ring.
    g_Entries.store(entries == 0 ? 1 : entries, std::memory_order_relaxed);
    g_Active.exchange(true, std::memory_order_acq_rel);
}

bool EfficiencyLogger::IsActive()
{
    return g_Active.load(std::memory_order_acquire);
}

void EfficiencyLogger::StartNewCycle()
{
    if (auto* impl = detail::ThreadImpl()) {
        impl->StartNewCycle();
    }
}

void EfficiencyLogger::MarkStartPoll()
{
    if (auto* impl = detail::ThreadImpl()) {
        impl->Current().poll.Start();
    }
}

void EfficiencyLogger::MarkStopPoll()
{
    if (auto* impl = detail::ThreadImpl()) {
        impl->Current().poll.Stop();
    }
}

void EfficiencyLogger::MarkStartCyclicWrite()
{
    if (auto* impl = detail::ThreadImpl()) {
        impl->Current().cyclicWrite.Start();
    }
}

void EfficiencyLogger::MarkStopCyclicWrite()
{
    if (auto* impl = detail::ThreadImpl()) {
        impl->Current().cyclicWrite.Stop();
    }
}

void EfficiencyLogger::MarkStartRW()
{
    if (auto* impl = detail::ThreadImpl()) {
        impl->Current().readWrite.Start();
    }
}

void EfficiencyLogger::MarkStopRW(unsigned int numTagsRead)
{
    if (auto* impl = detail::ThreadImpl()) {
        impl->Current().readWrite.Stop();
        impl->Current().numTagsRead = numTagsRead;
    }
}

using Kind = detail::Measurement::Kind;

namespace {

// Nothing is allocated while the logger is off.
std::unique_ptr<detail::Measurement> Open(Kind kind, const char* name, unsigned int size)
{
    return EfficiencyLogger::IsActive() ? std::make_unique<detail::Measurement>(kind, name, size)
                                        : nullptr;
}

} // namespace

EfficiencyLogger::ScopeMeasurement::ScopeMeasurement(const char* name)
    : m_Impl(Open(Kind::Scope, name, 0))
{}
EfficiencyLogger::ScopeMeasurement::~ScopeMeasurement() = default;

EfficiencyLogger::IOMeasurement::IOMeasurement(const char* name, unsigned int size)
    : m_Impl(Open(Kind::IO, name, size))
{}
EfficiencyLogger::IOMeasurement::~IOMeasurement() = default;

EfficiencyLogger::ReadMeasurement::ReadMeasurement(unsigned int size)
    : m_Impl(Open(Kind::Read, nullptr, size))
{}
EfficiencyLogger::ReadMeasurement::~ReadMeasurement() = default;

} // namespace kc::Core
