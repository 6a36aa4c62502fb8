// Value publishing between the processes of the web visualisation: the observer of the shared
// tags, the batching of changes between a suspend and a resume, and the publishers that turn the
// changes into values messages of the tag exchange.
#pragma once

#include <tags/DataObserverAbs.h>
#include <tags/TagExchange.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace Tag::Rpc {

class PublisherAbs
{
public:
    virtual ~PublisherAbs() = default;
    // The link's I/O thread, 0 when the link is gone.
    virtual std::uint32_t GetLinkThreadId() const = 0;
    // On the GUI thread: one values message of the data objects' current values.
    virtual void Publish(DataSpan data) = 0;
};

class PublisherDaemon final : public PublisherAbs
{
public:
    explicit PublisherDaemon(std::shared_ptr<Server> server) : m_Server(std::move(server)) {}
    std::uint32_t GetLinkThreadId() const override;
    void Publish(DataSpan data) override;

private:
    std::shared_ptr<Server> m_Server;
};

class PublisherHWS final : public PublisherAbs
{
public:
    // The queue hands each sending to the task queue when none is given.
    explicit PublisherHWS(std::shared_ptr<Client> client,
                          std::unique_ptr<Client::AsyncQueueAbs> queue = nullptr);
    std::uint32_t GetLinkThreadId() const override;
    void Publish(DataSpan data) override;

private:
    std::shared_ptr<Client> m_Client;
    std::unique_ptr<Client::AsyncQueueAbs> m_Queue;
};

// Observes the shared tags. Changes made on the link's I/O thread came from a peer and are not
// published back; those of other threads go out through the task queue, so a driver thread never
// waits for the link.
class ValueChangeObserver final : public DataObserverAbs
{
public:
    class ModelAbs
    {
    public:
        virtual ~ModelAbs() = default;
        virtual std::uint32_t GetLinkThreadId() const = 0;
        virtual void OnChange(DataModel::DataAbs* data) = 0;
        virtual void Suspend() = 0;
        virtual void Resume() = 0;
    };

    // One values message per change, or one per resume with the changes since the suspend, in
    // the order they came. Changes on other threads wait in a list that the GUI thread works off
    // in one task, posted only when the list was empty; a change on the GUI thread with nothing
    // waiting goes out at once. A stream of changes neither allocates per change nor takes a
    // task each.
    class Model final : public ModelAbs
    {
    public:
        explicit Model(std::shared_ptr<PublisherAbs> publisher);
        std::uint32_t GetLinkThreadId() const override;
        void OnChange(DataModel::DataAbs* data) override;
        void Suspend() override;
        void Resume() override;

    private:
        struct Outgoing;

        // Under the outgoing lock: the message joins the list; true when the list was empty.
        static bool Append(Outgoing& outgoing, DataSpan message);
        static void PostDrain(const std::shared_ptr<Outgoing>& outgoing);
        static void Drain(const std::shared_ptr<Outgoing>& outgoing);
        // The messages (their entry counts in sizes) one after the other, by the one sender.
        static void Send(const std::shared_ptr<Outgoing>& outgoing, PublisherAbs* publisher,
                         DataSpan data, std::span<const std::uint32_t> sizes);

        std::shared_ptr<PublisherAbs> m_Publisher;
        // Shared with the posted task.
        std::shared_ptr<Outgoing> m_Outgoing;
    };

    // Made with a model that publishes nothing.
    ValueChangeObserver();

    void Update(DataModel::DataAbs* data) override;
    void SuspendRefresh(DataModel::DataAbs* data) override;
    void ResumeRefresh(DataModel::DataAbs* data) override;
    std::uint32_t GetLinkThreadId() const;

    void SetModel(std::shared_ptr<ModelAbs> model);

private:
    std::shared_ptr<ModelAbs> GetModel() const;

    mutable std::mutex m_Lock;
    std::shared_ptr<ModelAbs> m_Model;
};

// The data objects whose values are shared (SyncWrite), in list order.
DataList SharedData(const DataList& data, const IDMapper& mapper);

// The daemon's set-up at project load: the observer on every shared tag, its model over the
// server, then the link's I/O thread.
void SetUpDaemonPublishing(const DataList& shared, const std::shared_ptr<Server>& server,
                           ValueChangeObserver& observer);

// The web-server process's set-up: the link's I/O thread, the start-up read of every shared tag
// (ShutDownError "sync tags from daemon failed" when it fails), then the observer and its model.
void SetUpHWSPublishing(const DataList& shared, const std::shared_ptr<Client>& client,
                        ValueChangeObserver& observer);

} // namespace Tag::Rpc
