#pragma once
// Print margins: the limits a margin box applies when it loses the focus, the
// text a margin is written as, the printer offsets and the place of the
// preview rectangle. Margins are in the language's unit (millimetres or
// inches); TwipsPerUnit turns them into twips.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace vt27 {

constexpr double kMinMarginTwips = 283.5;   // 5 mm
constexpr double kMaxMarginTwips = 5670;    // 100 mm

// A margin as a box shows it: the shortest decimal text ("5", "0.196875").
QString MarginText(double margin);
// A box's text as a margin: the leading number, 0 when there is none.
double MarginValue(QStringView text);

// The box's text after it lost the focus: at or beyond a limit it becomes
// that limit in the unit; anything between is left as typed.
QString LimitMarginText(QStringView text, double twipsPerUnit);

// The printer offset of a margin, in twips: rnd(twipsPerUnit x margin).
std::int16_t MarginOffsetTwips(double margin, double twipsPerUnit);

// The preview shows the page at a tenth of its size: the graph's rectangle
// starts at the margins (in twips, divided by ten) and is `fill` (0.7, or
// 0.99 when the margins cannot be set) of the preview's inner size.
struct PreviewRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
PreviewRect MarginPreviewRect(QStringView topText, QStringView leftText, double twipsPerUnit, double innerWidth,
                              double innerHeight, bool allowSetMargin);

}  // namespace vt27
