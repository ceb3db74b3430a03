/*
 * Converts print margins between box text, language units and twips, clamps a box's text to the 5
 * to 100 mm limits, and places the preview rectangle.
 */
#include "graph/PrintMargins.h"

#include "common/Conventions.h"

namespace vt27 {

QString MarginText(double margin)
{
    return FormatGeneral(margin);
}

double MarginValue(QStringView text)
{
    return NumericValue(text);
}

QString LimitMarginText(QStringView text, double twipsPerUnit)
{
    const double twips = MarginValue(text) * twipsPerUnit;
    // Equal to a limit also counts. With 56.7 twips per mm, "3" gives 170.1 twips and becomes "5",
    // and "120" becomes "100".
    if (twips >= kMaxMarginTwips)
        return MarginText(kMaxMarginTwips / twipsPerUnit);
    if (twips <= kMinMarginTwips)
        return MarginText(kMinMarginTwips / twipsPerUnit);
    return text.toString();
}

std::int16_t MarginOffsetTwips(double margin, double twipsPerUnit)
{
    // The largest margin the limits allow, 5670 twips, fits in 16 bits.
    return RoundToInt16(twipsPerUnit * margin);
}

PreviewRect MarginPreviewRect(QStringView topText, QStringView leftText, double twipsPerUnit, double innerWidth,
                              double innerHeight, bool allowSetMargin)
{
    const double fill = allowSetMargin ? 0.7 : 0.99;
    PreviewRect r;
    // Left "20" in mm gives 20 x 56.7 / 10 = 113.4. The rectangle's size depends only on fill and
    // not on the margins.
    r.x = MarginValue(leftText) * twipsPerUnit / 10;
    r.y = MarginValue(topText) * twipsPerUnit / 10;
    r.width = fill * innerWidth;
    r.height = fill * innerHeight;
    return r;
}

}  // namespace vt27
