// Registrar of creators by 32-bit type identifier.
#pragma once

#include <iostream>
#include <map>
#include <memory>
#include <typeinfo>

namespace kc::Utility {

// Not locked: used only on the thread that creates objects.
template <class T> class FactoryBase
{
public:
    // A plain function of the library that offers the type; valid while that library is loaded.
    using Creator = std::shared_ptr<T> (*)();

    virtual ~FactoryBase() = default;

    // Stores the creator, replacing one stored before under the identifier; true.
    virtual bool Register(unsigned int identifier, Creator creator)
    {
        m_Creators[identifier] = creator;
        return true;
    }
    // True when an entry was removed.
    virtual bool Unregister(unsigned int identifier) { return m_Creators.erase(identifier) > 0; }
    virtual bool IsRegistered(unsigned int identifier) const
    {
        return m_Creators.count(identifier) > 0;
    }
    // Lists the identifiers in ascending order on the standard output.
    virtual void Print() const
    {
        std::cout << "FactoryBase<" << typeid(T).name() << ">::Print: Print "
                  << "all registerd object defintion creators\n";
        if (m_Creators.empty()) {
            std::cout << "   No classes registered!!\n";
        }
        for (const auto& [identifier, creator] : m_Creators) {
            std::cout << "   " << identifier << "\n";
        }
    }

    // The creator's result; empty when none is stored. A creator's exception passes through.
    std::shared_ptr<T> Create(unsigned int identifier) const
    {
        auto found = m_Creators.find(identifier);
        if (found == m_Creators.end() || found->second == nullptr) {
            return {};
        }
        return found->second();
    }

    void Clear() { m_Creators.clear(); }

private:
    std::map<unsigned int, Creator> m_Creators;
};

} // namespace kc::Utility
