// While it lives, this process refuses writes into the tags marked as not shared, as a web-server
// process does; every tag's refusal is shown anew.
#pragma once

#include <tags/NotShared.h>

namespace Halyard::Test {

class RefusingNotShared
{
public:
    RefusingNotShared()
    {
        Tag::ForgetNotSharedShown();
        Tag::RefuseWritesNotShared(true);
    }
    ~RefusingNotShared()
    {
        Tag::RefuseWritesNotShared(false);
        Tag::ForgetNotSharedShown();
    }
    RefusingNotShared(const RefusingNotShared&) = delete;
    RefusingNotShared& operator=(const RefusingNotShared&) = delete;
};

} // namespace Halyard::Test
