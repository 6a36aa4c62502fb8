#include <tags/AssignAndSyncWrite.h>
#include <tags/Value.h>
#include <tags/ValuePublishing.h>

#include <platform/Thread.h>
#include <services/RuntimeExceptions.h>
#include <services/TaskQueue.h>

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

void PublisherDaemon::Publish(const DataList& data)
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

void PublisherHWS::Publish(const DataList& data)
{
    m_Client->PublishAsync(data, *m_Queue);
}

ValueChangeObserver::Model::Model(std::shared_ptr<PublisherAbs> publisher)
    : m_Publisher(std::move(publisher))
{}

std::uint32_t ValueChangeObserver::Model::GetLinkThreadId() const
{
    return m_Publisher->GetLinkThreadId();
}

void ValueChangeObserver::Model::OnChange(DataModel::DataAbs* data)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Suspended) {
        m_Pending.push_back(data);
    } else {
        Publish({data});
    }
}

void ValueChangeObserver::Model::Suspend()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Suspended = true;
}

void ValueChangeObserver::Model::Resume()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Suspended && !m_Pending.empty()) {
        Publish(std::move(m_Pending));
        m_Pending.clear();
    }
    m_Suspended = false;
}

void ValueChangeObserver::Model::Publish(DataList data)
{
    std::weak_ptr<PublisherAbs> publisher = m_Publisher;
    Tiller::Utility::TaskQueue::Instance().Post([publisher, data = std::move(data)] {
        if (const std::shared_ptr<PublisherAbs> target = publisher.lock()) {
            target->Publish(data);
        }
    });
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
