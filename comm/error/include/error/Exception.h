// Typed exceptions of the stack: thrown with an error id and arguments, turned into a stored
// message and its number by Report.
#pragma once

#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <error/export.h>

#include <exception>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace kc::Error {

// An error id is a type whose Message names its message class; the message class is
// constructible from the id's arguments. Specialise this for an id that cannot carry the name.
template <class Id> struct MessageOf
{
    using Type = typename Id::Message;
};

// Builds the id's message from the arguments, stores it and returns its number.
template <class Id, class... Args> int Raise(Args&&... args)
{
    return Manager::Instance().Add(
        std::make_shared<typename MessageOf<Id>::Type>(std::forward<Args>(args)...));
}

class KC_ERROR_EXPORT Exception : public std::exception
{
public:
    ~Exception() override;
    // Stores a new message of the error and returns its number; every call stores another one.
    virtual int Report() const = 0;
};

template <class Id, class... Args> class ExceptionT : public Exception
{
public:
    explicit ExceptionT(Args... args)
        : m_Arguments(std::move(args)...),
          m_What(std::apply(
              [](const Args&... values) {
                  return typename MessageOf<Id>::Type(values...).GetMessageW();
              },
              m_Arguments))
    {}

    const char* what() const noexcept override { return m_What.c_str(); }
    int Report() const override
    {
        return std::apply([](const Args&... values) { return Raise<Id>(values...); }, m_Arguments);
    }
    const std::tuple<Args...>& Arguments() const { return m_Arguments; }

private:
    std::tuple<Args...> m_Arguments;
    std::string m_What;
};

template <class Id> using ExceptionT0 = ExceptionT<Id>;
template <class Id, class A1> using ExceptionT1 = ExceptionT<Id, A1>;
template <class Id, class A1, class A2> using ExceptionT2 = ExceptionT<Id, A1, A2>;
template <class Id, class A1, class A2, class A3> using ExceptionT3 = ExceptionT<Id, A1, A2, A3>;

} // namespace kc::Error
