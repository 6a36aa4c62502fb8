#include <tags/AssignAndSyncWrite.h>
#include <tags/Value.h>
#include <tags/ValuePublishing.h>

#include <platform/Thread.h>
#include <services/LogSetup.h>
#include <services/RuntimeExceptions.h>
#include <services/TaskQueue.h>

#include <exception>
#include <thread>

namespace Tag::Rpc {

namespace {

class NoModel final : public ValueChangeObserver::ModelAbs
{
public:
    std::uint32_t GetLinkThreadId() const override { return 0; }
    void OnChange(DataModel::DataAbs*) override {}
    void Suspend() override {}
    void Resume() override {}
};

class TaskQueueSending final : public Client::AsyncQueueAbs
{
public:
    void Post(std::function<void()> function) override
    {
        Tiller::Utility::TaskQueue::Instance().Post(std::move(function));
    }
};

} // namespace

std::uint32_t PublisherDaemon::GetLinkThreadId() const
{
    return m_Server->GetRpcClient()->GetIOThreadId();
}

void PublisherDaemon::Publish(DataSpan data)
{
    m_Server->Publish(data);
}

PublisherHWS::PublisherHWS(std::shared_ptr<Client> client,
                           std::unique_ptr<Client::AsyncQueueAbs> queue)
    : m_Client(std::move(client)),
      m_Queue(queue ? std::move(queue) : std::make_unique<TaskQueueSending>())
{}

std::uint32_t PublisherHWS::GetLinkThreadId() const
{
    return m_Client->GetRpcClient()->GetIOThreadId();
}

void PublisherHWS::Publish(DataSpan data)
{
    m_Client->PublishAsync(data, *m_Queue);
}

struct ValueChangeObserver::Model::Outgoing
{
    explicit Outgoing(std::weak_ptr<PublisherAbs> target) : publisher(std::move(target)) {}

    // The model owns it: a drain still queued when the model goes publishes only while the
    // publisher lives elsewhere.
    std::weak_ptr<PublisherAbs> publisher;

    std::mutex lock;
    bool suspended = false;
    // The changes since the suspend: one message at the resume.
    DataList batch;
    // The messages waiting for the GUI thread: their data objects one after the other and the
    // number of entries of each.
    DataList data;
    std::vector<std::uint32_t> sizes;
    // Messages go out one sender at a time; a drain that finds another under way leaves its
    // messages to it.
    bool sending = false;
    bool missed = false;
    // The thread that works off the task queue, known from the first drain.
    std::thread::id drainer;

    // Only for the one sending: the lists are swapped with these, so both keep their storage
    // from drain to drain.
    DataList drainedData;
    std::vector<std::uint32_t> drainedSizes;
};

ValueChangeObserver::Model::Model(std::shared_ptr<PublisherAbs> publisher)
    : m_Publisher(std::move(publisher)), m_Outgoing(std::make_shared<Outgoing>(m_Publisher))
{}

std::uint32_t ValueChangeObserver::Model::GetLinkThreadId() const
{
    return m_Publisher->GetLinkThreadId();
}

bool ValueChangeObserver::Model::Append(Outgoing& outgoing, DataSpan message)
{
    const bool wasEmpty = outgoing.sizes.empty();
    outgoing.data.insert(outgoing.data.end(), message.begin(), message.end());
    outgoing.sizes.push_back(static_cast<std::uint32_t>(message.size()));
    return wasEmpty;
}

void ValueChangeObserver::Model::OnChange(DataModel::DataAbs* data)
{
    bool now = false;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_Outgoing->lock);
        if (m_Outgoing->suspended) {
            m_Outgoing->batch.push_back(data);
            return;
        }
        // A change on the GUI thread with nothing waiting goes out at once: the task would run
        // on this very thread and overtake nothing. Its message encodes only the data object
        // whose lock the caller holds.
        now = m_Outgoing->sizes.empty() && !m_Outgoing->sending &&
              m_Outgoing->drainer == std::this_thread::get_id();
        if (now) {
            m_Outgoing->sending = true;
        } else {
            post = Append(*m_Outgoing, DataSpan(&data, 1));
        }
    }
    if (now) {
        // The setter of the value and the data object's other observers never see a failure
        // of the link.
        const std::uint32_t one = 1;
        try {
            Send(m_Outgoing, m_Publisher.get(), DataSpan(&data, 1), {&one, 1});
        } catch (const std::exception& error) {
            HALYARD_LOG(kc::Logger::Log::Error, "tag")
                << "publishing a change failed: " << error.what() << std::endl;
        } catch (...) {
            HALYARD_LOG(kc::Logger::Log::Error, "tag") << "publishing a change failed" << std::endl;
        }
    }
    if (post) {
        PostDrain(m_Outgoing);
    }
}

void ValueChangeObserver::Model::Suspend()
{
    std::lock_guard<std::mutex> lock(m_Outgoing->lock);
    m_Outgoing->suspended = true;
}

