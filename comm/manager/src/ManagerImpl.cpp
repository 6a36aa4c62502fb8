/*
 * Creates communications from driver libraries and keeps them in a list whose positions are the
 * public indexes. A creation works on its own copy of the properties: loading the driver, choosing
 * the type and Init each take out the keys they use, and a key left at the end makes the creation
 * fail. Failures found here are stored as messages in the error manager. Creations run one at a
 * time under their own mutex, while the list has a second one that is not held while driver code
 * runs.
 */
#include "ManagerImpl.h"

#include "DriverPath.h"
#include "Messages.h"

#include <error/Manager.h>

#include <plugin/Manager.h>

#include <algorithm>
#include <cstring>

namespace kc::detail {

namespace {

// Must stay equal to the constant of the public Manager, which callers compare the result with.
constexpr int NoCommunication = 2147483647;

// Stores the message and returns the failure index, so a failing step of a creation can end in a
// single return statement.
template <class Message, class... Args> int Report(Args&&... args)
{
    Error::Manager::Instance().Add(std::make_shared<Message>(std::forward<Args>(args)...));
    return NoCommunication;
}

// The communication's last owner lets go through this deleter, in this library: the driver's
// destructor runs first, and only then may the loader reference (and with it the driver's code)
// go, so a library is never unloaded while its own code is still on the stack.
class LibraryKeeper
{
public:
    LibraryKeeper(std::shared_ptr<Core::CommunicationAbs> communication,
                  std::shared_ptr<Plugin::Manager> plugins)
        : m_Communication(std::move(communication)), m_Plugins(std::move(plugins))
    {}
    // The pointer is ignored because m_Communication still owns the object and releases it the way
    // its creator laid down. The explicit order matters: left to the destructor, the members would
    // go in reverse and m_Plugins would be released first.
    void operator()(Core::CommunicationAbs*)
    {
        m_Communication.reset();
        m_Plugins.reset();
    }

private:
    std::shared_ptr<Core::CommunicationAbs> m_Communication;
    std::shared_ptr<Plugin::Manager> m_Plugins;
};

std::string JoinKeys(const Core::ConnectionProperties& properties)
{
    std::string keys;
    for (const auto& [key, value] : properties) {
        if (!keys.empty()) {
            keys += ", ";
        }
        keys += key;
    }
    return keys;
}

} // namespace

ManagerImpl::ErrorManagerGuard::~ErrorManagerGuard()
{
    Error::Manager::Destroy();
}

ManagerImpl::ManagerImpl() : m_PluginManager(std::make_shared<Plugin::Manager>()) {}

ManagerImpl::~ManagerImpl()
{
    // The creators point into driver libraries, so they are forgotten before anything else is torn
    // down.
    m_Registrar.Clear();
}

int ManagerImpl::CreateCommunication(const Core::ConnectionProperties& properties)
{
    Tiller::Utility::ScopedCriticalSection lock(m_CreationMutex);
    try {
        // Steps remove what they use, so they need a bag of their own; the caller's stays whole
        // and can serve for another attempt.
        Core::ConnectionProperties copy(properties);
        return Create(copy);
    } catch (...) {
        return Report<ErrorMsg_E_COMMMANAGER_CANNOT_CREATE_COMM__Class>();
    }
}

// False when a library was named and could not be made to register; the message is stored.
bool ManagerImpl::LoadDriver(Core::ConnectionProperties& properties)
{
    std::string name;
    // Take matches the exact type, so a path stored as a string literal fails here, stays in the
    // bag and is taken by the second attempt. With no path at all, creation goes on with the
    // creators already registered. A path of a third type also gets that far, but stays in the bag
    // as an unused key.
    if (!properties.Take("LibraryPath", name)) {
        const char* text = nullptr;
        if (!properties.Take("LibraryPath", text)) {
            return true;
        }
        name = text != nullptr ? text : "";
    }

    const std::string path = DriverLibraryPath(name);
    const Plugin::Proxy library = path.empty() ? Plugin::Proxy() : m_PluginManager->Load(path);
    if (!library) {
        // A bare name that no driver folder holds: an integrator needs to know where it was
        // looked for, the usual cause being a program started outside its tree.
        const std::string file = DriverFileName(name);
        if (path.empty() && !file.empty()) {
            std::string folders;
            for (const std::string& folder : DriverDirectories()) {
                folders += (folders.empty() ? "" : ", ") + folder;
            }
            Report<ErrorMsg_E_COMMMANAGER_LIBRARY_OPEN_FAILED__Class>(name, file, folders);
        } else {
            // Here the name was not a bare file name, or the file was found but did not load, so a
            // list of folders would not help.
            Report<ErrorMsg_E_COMMMANAGER_LIBRARY_OPEN_FAILED__Class>(name);
        }
        return false;
    }

    void* symbol = library->GetSymbol("Register");
    if (symbol == nullptr) {
        Report<ErrorMsg_E_SHAREDLIBRARY_NOT_COMMDRIVER_LIB__Class>(library->GetPath());
        return false;
    }
    Core::RegisterFunction registerCreators = nullptr;
    static_assert(sizeof(registerCreators) == sizeof(symbol));
    // The symbol comes as an object pointer, which static_cast cannot turn into a function
    // pointer; its bytes are copied instead, with equal size asserted above.
    std::memcpy(&registerCreators, &symbol, sizeof(symbol));

    bool registered = false;
    try {
        registered = registerCreators(&m_Registrar);
    } catch (...) {
        registered = false;
    }
    if (!registered) {
        Report<ErrorMsg_E_COMM_REGISTRATION_ERROR__Class>(library->GetPath());
        return false;
    }
    return true;
}

int ManagerImpl::Create(Core::ConnectionProperties& properties)
{
    if (!LoadDriver(properties)) {
        return NoCommunication;
    }

    unsigned int typeId = 0;
    // Only an unsigned int matches: an ID stored as a plain int is reported as missing.
    if (!properties.Take("CommunicationID", typeId)) {
        return Report<ErrorMsg_E_COMMMANAGER_NO_COMMID__Class>();
    }

    std::shared_ptr<Core::CommunicationAbs> created = m_Registrar.Create(typeId);
    if (!created) {
        return Report<ErrorMsg_E_COMMMANAGER_CANNOT_CREATE_COMM__Class>();
    }
    // Read before the move below, which leaves created empty.
    Core::CommunicationAbs* const raw = created.get();
    // A second, independent owner around the same object: list and proxies share this one, and its
    // deleter holds the creator's pointer together with the loader.
    std::shared_ptr<Core::CommunicationAbs> communication(
        raw, LibraryKeeper(std::move(created), m_PluginManager));

    communication->SetPluginManager(m_PluginManager);
    if (communication->Init(properties) != 0) {
        // The communication stored its own message.
        return NoCommunication;
    }
    // Keys still present were used by no step, for example a misspelt one, and are reported
    // instead of being ignored.
    if (!properties.Empty()) {
        const std::string keys = JoinKeys(properties);
        // Destroyed before reporting, so that a message stored during destruction cannot become
        // newer than the one returned to the caller.
        communication.reset();
        return Report<ErrorMsg_E_COMMMANAGER_UNEXPECTED_CONN_PROPERTIES__Class>(keys);
    }

    std::lock_guard list(m_ListMutex);
    m_Communications.push_back(std::move(communication));
    return static_cast<int>(m_Communications.size() - 1);
}

CommunicationProxy ManagerImpl::GetCommunication(int index) const
{
    std::lock_guard list(m_ListMutex);
    // The cast folds negative indexes into the range test: -1 becomes 4294967295, beyond the end
    // of the list.
    const auto position = static_cast<unsigned int>(index);
    if (index == NoCommunication || position >= m_Communications.size()) {
        return {};
    }
    return CommunicationProxy(m_Communications[position]);
}

unsigned int ManagerImpl::GetNumCommunications() const
{
    std::lock_guard list(m_ListMutex);
    return static_cast<unsigned int>(m_Communications.size());
}

void ManagerImpl::CloseCommunication(int index)
{
    // Declared outside the block so that it outlives the lock. A driver's destructor that called
    // back into the list would otherwise block on m_ListMutex, which is not recursive.
    std::shared_ptr<Core::CommunicationAbs> closed;
    {
        std::lock_guard list(m_ListMutex);
        const auto position = static_cast<unsigned int>(index);
        if (index == NoCommunication || position >= m_Communications.size()) {
            return;
        }
        closed = std::move(m_Communications[position]);
        // With three entries, closing index 1 moves the last from 2 to 1, so indexes kept by
        // callers may then name another communication.
        m_Communications.erase(m_Communications.begin() + position);
    }
    // Destroyed here, outside the list lock, when no proxy holds it.
}

void ManagerImpl::CloseCommunication(const CommunicationProxy& proxy)
{
    std::shared_ptr<Core::CommunicationAbs> closed;
    {
        std::lock_guard list(m_ListMutex);
        // Entries are matched by object address, so a communication closed earlier is not found
        // and the call does nothing. The caller's proxy still holds its share, so the object
        // outlives this call.
        auto found = std::find_if(m_Communications.begin(), m_Communications.end(),
                                  [&](const auto& held) { return held.get() == proxy.Get(); });
        if (proxy.IsEmpty() || found == m_Communications.end()) {
            return;
        }
        closed = std::move(*found);
        m_Communications.erase(found);
    }
}

void ManagerImpl::FreeLibrariesOnDestruction(bool free)
{
    m_PluginManager->FreeLibrariesOnDestruction(free);
}

} // namespace kc::detail
