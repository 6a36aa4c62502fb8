// The exceptions that end the runtime (ShutDownError, exit code 5) or a start-up step (Exception).
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

// The orderly way out of the runtime from anywhere in the call chain. Without a text the problem
// has been reported already, so the outer frame shows nothing.
class ShutDownError : public std::runtime_error
{
public:
    ShutDownError() : std::runtime_error(""), m_ShowMessage(false) {}
    explicit ShutDownError(const std::string& message)
        : std::runtime_error(message), m_ShowMessage(true)
    {}
    ShutDownError(const ShutDownError&) = default;
    ShutDownError& operator=(const ShutDownError&) = default;

    bool ShowMessage() const { return m_ShowMessage; }

private:
    bool m_ShowMessage;
};

// A start-up step that cannot go on.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : m_Message(std::move(message)) {}

    const char* what() const noexcept override { return m_Message.c_str(); }

private:
    std::string m_Message;
};
