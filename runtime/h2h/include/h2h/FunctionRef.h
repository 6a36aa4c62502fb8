// A callable by reference that allocates nothing: the marshalling path stays free of heap use.
#pragma once

#include <type_traits>
#include <utility>

namespace H2H {

template <typename Signature> class FunctionRef;
template <typename R, typename... Args> class FunctionRef<R(Args...)>
{
public:
    template <typename F>
    FunctionRef(F&& function) // NOLINT: converts like a plain function parameter
        : m_Object(const_cast<void*>(static_cast<const void*>(&function))),
          m_Call([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(
                  std::forward<Args>(args)...);
          })
    {}
    R operator()(Args... args) const { return m_Call(m_Object, std::forward<Args>(args)...); }

private:
    void* m_Object;
    R (*m_Call)(void*, Args...);
};

} // namespace H2H
