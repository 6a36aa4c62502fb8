/*
 * Shows a still picture or an animation in a control and lets the user pan, zoom and flick a still
 * one. Create picks one of the two elements from the parsed record; most later methods ask for the
 * image element and do nothing if there is none. A picture file named at run time is confined,
 * checked against image memory, copied into a directory private to this run and shown through one
 * temporary image id that is used again. A flick only stores direction and speed, and the
 * animation timer then pans in shrinking steps through the same Pan as a drag.
 */
#include <controls/DrawFilter.h>
#include <controls/ImageControl.h>

#include <app/Runtime.h>

#include <services/FileOperations.h>
#include <services/PathMapper.h>
#include <services/Paths.h>
#include <services/SystemMessages.h>

#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <kit/GUIResourceManager.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Controls {

namespace {

// A flick of speed 700 starts with m_Speed 100. The first step moves 20, then the speed falls to
// 95 and the next step moves 19.
constexpr float KineticDivisor = 7;
constexpr float KineticStepDivisor = 5;
constexpr float KineticDecay = 0.95f;
constexpr uint64_t DefaultImageReserve = 0;

template <class T> T ReadLE(std::span<const uint8_t> bytes, std::size_t offset)
{
    // Copied bytewise because record offsets such as 9 and 13 are not aligned for a four-byte
    // read. The caller makes sure that the value lies within the span.
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A directory of this run that only this user can enter: the copies of loaded image files live
// there, so no one can plant a link under the name they are copied to. Removed with the copies
// when the program ends.
const std::string& PrivateRunDirectory()
{
    struct RunDirectory
    {
        RunDirectory()
        {
            std::string base = Tiller::Utility::FileSystem::GetTempDirectory();
            if (base.empty())
                base = "/tmp/";
            // mkdtemp replaces the six X in place, so it needs a writable string, and creates the
            // directory for this user only. If it fails, path stays empty and TempImageFile
            // returns no name.
            std::string pattern = base + "halyard-images-XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr)
                path = pattern + "/";
        }
        ~RunDirectory()
        {
            // Errors are swallowed because this runs while the program ends, where an exception
            // from a destructor would abort it.
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    // Made at the first call and shared by all image controls until the program ends.
    static const RunDirectory directory;
    return directory.path;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // An empty prefix matches nothing; otherwise a directory that is not set would accept every
    // path.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// The file inside the project or the data directory that a tag or function names; none when it
// lies elsewhere.
std::optional<std::string> ConfineImagePath(const Runtime& runtime, const std::string& path)
{
    // The mapper resolves the name against the project, and its result must then begin with the
    // project or the data directory. Without a mapper no path is accepted.
    const std::string& project = runtime.GetProjectDirectory();
    const std::string& data = runtime.GetDataDirectory();
    const auto mapper = Tiller::Utility::PathMapper::Instance();
    if (!mapper)
        return std::nullopt;
    auto confined = mapper->ConfinedPath(path, project);
    if (!confined || !(StartsWith(*confined, project) || StartsWith(*confined, data)))
        return std::nullopt;
    return confined;
}

// One account for the whole process, used by controls that have no m_Memory of their own.
KitImageMemory& ProcessImageMemory()
{
    static KitImageMemory memory(DefaultImageReserve, [] {});
    return memory;
}

} // namespace

// Reads a packed record by fixed offsets. Bytes 17 to 20 are not taken over, which is why
// placement follows at 21 and not right after the second background. The span's fixed size keeps
// the offsets within bounds.
PictureRecord PictureRecord::Parse(std::span<const uint8_t, Size> bytes)
{
    PictureRecord record;
    record.imageId = ReadLE<int32_t>(bytes, 0);
    record.secondImageId = ReadLE<int32_t>(bytes, 4);
    record.flags = bytes[8];
    record.background = ReadLE<uint32_t>(bytes, 9);
    record.secondBackground = ReadLE<uint32_t>(bytes, 13);
    record.placement = bytes[21];
    record.animationFlags = bytes[22];
    record.repeatCount = ReadLE<uint16_t>(bytes, 23);
    record.startStopTag = ReadLE<int32_t>(bytes, 25);
    return record;
}

// Without the interactive flag the control is made pass-through.
ImageControl::ImageControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, Runtime& runtime,
                           const ItemHead& head, uint8_t flags)
    : GestureObjectControl(parent, host, RectOfHead(head), (flags & InteractiveFlag) != 0),
      m_Runtime(runtime), m_ItemNumber(static_cast<int32_t>(head.itemNumber)),
      m_Interactive((flags & InteractiveFlag) != 0)
{
    ApplyItemHead(head);
    m_Runtime.MakeTempImageFileName(m_TempFile, static_cast<uint32_t>(m_ItemNumber));
    if (!m_Interactive)
        SetPassThrough(true);
}

// Builds a control without an item head: its item number is -1 and it is not interactive.
ImageControl::ImageControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, Runtime& runtime,
                           const CGUIRect& rect)
    : GestureObjectControl(parent, host, rect, false), m_Runtime(runtime), m_ItemNumber(-1),
      m_Interactive(false)
{
    m_Runtime.MakeTempImageFileName(m_TempFile, static_cast<uint32_t>(m_ItemNumber));
    SetPassThrough(true);
}

ImageControl::~ImageControl()
{
    // The timer must not call into a control that is going away, and the tag is detached while
    // m_FileName still owns it.
    StopAnimationTimer();
    if (m_FileName)
        DetachTag(m_FileName->GetValue());
}

// Null before Create and also when the picture is an animation, so each caller has to test the
// result.
ImageElement* ImageControl::GetImageElement() const
{
    return dynamic_cast<ImageElement*>(m_Picture.get());
}

AnimationElement* ImageControl::GetAnimationElement() const
{
    return dynamic_cast<AnimationElement*>(m_Picture.get());
}

// The same record fields serve both kinds: imageId is the animation's id or the still picture's,
// and placement becomes the fit mode of a still one.
void ImageControl::Create(const PictureRecord& record, const AppearanceSettings& appearance)
{
    SetAppearanceElement(CreateAppearanceElement(this, appearance, AppearanceKind, false));
    if (record.animationFlags & AnimationSettings::IsAnimation) {
        AnimationSettings settings;
        settings.animationId = static_cast<uint32_t>(record.imageId);
        settings.options = record.flags;
        settings.background = record.background;
        settings.placement = record.placement;
        settings.animationFlags = record.animationFlags;
        settings.repeatCount = record.repeatCount;
        settings.startStopTag = record.startStopTag;
        auto animation = std::make_unique<AnimationElement>(this, GetAppearanceElement(), settings);
        animation->SetEnabled(true);
        m_Picture = std::move(animation);
        // An animation leaves m_ItemImageId untouched, since it has no still image to record.
        return;
    }
    ImageSettings settings;
    settings.imageId = record.imageId;
    settings.blinkImageId = record.secondImageId;
    settings.options = record.flags;
    settings.background = record.background;
    settings.blinkBackground = record.secondBackground;
    settings.fitMode = record.placement;
    m_Picture = std::make_unique<ImageElement>(this, GetAppearanceElement(), settings);
    m_ItemImageId = record.imageId;
}

std::string ImageControl::TempImageFile() const
{
    const std::string& directory = PrivateRunDirectory();
    if (directory.empty())
        return {};
    const auto slash = m_TempFile.find_last_of('/');
    // Only the name after the last slash is kept, so /tmp/pic7.png becomes pic7.png in the private
    // directory.
    return directory + (slash == std::string::npos ? m_TempFile : m_TempFile.substr(slash + 1));
}

// The entry for paths given from outside. One that cannot be confined is reported and leaves the
// current picture as it is.
bool ImageControl::LoadImage(const std::string& path)
{
    if (GetImageElement() == nullptr || path.empty())
        return false;
    const auto confined = ConfineImagePath(m_Runtime, path);
    if (!confined) {
        SystemMessage::PostInvalidPath(path);
        return false;
    }
    return LoadConfinedImage(*confined);
}

// Expects a path that is already confined and does not test that again; LoadImage and
// LoadChosenImage do so first.
bool ImageControl::LoadConfinedImage(const std::string& file)
{
    ImageElement* element = GetImageElement();
    if (element == nullptr || file.empty())
        return false;
    element->SetCheckPending(true);
    // Comes before the copy, so a picture refused for its memory use is never copied. No message
    // is posted here in that case.
    if (!CheckImageMemory(*element, m_Memory != nullptr ? *m_Memory : ProcessImageMemory(), file))
        return false;
    const std::string target = TempImageFile();
    // A missing source, no private directory and a failed copy all end in the same read error, and
    // the picture shown so far stays.
    if (!Tiller::Utility::FileSystem::FileExists(file) || target.empty() ||
        !Tiller::Utility::FileSystem::CopyFile(file, target)) {
        SystemMessage::PostFileReadError(file);
        return false;
    }
    // Registered once per control. Later files are copied over the same target, so the id stays
    // valid and SetImage is simply called again.
    if (m_FileImageId == 0)
        m_FileImageId = CGUIResourceManager::Instance().RegisterTemporaryImage(target);
    element->SetImage(m_FileImageId, true);
    m_LoadedFromFile = true;
    return true;
}

void ImageControl::LoadChosenImage(const std::string& name)
{
    if (name.empty())
        return;
    // The folder was confined when it was set; the chosen entry must be a name in it and not a
    // way out of it.
    if (m_Folder.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos) {
        SystemMessage::PostInvalidPath(name);
        return;
    }
    // Trailing slashes are removed so that the joined path has just one: /data/pics// and a.png
    // give /data/pics/a.png. A folder that is only a slash is kept.
    std::string folder = m_Folder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    LoadConfinedImage(folder + "/" + name);
}

// Gives the tag that receives the chosen file's name. The control keeps ownership, and later calls
// return the same formatter, emptied.
Tag::ValueFormatter* ImageControl::FileNameTag()
{
    if (!m_FileName) {
        m_FileName = std::make_unique<Tag::ValueFormatter>(
            Tag::Value::CreateString(std::string(), FileNameLength), 0);
    } else {
        // Detached before it is emptied, so that clearing the old name does not come back as a
        // change, and attached again below.
        DetachTag(m_FileName->GetValue());
        m_FileName->GetValue()->Set(std::string());
    }
    AttachTag(m_FileName->GetValue());
    return m_FileName.get();
}

void ImageControl::OnValueChanged(DataModel::DataAbs* changed)
{
    // Compares the data object itself, so changes of other tags do not load a picture. An emptied
    // name is ignored by LoadChosenImage.
    if (m_FileName && changed != nullptr && changed == m_FileName->GetValue()->GetData())
        LoadChosenImage(m_FileName->GetValue()->ToText());
    ControlBase::OnValueChanged(changed);
}

// Returns true only if the element moved; DoAnimate relies on this to end a flick.
bool ImageControl::Pan(float dx, float dy)
{
    ImageElement* element = GetImageElement();
    if (!m_Interactive || m_Zooming || element == nullptr || (dx == 0 && dy == 0))
        return false;
    // Fractions are cut off towards zero and the sign moves into the code: dx -3.7 and dy 5.2 give
    // code 1 | 8 = 9 with distances 3 and 5. A zero counts as the lower direction, with distance
    // 0.
    const auto fx = static_cast<int64_t>(dx);
    const auto fy = static_cast<int64_t>(dy);
    const uint32_t code = (fx < 1 ? 1u : 2u) | (fy < 1 ? 4u : 8u);
    const auto distance = [](int64_t d) {
        // Limits the distance to what 32 bits can hold instead of letting a huge drag wrap to a
        // small one.
        return static_cast<uint32_t>(std::min<int64_t>(std::llabs(d), UINT32_MAX));
    };
    if (!element->Pan(code, distance(fx), distance(fy)))
        return false;
    InvalidateArea();
    return true;
}

bool ImageControl::DoDrag(float dx, float dy, float, float)
{
    return Pan(dx, dy);
}

bool ImageControl::DoClick(float, float)
{
    return m_Interactive;
}

bool ImageControl::DoButtonUp(float, float)
{
    return m_Interactive;
}

bool ImageControl::DoButtonDown(float, float)
{
    // A touch halts a running flick and the element's own animation, so the picture stays under
    // the finger.
    StopAnimationTimer();
    if (ImageElement* element = GetImageElement())
        element->StopAnimation();
    return m_Interactive;
}

bool ImageControl::DoDoubleClick(float x, float y)
{
    ImageElement* element = GetImageElement();
    if (!m_Interactive || element == nullptr)
        return false;
    // A double click toggles: a zoomed picture goes back out, any other zooms in at the point that
    // was hit.
    const bool done =
        element->IsZoomed() ? element->AnimateZoomOut(x, y) : element->AnimateZoomIn(x, y);
    if (done)
        InvalidateArea();
    return done;
}

bool ImageControl::OnGestureZoom(float x, float y, float ratio, float, float)
{
    ImageElement* element = GetImageElement();
    if (!m_Interactive || element == nullptr)
        return false;
    m_Zooming = true;
    element->Zoom(x, y, ratio);
    InvalidateArea();
    return true;
}

// Moves nothing itself; it stores the motion and starts the timer, whose ticks arrive in
// DoAnimate.
bool ImageControl::OnGestureFlick(float, float, int32_t direction, float speed)
{
    if (!m_Interactive)
        return false;
    m_Direction = direction;
    m_Speed = speed / KineticDivisor;
    StartAnimationTimer(0);
    return true;
}

// One tick of a flick. Directions 1 and 3 move vertically, 2 and 4 horizontally. Any other value
// leaves both distances at 0, which Pan refuses, so the timer stops at once.
void ImageControl::DoAnimate(uint32_t)
{
    const float step = m_Speed / KineticStepDivisor;
    float dx = 0;
    float dy = 0;
    switch (m_Direction) {
    case 1:
        dy = -step;
        break;
    case 2:
        dx = step;
        break;
    case 3:
        dy = step;
        break;
    case 4:
        dx = -step;
        break;
    default:
        break;
    }
    m_Speed *= KineticDecay;
    // Ends when Pan refuses or the speed falls below 1. Starting from 100 and losing a twentieth
    // each time, that takes 90 ticks at most.
    if (!Pan(dx, dy) || static_cast<int64_t>(m_Speed) == 0)
        StopAnimationTimer();
}

bool ImageControl::DoDraw()
{
    if (!NeedsDrawing(*this))
        return false;
    bool drew = Draw();
    // The picture is drawn after the control's own parts and so lies on top. Its Draw stands first
    // in the expression because a true drew would otherwise skip it.
    if (m_Picture)
        drew = m_Picture->Draw() || drew;
    return drew;
}

void ImageControl::ElementsScreenShown()
{
    ImageElement* element = GetImageElement();
    if (m_UsesImageRegister && element != nullptr) {
        // The runtime keeps the loaded image's id under the item number while the screen is away;
        // 0 means that none was stored and the configured picture stays.
        const auto id =
            static_cast<int32_t>(m_Runtime.GetTempImage(static_cast<uint32_t>(m_ItemNumber)));
        if (id != 0) {
            m_FileImageId = id;
            element->SetImage(id, true);
            m_LoadedFromFile = true;
        }
    }
    ControlBase::ElementsScreenShown();
}

void ImageControl::ElementsScreenHidden()
{
    // The counterpart of ElementsScreenShown: stores the id so that the picture loaded last
    // appears again when the screen returns.
    if (m_UsesImageRegister)
        m_Runtime.SetTempImage(static_cast<uint32_t>(m_ItemNumber),
                               static_cast<uint32_t>(m_FileImageId));
    if (m_Picture)
        m_Picture->OnScreenHidden();
    ControlBase::ElementsScreenHidden();
}

void ImageControl::OnGeometryChanged()
{
    // The picture has to be laid out again for the control's new geometry; before Create there is
    // none.
    if (m_Picture)
        m_Picture->Relayout();
}

} // namespace Controls
