// A value handed to a driver together with its meaning "absent" by a reserved value.
#pragma once

namespace KCJ {

// The writer fixes which value means absent (INT_MIN for an array index); the type tells the
// driver that it must check for it.
template <class T> class Validated
{
public:
    Validated() = default;
    Validated(T value) : m_Value(value) {}

    const T& Get() const { return m_Value; }
    bool operator==(const Validated&) const = default;

private:
    T m_Value{};
};

} // namespace KCJ
