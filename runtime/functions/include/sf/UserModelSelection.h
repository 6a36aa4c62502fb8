// A user or group list model as a list of the selection dialog.
#pragma once

#include <controls/FileSelection.h>
#include <users/UserListModels.h>

#include <algorithm>
#include <memory>

namespace SF {

// The rows are the names, the model's last column (the mark column of the lock and right lists
// is only shown beside them).
class UserModelSelection final : public Controls::FileSelection
{
public:
    explicit UserModelSelection(std::unique_ptr<Users::ListModel> model)
        : FileSelection(nullptr, 1, 0), m_Model(std::move(model))
    {}
    std::size_t GetRowCount() const override
    {
        return static_cast<std::size_t>(std::max(m_Model->ItemCount(), 0));
    }
    std::string GetRowText(std::size_t row) const override
    {
        return row < GetRowCount()
                   ? m_Model->ItemText(static_cast<int>(row), m_Model->ColumnCount() - 1)
                   : std::string();
    }

private:
    std::unique_ptr<Users::ListModel> m_Model;
};

} // namespace SF
