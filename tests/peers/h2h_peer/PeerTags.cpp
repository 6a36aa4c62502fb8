// The tag exchange in h2h_peer: the daemon's side or a web-server process's side over the tags
// of the shared test project, with a thread of its own that plays the GUI thread's task queue.
//
//     tags daemon              serves service 2 and publishes the shared tags; starts the link
//     tags hws                 the start-up read, then publishing; "tags synced" or
//                              "shutdown <text>"
//     set <id> <text>          assigns the text on the GUI thread; prints "set <id>"
//     value <id>               prints "value <id> <text>"
//     assign <id> <text>       a web-server process's assign and sync write; "assign <0|1>"
//     resultwait <ms>          the web-server side's H2H.AssignResultTimeout
#include "PeerTags.h"

#include <tags/AssignAndSyncWrite.h>
#include <tags/AssignAndSyncWriteHWS.h>
#include <tags/TagExchange.h>
#include <tags/ValueFormatter.h>
#include <tags/ValuePublishing.h>

#include <services/RuntimeExceptions.h>
#include <services/TaskQueue.h>

#include <support/SharedTagProject.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

using namespace Tag::Rpc;

class TagSide
{
public:
    TagSide(std::shared_ptr<H2H::RpcClient> link, PrintLine print)
        : m_Link(std::move(link)), m_Print(std::move(print)), m_Pump([this] { Pump(); })
    {}
    ~TagSide()
    {
        m_Running = false;
        m_Pump.join();
        m_Link->UnregisterServiceHandler(H2H::ServiceId::TagExchange);
    }
    TagSide(const TagSide&) = delete;
    TagSide& operator=(const TagSide&) = delete;

    void Daemon()
    {
        Halyard::Test::SharedTags::AddTo(*Tag::ValueManager::Instance());
        auto server = std::make_shared<Server>(m_Link, m_Mapper);
        m_Link->RegisterServiceHandler(H2H::ServiceId::TagExchange,
                                       std::make_shared<ServiceHandlerHalyard>(
                                           server, std::make_shared<Subscriber>(m_Mapper),
                                           std::make_shared<Tag::AssignAndSyncWriteHalyard>(),
                                           nullptr));
        OnGuiThread([this, server] {
            SetUpDaemonPublishing(
                SharedData(Halyard::Test::SharedTags::AllData(*Tag::ValueManager::Instance()),
                           *m_Mapper),
                server, m_Observer);
            m_Print("tags ready");
        });
    }

    void WebServer()
    {
        Halyard::Test::SharedTags::AddTo(*Tag::ValueManager::Instance());
        m_Client = std::make_shared<Client>(m_Link, m_Mapper);
        m_SyncWrite = std::make_shared<Tag::AssignAndSyncWriteHWS>(m_Client);
        m_Link->RegisterServiceHandler(
            H2H::ServiceId::TagExchange,
            std::make_shared<ServiceHandlerHWS>(m_Client, m_SyncWrite, nullptr));
        OnGuiThread([this] {
            try {
                SetUpHWSPublishing(
                    SharedData(Halyard::Test::SharedTags::AllData(*Tag::ValueManager::Instance()),
                               *m_Mapper),
                    m_Client, m_Observer);
                m_Print("tags synced");
            } catch (const ShutDownError& error) {
                m_Print(std::string("shutdown ") + error.what());
            }
        });
    }

    bool Command(const std::string& command, std::istringstream& words)
    {
        std::uint32_t id = 0;
        std::string text;
        if (command == "set") {
            words >> id >> text;
            OnGuiThread([this, id, text] {
                if (Tag::Value* value = Tag::ValueManager::Instance()->Find(id)) {
                    Tag::AssignTextLexical(*value, text);
                }
                m_Print("set " + std::to_string(id));
            });
        } else if (command == "value") {
            words >> id;
            OnGuiThread([this, id] {
                const Tag::Value* value = Tag::ValueManager::Instance()->Find(id);
                m_Print("value " + std::to_string(id) + " " + (value ? value->ToText() : "-"));
            });
        } else if (command == "assign") {
            words >> id >> text;
            OnGuiThread([this, id, text] {
                Tag::Value* value = Tag::ValueManager::Instance()->Find(id);
                bool done = false;
                if (value != nullptr && m_SyncWrite) {
                    Tag::ValueFormatter formatter(Tag::Value::OwnedPtr::Borrow(value), 0);
                    done = m_SyncWrite->AssignAndSyncWrite(formatter, text);
                }
                m_Print(std::string("assign ") + (done ? "1" : "0"));
            });
        } else if (command == "resultwait") {
            int ms = 0;
            words >> ms;
            if (m_SyncWrite) {
                m_SyncWrite->SetResultTimeout(ms);
            }
        } else {
            return false;
        }
        return true;
    }

private:
    static void OnGuiThread(std::function<void()> task)
    {
        Tiller::Utility::TaskQueue::Instance().Post(std::move(task));
    }

    void Pump()
    {
        while (m_Running) {
            Tiller::Utility::TaskQueue::Instance().Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Tiller::Utility::TaskQueue::Instance().Run();
    }

    std::shared_ptr<H2H::RpcClient> m_Link;
    PrintLine m_Print;
    std::shared_ptr<IDMapper> m_Mapper = std::make_shared<IDMapper>();
    ValueChangeObserver m_Observer;
    std::shared_ptr<Client> m_Client;
    std::shared_ptr<Tag::AssignAndSyncWriteHWS> m_SyncWrite;
    std::atomic<bool> m_Running{true};
    std::thread m_Pump;
};

std::unique_ptr<TagSide> g_Tags;

} // namespace

bool PeerTagsCommand(const std::shared_ptr<H2H::RpcClient>& link, const std::string& command,
                     std::istringstream& words, const PrintLine& print)
{
    if (command == "tags") {
        std::string role;
        words >> role;
        if (!g_Tags) {
            g_Tags = std::make_unique<TagSide>(link, print);
        }
        if (role == "daemon") {
            g_Tags->Daemon();
        } else {
            g_Tags->WebServer();
        }
        return true;
    }
    return g_Tags && g_Tags->Command(command, words);
}

void PeerTagsEnd()
{
    g_Tags.reset();
}
