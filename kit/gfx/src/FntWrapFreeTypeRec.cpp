/*
 * Hands each text to the installed wrapper when that is a recorder, else drops it.
 */
#include <kit/FntWrapFreeTypeRec.h>

#include <kit/GfxWrapRec.h>

void CFntWrapFreeTypeRec::Text(eC_Value x, eC_Value y, const std::string& text)
{
    if (auto* recorder = dynamic_cast<CGfxWrapRec*>(CGfxWrap::GetInstance()))
        recorder->RecordText(x, y, text, GetFont());
}