void ValueChangeObserver::Model::Resume()
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_Outgoing->lock);
        if (m_Outgoing->suspended && !m_Outgoing->batch.empty()) {
            post = Append(*m_Outgoing, m_Outgoing->batch);
            m_Outgoing->batch.clear();
        }
        m_Outgoing->suspended = false;
    }
    // Always through the task: the caller holds one data object's lock, and the batch is
    // encoded under the locks of the others.
    if (post) {
        PostDrain(m_Outgoing);
    }
}

// Posted outside the lock: a change that comes meanwhile finds the list not empty and relies on
// this task, which has not run yet and so cannot miss it.
void ValueChangeObserver::Model::PostDrain(const std::shared_ptr<Outgoing>& outgoing)
{
    Tiller::Utility::TaskQueue::Instance().Post([outgoing] { Drain(outgoing); });
}

void ValueChangeObserver::Model::Drain(const std::shared_ptr<Outgoing>& outgoing)
{
    {
        std::lock_guard<std::mutex> lock(outgoing->lock);
        outgoing->drainer = std::this_thread::get_id();
        if (outgoing->sending) {
            outgoing->missed = true;
            return;
        }
        outgoing->sending = true;
        outgoing->data.swap(outgoing->drainedData);
        outgoing->sizes.swap(outgoing->drainedSizes);
    }
    const std::shared_ptr<PublisherAbs> publisher = outgoing->publisher.lock();
    Send(outgoing, publisher.get(), outgoing->drainedData, outgoing->drainedSizes);
}

void ValueChangeObserver::Model::Send(const std::shared_ptr<Outgoing>& outgoing,
                                      PublisherAbs* publisher, DataSpan data,
                                      std::span<const std::uint32_t> sizes)
{
    // A message that fails leaves the others to go out; the first failure is passed on.
    std::exception_ptr failure;
    std::size_t first = 0;
    for (const std::uint32_t size : sizes) {
        if (publisher != nullptr) {
            try {
                publisher->Publish(data.subspan(first, size));
            } catch (...) {
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
        first += size;
    }
    outgoing->drainedData.clear();
    outgoing->drainedSizes.clear();
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(outgoing->lock);
        outgoing->sending = false;
        post = outgoing->missed && !outgoing->sizes.empty();
        outgoing->missed = false;
    }
    if (post) {
        PostDrain(outgoing);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

ValueChangeObserver::ValueChangeObserver() : m_Model(std::make_shared<NoModel>()) {}

std::shared_ptr<ValueChangeObserver::ModelAbs> ValueChangeObserver::GetModel() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Model;
}

void ValueChangeObserver::SetModel(std::shared_ptr<ModelAbs> model)
{
    std::shared_ptr<ModelAbs> previous;
    std::lock_guard<std::mutex> lock(m_Lock);
    previous = std::exchange(m_Model, model ? std::move(model) : std::make_shared<NoModel>());
}

std::uint32_t ValueChangeObserver::GetLinkThreadId() const
{
    return GetModel()->GetLinkThreadId();
}

void ValueChangeObserver::Update(DataModel::DataAbs* data)
{
    if (data == nullptr) {
        return;
    }
    const std::shared_ptr<ModelAbs> model = GetModel();
    const std::uint32_t linkThread = model->GetLinkThreadId();
    if (linkThread != 0 && linkThread == Platform::CurrentThreadId()) {
        return;
    }
    model->OnChange(data);
}

void ValueChangeObserver::SuspendRefresh(DataModel::DataAbs* data)
{
    if (data != nullptr) {
        GetModel()->Suspend();
    }
}

void ValueChangeObserver::ResumeRefresh(DataModel::DataAbs* data)
{
    if (data != nullptr) {
        GetModel()->Resume();
    }
}

DataList SharedData(const DataList& data, const IDMapper& mapper)
{
    DataList shared;
    for (DataModel::DataAbs* object : data) {
        const auto [found, id] = mapper.GetTagId(object);
        const Value* value = found ? mapper.GetValue(id) : nullptr;
        if (value != nullptr && value->HasFlag(Value::SyncWrite)) {
            shared.push_back(object);
        }
    }
    return shared;
}

namespace {

void Observe(const DataList& shared, ValueChangeObserver& observer)
{
    for (DataModel::DataAbs* data : shared) {
        AttachBorrowedObserver(data, &observer);
    }
}

} // namespace

void SetUpDaemonPublishing(const DataList& shared, const std::shared_ptr<Server>& server,
                           ValueChangeObserver& observer)
{
    Observe(shared, observer);
    observer.SetModel(
        std::make_shared<ValueChangeObserver::Model>(std::make_shared<PublisherDaemon>(server)));
    server->Start();
}

void SetUpHWSPublishing(const DataList& shared, const std::shared_ptr<Client>& client,
                        ValueChangeObserver& observer)
{
    client->Start();
    if (!client->ReadValues(shared)) {
        throw ShutDownError("sync tags from daemon failed");
    }
    // Only now: the values just read are not published back.
    Observe(shared, observer);
    observer.SetModel(
        std::make_shared<ValueChangeObserver::Model>(std::make_shared<PublisherHWS>(client)));
}

} // namespace Tag::Rpc
