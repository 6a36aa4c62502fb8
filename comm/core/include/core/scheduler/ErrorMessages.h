// The scheduler's error messages and the step that stores one and yields its handle.
#pragma once

#include <error/Manager.h>
#include <error/MessageAbs.h>

#include <memory>
#include <string>

namespace kc::Scheduler {

namespace detail {

// Created with the placeholder number, which the error manager replaces when it stores it.
template <int Class> class ErrorMsgBase : public kc::Error::MessageAbs
{
public:
    explicit ErrorMsgBase(const std::string& text)
        : kc::Error::MessageAbs(static_cast<kc::Error::ECL>(Class), kc::Error::NoECN)
    {
        AddMessage(kc::Error::Language::Default, text);
    }
};

} // namespace detail

class ErrorMsg_E_READ_NONREGISTERD_TAG__Class : public detail::ErrorMsgBase<5>
{
public:
    ErrorMsg_E_READ_NONREGISTERD_TAG__Class() : ErrorMsgBase("Tried to read non-registered tag(s)")
    {}
};

class ErrorMsg_E_TAG_NOT_WRITABLE__Class : public detail::ErrorMsgBase<5>
{
public:
    ErrorMsg_E_TAG_NOT_WRITABLE__Class() : ErrorMsgBase("Tag not declared writable") {}
};

class ErrorMsg_E_WRITE_NONREGISTERD_TAG__Class : public detail::ErrorMsgBase<5>
{
public:
    ErrorMsg_E_WRITE_NONREGISTERD_TAG__Class()
        : ErrorMsgBase("Tried to write non-registered tag(s)")
    {}
};

class ErrorMsg_E_SUBSCRIBE_NONREGISTERD_TAG__Class : public detail::ErrorMsgBase<5>
{
public:
    ErrorMsg_E_SUBSCRIBE_NONREGISTERD_TAG__Class()
        : ErrorMsgBase("Tried to subscribe non-registered tag(s)")
    {}
};

class ErrorMsg_E_UNSUBSCRIBE_NONSUBSCRIBED_TAG__Class : public detail::ErrorMsgBase<5>
{
public:
    ErrorMsg_E_UNSUBSCRIBE_NONSUBSCRIBED_TAG__Class()
        : ErrorMsgBase("Tried to unsubscribe non-subscribed tag(s)")
    {}
};

class ErrorMsg_E_RUNNER_THREAD_FATAL__Class : public detail::ErrorMsgBase<3>
{
public:
    explicit ErrorMsg_E_RUNNER_THREAD_FATAL__Class(const std::string& description)
        : ErrorMsgBase("Encountered fatal thread error: " + description +
                       "\nInitialize graceful shutdown of thread.")
    {}
};

class ErrorMsg_E_RUNNER_THREAD_FATAL_0__Class : public detail::ErrorMsgBase<3>
{
public:
    ErrorMsg_E_RUNNER_THREAD_FATAL_0__Class()
        : ErrorMsgBase("Encountered fatal thread error. Initialize graceful shutdown of thread")
    {}
};

// Stores a new message of the class and returns its handle.
template <class Message, class... Args> int RaiseError(Args&&... args)
{
    return kc::Error::Manager::Instance().Add(
        std::make_shared<Message>(std::forward<Args>(args)...));
}

} // namespace kc::Scheduler
