/*
 * Carries out the special functions of trend graphs and of graph blocks. GraphControlFunction
 * looks up a graph and acts on it directly. GraphBlockFunction looks up a block, and its archive
 * functions mostly work in two stages: the first resets the file-name tag, records the pending
 * action and gets a name from a keyboard, a list or a string tag. Function 65280 then requests the
 * action, in some cases after a confirmation dialog. Both return false when the target is missing
 * or the id is not theirs.
 */
#include <sf/GraphFunctions.h>

#include <sf/FrontScreen.h>
#include <sf/KeyboardRequest.h>

#include <controls/FileSelection.h>
#include <controls/GuiCommands.h>
#include <controls/KitCommands.h>
#include <graphs/GraphBlock.h>
#include <graphs/GraphBlockManager.h>
#include <services/SystemMessages.h>
#include <tags/StringValue.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>
#include <trend/GraphControl.h>

#include <memory>
#include <string>
#include <vector>

namespace SF {

namespace {

constexpr std::uint16_t TextKeyboard = 65200;
constexpr std::uint8_t FileListKind = 1;

// Parameter 2's low byte in percent, negated for the steps to the left.
float Step(const Param& second, bool left)
{
    const auto percent = static_cast<std::int16_t>(second.number & 0xFFu);
    // A number of 25 gives 0.25, or -0.25 to the left; 281 gives the same, since its low byte is
    // 25 too.
    return static_cast<float>(left ? -percent : percent) * 0.01f;
}

// Feeds the file names to the selection dialog as rows. It owns its list, so the rows don't depend
// on the block once the dialog is open.
class ArchiveList final : public Controls::FileSelection
{
public:
    explicit ArchiveList(std::vector<std::string> names)
        : FileSelection(nullptr, FileListKind, 0), m_Names(std::move(names))
    {}
    std::size_t GetRowCount() const override { return m_Names.size(); }
    std::string GetRowText(std::size_t row) const override
    {
        return row < m_Names.size() ? m_Names[row] : std::string();
    }

private:
    std::vector<std::string> m_Names;
};

// The selection of the block's archive files, bound to its file-name tag, in the kit's command
// phase behind the busy screen. The block is looked up again then.
void PostArchiveSelection(Graphs::GraphBlockManager* blocks, std::uint16_t blockId)
{
    // The block is captured by id because it may be gone when the command runs. The manager is
    // captured as a plain pointer and has to outlive the queued command.
    auto open = [blocks, blockId] {
        Graphs::GraphBlock* block = blocks->Find(blockId);
        if (block == nullptr) {
            return;
        }
        std::vector<std::string> names = block->GetArchiveFileSelection();
        Controls::OpenListSelectionDialog(block->GetFileNameTag(),
                                          std::make_unique<ArchiveList>(std::move(names)),
                                          FileListKind, 0);
    };
    Controls::PostCallbackDialog(
        std::make_shared<Controls::CallbackCommand>(std::move(open), Controls::BusyScreen),
        Controls::BusyScreen);
}

// The text of the string tag whose id is the parameter's number; empty when there is none.
std::string StringTagText(const Param& param)
{
    Tag::Value* tag = param.GetTag();
    // The cast of a null pointer gives null, so a missing tag and a tag of another kind both end
    // in the empty text.
    auto* text = dynamic_cast<Tag::StringValue*>(tag);
    return text != nullptr ? text->GetText() : std::string();
}

} // namespace

bool GraphControlFunction::operator()(std::uint16_t id, const Param& first, const Param& second,
                                      std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Graphs::GraphControl* graph = screens != nullptr ? screens->FindGraph(first.number) : nullptr;
    // Checked once for all ids, so the cases below can rely on a graph that has a data source.
    if (graph == nullptr || graph->GetDataSource() == nullptr) {
        return false;
    }
    switch (id) {
    case 3080:
    case 3081:
        graph->MoveRulerOneSample(id == 3081 ? 1 : 0);
        break;
    case 3083:
        graph->ScrollToStart(true, true);
        break;
    case 3082:
        graph->ScrollToEnd();
        break;
    case 3089:
        graph->RulerToStart();
        break;
    case 3088:
        graph->RulerToEnd();
        break;
    case 3100:
        graph->SetAxesAutoscale(true);
        break;
    case 3090: {
        const bool was = graph->GetAutoscrollValue()->AsBool();
        graph->SetAutoscroll(!was);
        // The value texts are refreshed only when autoscroll goes from off to on.
        if (!was) {
            graph->UpdateValueTexts();
        }
        break;
    }
    case 3078:
    case 3079:
        graph->Scroll(Step(second, id == 3078), 0);
        break;
    case 3075:
    case 3076:
        graph->MoveRuler(Step(second, id == 3075));
        break;
    case 3086:
    case 3087: {
        const auto factor = static_cast<float>(second.number & 0xFFu);
        // Zero is refused because 3086 divides by the factor. Only the low byte counts, so 256 is
        // refused as well.
        if (factor == 0) {
            SystemMessage::PostError("Invalid zoomFactor");
            return false;
        }
        // With a factor of 4, function 3086 zooms by 0.25 and 3087 by 4.
        graph->Zoom(id == 3086 ? 1.0f / factor : factor, -1.0f, -1.0f);
        break;
    }
    default:
        return false;
    }
    return true;
}

bool GraphBlockFunction::operator()(std::uint16_t id, const Param& first, const Param& second,
                                    std::uint16_t value, Caller,
                                    SpecialFunctions::Completion&) const
{
    const auto blockId = static_cast<std::uint16_t>(first.number & 0xFFFFu);
    Graphs::GraphBlock* block = blocks != nullptr ? blocks->Find(blockId) : nullptr;
    // Only the two clear functions post a message; the others report a missing block by the result
    // alone.
    if (block == nullptr) {
        if (id == 3092) {
            SystemMessage::PostError("Could not clear buffer: GraphBlock not found");
        } else if (id == 3098) {
            SystemMessage::PostError("Could not clear view buffer: GraphBlock not found");
        }
        return false;
    }
    switch (id) {
    case 3099:
        block->StartStopByValue(value);
        break;
    case 3092:
        block->ClearBuffer();
        break;
    case 3098:
        block->ClearViewBuffer();
        break;
    case 3093:
        block->SetPendingArchiveAction(id);
        // The pending action is recorded before the dialog is offered, so it is in place on either
        // path. When no dialog takes over, the request is made at once.
        if (!dialogs.Handle(block->ConfirmationScreen(id), id, first, second)) {
            block->RequestArchiveAction();
        }
        break;
    case 3085:
        block->ResetFileNameTag();
        block->SetPendingArchiveAction(id);
        // The temporary is dropped at the end of the statement; nothing here waits for the user's
        // input.
        Controls::KeyboardRequest{TextKeyboard, block->GetFileNameTag()};
        break;
    case 3084:
    case 3091:
    case 3096:
        block->ResetFileNameTag();
        block->SetPendingArchiveAction(id);
        // The list opens later, in a queued command, so the tag reset and the pending action are
        // already in place by then.
        PostArchiveSelection(blocks, blockId);
        break;
    case 3094:
    case 3095:
    case 3097:
    case 3101:
    case 3102:
    case 3103: {
        block->ResetFileNameTag();
        block->SetPendingArchiveAction(id);
        const std::string name = StringTagText(second);
        Tag::ValueFormatter* fileName = block->GetFileNameTag();
        // With no name to copy, the tag stays as the reset left it, the action stays pending and
        // the call still returns true.
        if (!name.empty() && fileName != nullptr) {
            fileName->SetFromText(name);
        }
        break;
    }
    case 65280: {
        const auto action = static_cast<std::uint16_t>(second.number & 0xFFFFu);
        // Loading, saving under a name and deleting may need a confirmation; other actions are
        // requested straight away.
        const bool asks = action == Graphs::ArchiveAction::LoadFile ||
                          action == Graphs::ArchiveAction::SaveFileAs ||
                          action == Graphs::ArchiveAction::DeleteFile;
        // Once a dialog has taken over, the action must not be requested here too, so the call
        // ends as handled.
        if (asks && dialogs.Handle(block->ConfirmationScreen(action), id, first, second)) {
            return true;
        }
        block->RequestArchiveAction();
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace SF
