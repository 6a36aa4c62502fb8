#include <sf/KeyboardRequest.h>

#include <controls/GuiCommands.h>

#include <kit/GUICommand.h>

#include <memory>

namespace Controls {

KeyboardRequest::KeyboardRequest(std::uint16_t screen, Tag::ValueFormatter* formatter,
                                 std::uint32_t data)
{
    CGUICommandHandler::Instance().AddCommand(
        std::make_shared<KeyboardRequestCommand>(formatter, data, screen));
}

} // namespace Controls
