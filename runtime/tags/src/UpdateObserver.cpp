/*
 * Moves data notifications from the caller to a task queue, where they reach OnUpdate and then the
 * installed services, if there are any. While a batch is open, the posted data objects are
 * collected, each once, and the outermost EndBatch delivers them.
 */
#include <tags/UpdateObserver.h>

#include <services/TaskQueue.h>

#include <algorithm>
#include <atomic>

namespace Tag {

namespace {
std::atomic<UpdateServicesAbs*> g_Services{nullptr};
}

UpdateServicesAbs* UpdateServicesAbs::Instance()
{
    return g_Services.load();
}

void UpdateServicesAbs::Install(UpdateServicesAbs* services)
{
    g_Services.store(services);
}

UpdateObserver::UpdateObserver(Tiller::Utility::TaskQueueAbs* queue)
    : m_Queue(queue != nullptr ? *queue : Tiller::Utility::TaskQueue::Instance()),
      m_Token(std::make_shared<UpdateObserver*>(this))
{}

UpdateObserver::~UpdateObserver() = default;

void UpdateObserver::Update(DataModel::DataAbs* data)
{
    // The task holds only a weak reference: if the observer is destroyed before the task runs,
    // lock() yields null and the update is dropped. The data pointer has no such guard and must
    // stay valid until delivery.
    std::weak_ptr<UpdateObserver*> token = m_Token;
    m_Queue.Post([token, data] {
        if (const auto alive = token.lock())
            (*alive)->OnPostedUpdate(data);
    });
}

void UpdateObserver::SuspendRefresh(DataModel::DataAbs*)
{
    m_Queue.Post([] {
        if (UpdateServicesAbs* services = UpdateServicesAbs::Instance())
            services->SuspendRefresh();
    });
}

void UpdateObserver::ResumeRefresh(DataModel::DataAbs*)
{
    m_Queue.Post([] {
        if (UpdateServicesAbs* services = UpdateServicesAbs::Instance())
            services->ResumeRefresh();
    });
}

void UpdateObserver::OnPostedUpdate(DataModel::DataAbs* data)
{
    if (m_BatchDepth != 0) {
        // m_Pending stays sorted by address, which lets the binary search find duplicates.
        // Delivery therefore follows address order, not arrival.
        const auto at = std::lower_bound(m_Pending.begin(), m_Pending.end(), data);
        if (at == m_Pending.end() || *at != data)
            m_Pending.insert(at, data);
        return;
    }
    Deliver(data);
}

void UpdateObserver::Deliver(DataModel::DataAbs* data)
{
    OnUpdate(data);
    if (UpdateServicesAbs* services = UpdateServicesAbs::Instance())
        services->AddScriptInputTag(data);
}

void UpdateObserver::BeginBatch()
{
    ++m_BatchDepth;
}

void UpdateObserver::EndBatch()
{
    // With two nested batches, the first EndBatch lowers the depth to 1 and returns. An EndBatch
    // without a BeginBatch does nothing.
    if (m_BatchDepth == 0 || --m_BatchDepth != 0)
        return;
    // Swapping first leaves m_Pending empty, so a batch opened from OnUpdate cannot disturb this
    // loop.
    std::vector<DataModel::DataAbs*> pending;
    pending.swap(m_Pending);
    for (DataModel::DataAbs* data : pending)
        Deliver(data);
}

} // namespace Tag
