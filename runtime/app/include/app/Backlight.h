// The display backlight of the touch manager: the hardware one of the panel modes and the one of
// the web-server process, which refuses everything.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Tag {
class Value;
class ValueManager;
} // namespace Tag

namespace Tiller::Touch::detail {

// Levels are percent, 0 to 100.
class Backlight
{
public:
    virtual ~Backlight() = default;
    virtual bool Dim() = 0;
    virtual bool Undim(uint8_t level) = 0;
    virtual bool LearnDim() = 0;
    virtual bool TurnOn() = 0;
    virtual bool TurnOff() = 0;
    virtual void SetValue(uint8_t level) = 0;
    virtual bool SetDynamic(uint8_t level) = 0;
    virtual bool SetStatic(uint8_t level) = 0;
    virtual bool IsSupported() = 0;
    virtual bool GetValue(uint8_t& level) = 0;
    virtual bool IsOff() = 0;
    virtual bool IsOn() = 0;
};

// The hardware access layer's backlight. Each failure posts "Touchscreen: Failed to <what> due
// to <result name>", unless reports are off or it is a read of an absent backlight.
class HwapiBacklight
{
public:
    // A backlight is supported when a backlight device answers.
    HwapiBacklight();
    virtual ~HwapiBacklight() = default;
    HwapiBacklight(const HwapiBacklight&) = delete;
    HwapiBacklight& operator=(const HwapiBacklight&) = delete;

    virtual bool TurnOn();
    virtual bool TurnOff();
    virtual bool Dim();
    virtual bool LearnDim();
    virtual bool SetValue(uint8_t level);
    void DisableErrorReports() { m_ReportErrors = false; }
    void EnableErrorReports() { m_ReportErrors = true; }
    bool IsSupported() const { return m_Supported; }
    virtual bool GetDimValue(uint8_t& level);
    virtual bool GetValue(uint8_t& level);

private:
    bool Check(uint32_t code, const char* what, bool read);

    bool m_Supported = true;
    bool m_QuietReads = false;
    bool m_ReportErrors = true;
};

// The backlight of the panel modes: drives the hardware and keeps the five level bands, the
// off, static and dynamic flags and system value 25 in step with it.
class BacklightHalyard final : public Backlight
{
public:
    using SystemValueSource = std::function<Tag::Value*(uint32_t id)>;

    BacklightHalyard(SystemValueSource systemValues, Tag::ValueManager& values,
                     std::shared_ptr<HwapiBacklight> hardware);

    bool Dim() override;
    bool Undim(uint8_t level) override;
    bool LearnDim() override { return m_Hardware->LearnDim(); }
    bool TurnOn() override;
    bool TurnOff() override;
    void SetValue(uint8_t level) override;
    bool SetDynamic(uint8_t level) override;
    bool SetStatic(uint8_t level) override;
    bool IsSupported() override { return m_Hardware->IsSupported(); }
    bool GetValue(uint8_t& level) override { return m_Hardware->GetValue(level); }
    bool IsOff() override;
    bool IsOn() override { return !IsOff(); }

    // Exactly one band becomes true: <= 9, 10-49, 50-69, 70-89, >= 90.
    void UpdateBands(uint8_t level);

private:
    bool SetLevel(uint8_t level);
    Tag::Value* BacklightValue();
    void StoreLevel(uint8_t level);

    SystemValueSource m_SystemValues;
    std::shared_ptr<HwapiBacklight> m_Hardware;
    bool m_Dimmed = false;
    bool m_RestorePending = false;
    bool m_StaticSet = false;
    bool m_DynamicSet = false;
    Tag::Value* m_Bands[5] = {};
    Tag::Value* m_DynamicFlag = nullptr;
    Tag::Value* m_StaticFlag = nullptr;
    Tag::Value* m_OffFlag = nullptr;
    Tag::Value* m_CurrentBand = nullptr;
    Tag::Value* m_BacklightValue = nullptr;
};

// The web-server process has no backlight of its own.
class BacklightHWS final : public Backlight
{
public:
    bool Dim() override { return false; }
    bool Undim(uint8_t) override { return false; }
    bool LearnDim() override { return false; }
    bool TurnOn() override { return false; }
    bool TurnOff() override { return false; }
    // Posts "Backlight functions are not supported".
    void SetValue(uint8_t level) override;
    bool SetDynamic(uint8_t) override { return false; }
    bool SetStatic(uint8_t) override { return false; }
    bool IsSupported() override { return false; }
    bool GetValue(uint8_t&) override { return false; }
    bool IsOff() override { return false; }
    bool IsOn() override { return true; }
};

} // namespace Tiller::Touch::detail
