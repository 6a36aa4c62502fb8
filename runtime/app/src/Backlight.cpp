/*
 * Controls the panel backlight and mirrors its state in tag values. HwapiBacklight turns the
 * result codes of the hardware calls into bools and posts the errors; BacklightHalyard keeps the
 * level bands, the flags and the system value in line with the hardware. SetLevel only writes the
 * system value and leaves the hardware to that value's observer, while SetValue writes the
 * hardware, reads the level back and publishes it.
 */
#include "app/Backlight.h"

#include "app/Hwapi.h"

#include <services/SystemMessages.h>
#include <tags/InternalValues.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

namespace Tiller::Touch::detail {
namespace {

constexpr uint32_t BacklightSystemValue = 25;

} // namespace

HwapiBacklight::HwapiBacklight()
{
    // The backlight is there when its device answers; anything but "no device" is a failure.
    uint8_t level = 0;
    const uint32_t code = Hwapi::GetBacklight(&level);
    // A panel without a backlight is a normal case and posts nothing. It also silences the errors
    // of later reads, while failed writes are still reported.
    if (code == Hwapi::NotSupportedResult)
        m_Supported = false;
    else
        Check(code, "initialize status", false);
    m_QuietReads = !m_Supported;
}

bool HwapiBacklight::Check(uint32_t code, const char* what, bool read)
{
    if (code == Hwapi::Success)
        return true;
    // The caller passes read as true for queries, which may be repeated often; their errors are
    // dropped once m_QuietReads is set.
    if (m_ReportErrors && !(read && m_QuietReads))
        SystemMessage::PostError(std::string("Touchscreen: Failed to ") + what + " due to " +
                                 Hwapi::ResultCodeText(code));
    return false;
}

bool HwapiBacklight::TurnOn()
{
    return Check(Hwapi::NotSupported(), "turn backlight on", false);
}
bool HwapiBacklight::TurnOff()
{
    return Check(Hwapi::NotSupported(), "turn backlight off", false);
}
bool HwapiBacklight::Dim()
{
    return Check(Hwapi::NotSupported(), "dim backlight", false);
}
bool HwapiBacklight::LearnDim()
{
    return Check(Hwapi::NotSupported(), "learn dim value", false);
}
bool HwapiBacklight::SetValue(uint8_t level)
{
    return Check(Hwapi::SetBacklight(level), "set backlight value", false);
}
// The panel keeps no dim level here; a change of level must not report its absence each time.
bool HwapiBacklight::GetDimValue(uint8_t&)
{
    return false;
}
bool HwapiBacklight::GetValue(uint8_t& level)
{
    return Check(Hwapi::GetBacklight(&level), "get backlight value", true);
}

BacklightHalyard::BacklightHalyard(SystemValueSource systemValues, Tag::ValueManager& values,
                                   std::shared_ptr<HwapiBacklight> hardware)
    : m_SystemValues(std::move(systemValues)), m_Hardware(std::move(hardware))
{
    // The five band tags have consecutive ids. A tag that is not found leaves a null pointer, so
    // each use of a band or flag has to test it first.
    for (uint32_t i = 0; i < 5; ++i)
        m_Bands[i] = values.Find(Tag::InternalId::BacklightBand + i);
    m_DynamicFlag = values.Find(Tag::InternalId::DynamicBacklight);
    m_StaticFlag = values.Find(Tag::InternalId::StaticBacklight);
    m_OffFlag = values.Find(Tag::InternalId::BacklightOff);
    if (m_OffFlag)
        m_OffFlag->Set(false);
    // Without a readable level the bands show the darkest one until the first change.
    uint8_t level = 0;
    m_Hardware->GetValue(level);
    UpdateBands(level);
}

// Switches the old band off before the new one on, so one band at most is set. The dynamic and
// static marks count for a single update: they are shown here and then cleared, so the next change
// without a mark resets both flags.
void BacklightHalyard::UpdateBands(uint8_t level)
{
    if (m_CurrentBand)
        m_CurrentBand->Set(false);
    if (m_DynamicFlag)
        m_DynamicFlag->Set(m_DynamicSet);
    if (m_StaticFlag)
        m_StaticFlag->Set(m_StaticSet);
    if (m_OffFlag)
        m_OffFlag->Set(false);
    // Upper bounds are inclusive: 9 falls in band 0, 10 and 49 in band 1, 50 in band 2, 70 in band
    // 3 and 90 in band 4.
    const int band = level <= 9 ? 0 : level <= 49 ? 1 : level <= 69 ? 2 : level <= 89 ? 3 : 4;
    m_CurrentBand = m_Bands[band];
    if (m_CurrentBand)
        m_CurrentBand->Set(true);
    m_DynamicSet = false;
    m_StaticSet = false;
}

Tag::Value* BacklightHalyard::BacklightValue()
{
    // The lookup waits for the first use and is repeated until it yields a value, which is then
    // kept.
    if (!m_BacklightValue && m_SystemValues)
        m_BacklightValue = m_SystemValues(BacklightSystemValue);
    return m_BacklightValue;
}

void BacklightHalyard::StoreLevel(uint8_t level)
{
    if (Tag::Value* value = BacklightValue())
        value->Set(level);
}

void BacklightHalyard::SetValue(uint8_t level)
{
    // GetDimValue leaves this at 0, so while dimmed a request for level 0 is ignored.
    uint8_t dimLevel = 0;
    m_Hardware->GetDimValue(dimLevel);
    if (m_Dimmed && level == dimLevel)
        return;
    uint8_t current = 0;
    m_Hardware->GetValue(current);
    // An unchanged level normally needs no write. After Undim the level may match although the
    // panel still has to be restored, so m_RestorePending lets one such write through.
    if (level == current) {
        if (!m_RestorePending)
            return;
        m_RestorePending = false;
    }
    m_Hardware->SetValue(level);
    uint8_t readBack = level;
    // The bands and the value show what the panel really took, which may differ from the request;
    // if it cannot be read, the requested level stands in.
    if (!m_Hardware->GetValue(readBack))
        readBack = level;
    UpdateBands(readBack);
    StoreLevel(readBack);
}

bool BacklightHalyard::SetLevel(uint8_t level)
{
    if (level == 0 || level > 100)
        return false;
    uint8_t current = 0;
    if (!m_Hardware->GetValue(current))
        return false;
    Tag::Value* value = BacklightValue();
    if (!value)
        return false;
    // Brings the value in line with the hardware first, so that the next Set is a real change.
    // With the value at 80, the panel at 40 and a request for 80, the value goes to 40 and then to
    // 80; a lone Set(80) would change nothing.
    if (value->AsUInt8() != current)
        value->Set(current);
    // The hardware follows through the value's observer.
    value->Set(level);
    return true;
}

bool BacklightHalyard::SetDynamic(uint8_t level)
{
    // Has to be set before SetLevel, because the update that shows the mark may run inside that
    // call.
    m_DynamicSet = true;
    return SetLevel(level);
}

bool BacklightHalyard::SetStatic(uint8_t level)
{
    m_StaticSet = true;
    return SetLevel(level);
}

bool BacklightHalyard::TurnOn()
{
    if (!m_Hardware->TurnOn())
        return false;
    uint8_t level = 100;
    m_Hardware->GetValue(level);
    UpdateBands(level);
    StoreLevel(level);
    if (m_OffFlag)
        m_OffFlag->Set(false);
    return true;
}

bool BacklightHalyard::TurnOff()
{
    const bool done = m_Hardware->TurnOff();
    if (done && m_OffFlag)
        m_OffFlag->Set(true);
    return done;
}

bool BacklightHalyard::Dim()
{
    m_Hardware->Dim();
    // Set whatever the hardware answered, since Undim refuses to work without it.
    m_Dimmed = true;
    // A dim level that cannot be read leaves the value as it was.
    uint8_t level = 0;
    if (m_Hardware->GetDimValue(level))
        StoreLevel(level);
    return true;
}

bool BacklightHalyard::Undim(uint8_t level)
{
    if (!m_Dimmed)
        return false;
    // Both marks must change before the store. If the value's observer calls SetValue at once,
    // that call already reads them to decide whether the level is written.
    m_Dimmed = false;
    m_RestorePending = true;
    StoreLevel(level);
    return true;
}

bool BacklightHalyard::IsOff()
{
    return m_OffFlag && m_OffFlag->AsBool();
}

void BacklightHWS::SetValue(uint8_t)
{
    SystemMessage::PostError("Backlight functions are not supported");
}

} // namespace Tiller::Touch::detail
