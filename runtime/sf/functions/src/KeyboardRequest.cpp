#include <sf/KeyboardRequest.h>

#include <sf/KeyboardHost.h>

#include <kit/GUICommand.h>

#include <memory>

namespace Controls {

namespace {

class KeyboardRequestCommand final : public CGUICommand
{
public:
    KeyboardRequestCommand(SF::KeyboardHostAbs* root, std::uint16_t screen,
                           Tag::ValueFormatter* formatter, void* data)
        : m_Root(root), m_Screen(screen), m_Formatter(formatter), m_Data(data)
    {}

    void Do() override
    {
        if (m_Root != nullptr && m_Screen != KeyboardRequest::NoScreen) {
            m_Root->OpenKeyboard(m_Screen, nullptr, m_Formatter, m_Data);
        }
    }

private:
    SF::KeyboardHostAbs* m_Root;
    std::uint16_t m_Screen;
    Tag::ValueFormatter* m_Formatter;
    void* m_Data;
};

} // namespace

KeyboardRequest::KeyboardRequest(SF::KeyboardHostAbs* root, std::uint16_t screen,
                                 Tag::ValueFormatter* formatter, void* data)
{
    CGUICommandHandler::Instance().AddCommand(
        std::make_shared<KeyboardRequestCommand>(root, screen, formatter, data));
}

} // namespace Controls
