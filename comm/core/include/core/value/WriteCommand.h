// One write of a data object's current value, as collected by the implicit writes.
#pragma once

#include <core/value/Proxy.h>

#include <memory>

namespace kc::Core {

template <class StoragePolicy> class BasicWriteCommand
{
public:
    using ProxyPtr = std::shared_ptr<Value::Proxy<StoragePolicy>>;

    explicit BasicWriteCommand(ProxyPtr proxy) : m_Proxy(std::move(proxy)) {}

    const ProxyPtr& GetProxy() const { return m_Proxy; }
    DataModel::DataAbs* GetData() const { return m_Proxy ? m_Proxy->GetData() : nullptr; }

private:
    ProxyPtr m_Proxy;
};

using WriteCommand = BasicWriteCommand<DefaultStorage>;

} // namespace kc::Core
