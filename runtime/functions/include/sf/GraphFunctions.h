// The trend graph and archive functions: they find the graph control on the front screen or the
// graph block by id and forward; the archive functions prepare the block's file name and its
// pending operation, and ask first where the block's definition names a confirmation dialog.
#pragma once

#include <sf/Confirmation.h>

#include <cstdint>

namespace Graphs {
class GraphBlockManager;
}

namespace SF {

class FrontScreenAbs;

// 3075, 3076, 3078 to 3083, 3086 to 3090 and 3100 on the graph control whose id is parameter 1's
// number: true when it is shown with a data source. Scroll and ruler steps are parameter 2's low
// byte in percent of the visible range; zoom factors its low byte (0 is refused with a message).
struct GraphControlFunction
{
    FrontScreenAbs* screens = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
using ScrollLeftRuler = GraphControlFunction;
using ScrollRightRuler = GraphControlFunction;
using ScrollLeft = GraphControlFunction;
using ScrollRight = GraphControlFunction;
using ScrollLeft1Ruler = GraphControlFunction;
using ScrollRight1Ruler = GraphControlFunction;
using ScrollToEnd = GraphControlFunction;
using ScrollToStart = GraphControlFunction;
using ZoomIn = GraphControlFunction;
using ZoomOut = GraphControlFunction;
using ScrollToEndRuler = GraphControlFunction;
using ScrollToStartRuler = GraphControlFunction;
using StartStopAutoscroll = GraphControlFunction;
using RestoreAutoScale = GraphControlFunction;

// 3084, 3085, 3091 to 3099, 3101 to 3103 and 65280 on the graph block whose id is parameter 1's
// number: false when there is none (the two clear functions post a message then), else true.
struct GraphBlockFunction
{
    Graphs::GraphBlockManager* blocks = nullptr;
    detail::DialogRequestHandle dialogs{{}, nullptr};

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
using LoadArchiveFile = GraphBlockFunction;
using SaveArchiveFileAs = GraphBlockFunction;
using DeleteArchiveFile = GraphBlockFunction;
using ClearGraphBuffer = GraphBlockFunction;
using SaveArchiveFile = GraphBlockFunction;
using LoadArchiveFileVar = GraphBlockFunction;
using SaveArchiveFileAsVar = GraphBlockFunction;
using ViewArchiveFile = GraphBlockFunction;
using ViewArchiveFileVar = GraphBlockFunction;
using ClearViewerBuffer = GraphBlockFunction;
using StartStopGraphBlock = GraphBlockFunction;
using ConfirmGraphAction = GraphBlockFunction;

} // namespace SF
