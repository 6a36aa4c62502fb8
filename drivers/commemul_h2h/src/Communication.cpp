#include "Communication.h"

#include <core/CommunicationName.h>
#include <error/Manager.h>
#include <manager/Manager.h>

#include <stdexcept>
#include <string>

namespace CommEmulH2H::Driver {

namespace {

constexpr int SearchedCommunications = 8;
const std::string IoKey = "Io";

int Store(const std::shared_ptr<kc::Error::MessageAbs>& message)
{
    return kc::Error::Manager::Instance().Add(message);
}

int ConversionFailed(const std::string& value)
{
    return Store(std::make_shared<kc::Core::ErrorMsg_E_PROPERTY_CONVERSION_FAILED__Class>(
        IoKey, "<unknown>", value));
}

bool Complete(const kc::Core::Completion& completion)
{
    if (completion) {
        completion(true);
    }
    return true;
}

} // namespace

int IndexOf(const kc::Core::CommunicationAbs& communication)
{
    for (int index = 0; index < SearchedCommunications; ++index) {
        if (kc::Manager::Instance().GetCommunication(index).Get() == &communication) {
            return index;
        }
    }
    throw std::logic_error("CommunicationIndexFinder: Cannot find communication");
}

std::shared_ptr<kc::Core::CommunicationAbs> CreateCommunication()
{
    return std::make_shared<Communication>();
}

int Communication::Init(kc::Core::ConnectionProperties& properties)
{
    std::shared_ptr<Rpc::IOAbs> io;
    if (properties.Take(IoKey, io)) {
        // An empty owner would leave every later call without an object: refused like a
        // missing one.
        if (io) {
            m_Io = std::move(io);
            return 0;
        }
    } else {
        std::string text;
        if (properties.Take(IoKey, text)) {
            return ConversionFailed(text);
        }
        const char* pointer = nullptr;
        if (properties.Take(IoKey, pointer)) {
            return ConversionFailed(pointer != nullptr ? pointer : "");
        }
    }
    return Store(std::make_shared<kc::Core::ErrorMsg_E_PROPERTY_MISSING_NO_NAME__Class>(IoKey));
}

bool Communication::Execute(const kc::Core::Command::Abs& command)
{
    const int index = IndexOf(*this);
    return m_Io->Execute(index, command);
}

bool Communication::PriorityReadSync(const kc::Core::DataList& list)
{
    const int index = IndexOf(*this);
    return m_Io->PriorityReadSync(index, list);
}

// A refused request is reported: its completion is never called, so a true here would leave the
// caller waiting for ever.
bool Communication::PriorityReadAsync(const kc::Core::DataList& list,
                                      kc::Core::Completion completion)
{
    const int index = IndexOf(*this);
    return m_Io->PriorityReadAsync(index, list, completion);
}

bool Communication::PriorityWriteSync(const kc::Core::DataList& list)
{
    const int index = IndexOf(*this);
    return m_Io->PriorityWriteSync(index, list);
}

bool Communication::PriorityWriteAsync(const kc::Core::DataList& list,
                                       kc::Core::Completion completion)
{
    const int index = IndexOf(*this);
    return m_Io->PriorityWriteAsync(index, list, completion);
}

bool Communication::Subscribe(const kc::Core::DataList&, const kc::Core::DataList&,
                              kc::Core::Completion completion)
{
    return Complete(completion);
}

bool Communication::Subscribe(const kc::Core::DataList&, kc::Core::Completion completion)
{
    return Complete(completion);
}

bool Communication::UnSubscribe(const kc::Core::DataList&, kc::Core::Completion completion)
{
    return Complete(completion);
}

} // namespace CommEmulH2H::Driver
