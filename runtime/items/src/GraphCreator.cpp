// The trend graph behind the control factory (item type 1007), what it reaches of the running
// runtime, and the command buttons that show a graph's times or switch its autoscroll.
#include <items/GraphItems.h>

#include <items/ControlFactory.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <controls/Button.h>
#include <controls/ItemActions.h>
#include <graphs/GraphBlock.h>
#include <graphs/GraphBlockManager.h>
#include <runner/FontTable.h>
#include <runner/RunnerGUI.h>
#include <screens/ItemFormats.h>
#include <services/SystemMessages.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>
#include <trend/AxisLabelFormat.h>
#include <trend/GraphControl.h>

#include <kit/GUIException.h>

namespace Items {

namespace {

constexpr uint16_t AutoscrollCode = 3090;

class RuntimeGraphServices final : public Graphs::GraphRuntimeAbs
{
public:
    explicit RuntimeGraphServices(Runtime& runtime) : m_Runtime(runtime) {}

    Graphs::GraphBlock* FindGraphBlock(std::uint16_t id) override
    {
        Graphs::GraphBlockManager* manager = m_Runtime.GetGraphBlockManager();
        return manager != nullptr ? manager->Find(id) : nullptr;
    }
    Tag::Value* FindTag(std::uint32_t id) override
    {
        Tag::ValueManager* values = Tag::ValueManager::Instance();
        return values != nullptr ? values->Find(id) : nullptr;
    }
    std::string GetText(std::uint32_t id) override { return m_Runtime.GetText(id); }
    const ArrayTable& GetArrayTagTable() override { return m_Runtime.GetProjectTableB(); }
    std::uint32_t GetGraphMenuDelay() override { return m_Runtime.GetGraphMenuDelay(); }
    std::int32_t GetGraphActiveChart(std::uint16_t instance) override
    {
        const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
        return configuration != nullptr ? configuration->GetGraphActiveChart(instance) : -1;
    }
    void SetGraphsActiveCharts(std::uint16_t instance, std::int32_t mask) override
    {
        if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration())
            configuration->SetGraphsActiveCharts(instance, mask);
    }
    void PostError(const std::string& text) override { SystemMessage::PostError(text); }
    void PostTextWithDetail(const std::string& text, int number) override
    {
        SystemMessage::PostTextWithDetail(text, number);
    }
    void ResolveTextFormat(const std::uint8_t* record, FontResource_t& font,
                           std::uint32_t& colour) override
    {
        TextFormat format;
        format.FromItemBlock(record);
        font = static_cast<FontResource_t>(format.kitFont);
        colour = format.textColour;
    }
    // The kit font of the project's list font in that size; none before the runner GUI.
    FontResource_t GetListFont(std::uint16_t size) override
    {
        RunnerGUI* runner = RunnerGUI::Instance();
        if (runner == nullptr)
            return 0;
        FontSpec spec;
        spec.fontId = m_Runtime.GetListFontId();
        spec.size = size;
        const std::uint8_t style = m_Runtime.GetListFontStyle();
        spec.bold = (style & 0x01) != 0 ? 1 : 0;
        spec.italic = (style & 0x02) != 0 ? 1 : 0;
        return static_cast<FontResource_t>(runner->GetFont(spec));
    }
    std::uint16_t GetListFontSize() override { return m_Runtime.GetListFontSize(); }

private:
    Runtime& m_Runtime;
};

std::unique_ptr<RuntimeGraphServices>& Installed()
{
    static std::unique_ptr<RuntimeGraphServices> services;
    return services;
}

Controls::ControlBase* CreateGraph(const ItemSettings& settings, const BuildContext& context)
{
    if (Graphs::GraphRuntimeAbs::Get() == nullptr)
        return CreateStandIn(settings, context);
    const auto& graph = std::get<GraphSettings>(settings.details);
    Graphs::GraphItemHead head;
    head.rect = Controls::RectOfHead(settings.head);
    head.itemId = settings.head.itemNumber;
    head.appearanceKind = settings.head.appearanceKind;
    if (context.container)
        head.screenId = context.container->GetScreenId();
    Controls::SubscriptionHostAbs* host =
        context.container ? context.container->GetSubscriptionHost() : nullptr;
    auto* control =
        new Graphs::GraphControl(context.kitParent, host, head, graph.record, graph.curves);
    control->ApplyItemHead(settings.head);
    return control;
}

// The button's part of a graph binding: it shows a time of the graph in the format the
// parameter names, or switches the graph's autoscroll when released. Owned by the button.
class GraphButtonAction final : public Controls::ItemAction, public Graphs::GraphCommandButtonAbs
{
public:
    explicit GraphButtonAction(Controls::Button& button) : m_Button(button) {}

