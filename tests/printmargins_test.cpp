// Print margins: the limits a margin box applies on focus loss, the text a
// margin is shown as, the printer offsets and the preview rectangle.

#include "graph/PrintMargins.h"
#include "common/AppTables.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt27;

namespace {
constexpr double kMm = 56.7;
constexpr double kInch = 1440.0;
}  // namespace

TEST(PrintMargins, StartValuesAreShownAsFiveMillimetresOrTheirInches)
{
    const PrintSettings ja = DefaultPrintSettings(true);
    const PrintSettings en = DefaultPrintSettings(false);
    EXPECT_EQ(MarginText(ja.PrintMarginTop), "5");
    EXPECT_EQ(MarginText(ja.PrintMarginLeft), "5");
    EXPECT_EQ(MarginText(en.PrintMarginTop), "0.196875");
    EXPECT_EQ(MarginText(en.PrintMarginLeft), "0.196875");
    // Both give the same offset on paper, 283.5 twips rounded half to even.
    EXPECT_EQ(MarginOffsetTwips(ja.PrintMarginTop, ja.TwipsPerUnit), 284);
    EXPECT_EQ(MarginOffsetTwips(en.PrintMarginTop, en.TwipsPerUnit), 284);
}

TEST(PrintMargins, LimitsApplyInTheLanguagesUnit)
{
    struct Case {
        double twipsPerUnit;
        const char *typed;
        const char *shown;
    };
    const Case cases[] = {
        // millimetres: 5 to 100
        {kMm, "200", "100"},
        {kMm, "100", "100"},
        {kMm, "99.9", "99.9"},
        {kMm, "50", "50"},
        {kMm, "5.1", "5.1"},
        {kMm, "5", "5"},       // 283.5 twips is at the limit: rewritten to itself
        {kMm, "3", "5"},       // 170.1 twips
        {kMm, "0", "5"},
        {kMm, "-20", "5"},
        {kMm, "", "5"},
        {kMm, "abc", "5"},     // not a number reads as 0
        {kMm, "1e9", "100"},
        {kMm, "12mm", "12mm"},   // the leading number is within the limits: kept as typed
        // inches: 0.196875 to 3.9375
        {kInch, "4", "3.9375"},
        {kInch, "3.9375", "3.9375"},
        {kInch, "3.9", "3.9"},
        {kInch, "1", "1"},
        {kInch, "0.2", "0.2"},
        {kInch, "0.196875", "0.196875"},
        {kInch, "0.1", "0.196875"},
        {kInch, "x", "0.196875"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LimitMarginText(QString::fromLatin1(c.typed), c.twipsPerUnit), c.shown)
            << c.typed << " at " << c.twipsPerUnit << " twips a unit";
}

TEST(PrintMargins, OffsetsRoundHalfToEvenTwips)
{
    EXPECT_EQ(MarginOffsetTwips(10, kMm), 567);
    EXPECT_EQ(MarginOffsetTwips(100, kMm), 5670);
    EXPECT_EQ(MarginOffsetTwips(1, kInch), 1440);
    EXPECT_EQ(MarginOffsetTwips(3.9375, kInch), 5670);
    EXPECT_EQ(MarginOffsetTwips(0.0003125, kInch), 0);   // 0.45 twips
    EXPECT_EQ(MarginOffsetTwips(2.5 / kInch, kInch), 2);  // a half goes to the even neighbour
    EXPECT_EQ(MarginOffsetTwips(3.5 / kInch, kInch), 4);
}

TEST(PrintMargins, PreviewRectangleStartsAtATenthOfTheMarginsAndFillsItsShare)
{
    const PreviewRect set = MarginPreviewRect(u"10", u"20", kMm, 1635, 1155, true);
    EXPECT_DOUBLE_EQ(set.x, 20 * kMm / 10);
    EXPECT_DOUBLE_EQ(set.y, 10 * kMm / 10);
    EXPECT_DOUBLE_EQ(set.width, 0.7 * 1635);
    EXPECT_DOUBLE_EQ(set.height, 0.7 * 1155);

    const PreviewRect fixed = MarginPreviewRect(u"1", u"0.5", kInch, 1635, 1155, false);
    EXPECT_DOUBLE_EQ(fixed.x, 72);
    EXPECT_DOUBLE_EQ(fixed.y, 144);
    EXPECT_DOUBLE_EQ(fixed.width, 0.99 * 1635);
    EXPECT_DOUBLE_EQ(fixed.height, 0.99 * 1155);

    // Empty boxes (before the owner fills them) read as 0: the corner.
    const PreviewRect empty = MarginPreviewRect(u"", u"", kMm, 1635, 1155, true);
    EXPECT_EQ(empty.x, 0);
    EXPECT_EQ(empty.y, 0);
}