    void BindGraphValue(std::uint16_t code, std::shared_ptr<Tag::Value> value,
                        std::uint32_t parameter) override
    {
        m_Code = code;
        m_Value = std::move(value);
        m_Format.reset();
        if (code != AutoscrollCode) {
            const std::string name = Graphs::GraphRuntimeAbs::Get()
                                         ? Graphs::GraphRuntimeAbs::Get()->GetText(parameter)
                                         : std::string();
            m_Format = Graphs::MakeTimeLabelFormat(name);
        }
        OnGraphValuesChanged();
    }
    void OnGraphValuesChanged() override
    {
        if (!m_Value)
            return;
        if (m_Format) {
            m_Button.SetStateText(0, m_Format->Format(static_cast<double>(
                                         static_cast<std::int64_t>(m_Value->AsUInt64()))));
            m_Button.InvalidateArea();
        } else if (m_Code == AutoscrollCode) {
            // The button's second look while the graph follows its newest samples.
            const uint32_t state = m_Value->AsBool() ? 1 : 0;
            if (state < m_Button.GetStateCount())
                m_Button.SelectState(state);
        }
    }
    CGUIObject* GetKitObject() override { return &m_Button; }
    void Execute() override
    {
        if (m_Code == AutoscrollCode && m_Value) {
            m_Value->Set(!m_Value->AsBool());
            OnGraphValuesChanged();
        }
    }
    std::uint16_t GetCode() const { return m_Code; }

private:
    Controls::Button& m_Button;
    std::shared_ptr<Tag::Value> m_Value;
    std::unique_ptr<Graphs::AxisLabelFormat> m_Format;
    std::uint16_t m_Code = 0;
};

} // namespace

void InstallGraphRuntime(Runtime* runtime)
{
    if (runtime == nullptr) {
        Graphs::GraphRuntimeAbs::Install(nullptr);
        Installed().reset();
        return;
    }
    Installed() = std::make_unique<RuntimeGraphServices>(*runtime);
    Graphs::GraphRuntimeAbs::Install(Installed().get());
}

void RegisterGraphCreator(ControlFactory& factory)
{
    factory.Register(Graphs::GraphControl::ItemType, CreateGraph);
}

void BindGraphButton(Controls::Button& button, uint16_t code, uint32_t graphItemId,
                     uint32_t parameter)
{
    auto action = std::make_unique<GraphButtonAction>(button);
    GraphButtonAction& binding = *action;
    button.SetReleaseAction(std::move(action));
    Graphs::GraphControl::RegisterCommandButton(graphItemId, parameter, binding, code);
}

void BindGraphBlockButton(Controls::Button& button, uint16_t blockId)
{
    Graphs::GraphRuntimeAbs* runtime = Graphs::GraphRuntimeAbs::Get();
    Graphs::GraphBlock* block = runtime != nullptr ? runtime->FindGraphBlock(blockId) : nullptr;
    if (block != nullptr)
        button.SetValueChangeAction(
            std::make_unique<Controls::TagStateAction>(&button, &block->RunningStateTag()));
}

void ClearGraphRegistries()
{
    Graphs::GraphControl::ClearButtonRegistry();
}

} // namespace Items
