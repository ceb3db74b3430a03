/*
 * Checks the UI text table, where each entry is looked up by a numeric id under the current
 * language offset. English entries sit at their own ids and Japanese entries at the id plus
 * kJapaneseOffset. A missing id gives no entry, and control captions then fall back to their
 * design caption. LanguageGuard switches the global offset for one test and puts English back
 * afterwards, so test order does not matter.
 */
#include "common/UiText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt27;

namespace {
// The constructor sets the global language offset, and the destructor puts English back even when
// an assertion fails.
struct LanguageGuard {
    explicit LanguageGuard(int offset) { SetLanguageOffset(offset); }
    ~LanguageGuard() { SetLanguageOffset(kEnglishOffset); }
};
}  // namespace

TEST(UiText, EnglishTextsSitAtTheirIds)
{
    LanguageGuard en(kEnglishOffset);
    EXPECT_EQ(UiText(20), "MS UI Gothic");
    EXPECT_EQ(UiText(87), " ");
    EXPECT_EQ(UiText(905), "Voltge Range[V]");
    EXPECT_EQ(UiText(909), "Caribration Constant (Er cal)[mV/kW/m^2]");
    EXPECT_EQ(UiText(7001), "Upload data deletion\r\n");
    EXPECT_EQ(UiText(9000), "COM port access error");
    EXPECT_EQ(UiText(193), "Communicating");
}

TEST(UiText, JapaneseTextsSitTenThousandHigher)
{
    LanguageGuard ja(kJapaneseOffset);
    EXPECT_EQ(UiText(10), "Tarvik コントロールソフト");
    EXPECT_EQ(UiText(104), "計測開始");
    EXPECT_EQ(UiText(20), "ＭＳ Ｐゴシック");
    EXPECT_EQ(UiText(152), "アップロード番号\r\n(0又は1～120)");
    EXPECT_EQ(UiText(154), "    消去       (0:全消去）");
    EXPECT_EQ(UiText(64), "－－－計測状態－－－");
    const char *tabs[] = {"測定", "表示", "保存", "日射グラフ", "発電テスタ"};
    // The tab captions sit at ids 100, 200, 300, 400 and 500.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(UiText((i + 1) * 100), QString::fromUtf8(tabs[i]));
}

TEST(UiText, EveryEnglishTextHasAJapaneseCounterpart)
{
    // Ids below kJapaneseOffset are English; each one that is stored must also be stored at the
    // same id plus the offset.
    for (int id = 1; id < kJapaneseOffset; ++id) {
        if (StoredText(id))
            EXPECT_TRUE(StoredText(id + kJapaneseOffset).has_value()) << id;
    }
}

TEST(UiText, ControlCaptionsAreDesignCaptionsNotEnglishEntries)
{
    LanguageGuard en(kEnglishOffset);
    // A window caption has no English entry: the window keeps its design caption.
    EXPECT_FALSE(FindUiText(10).has_value());
    EXPECT_EQ(DesignCaption(10), "Tarvik Control Software");
    EXPECT_EQ(DesignCaption(104), "Start");
    EXPECT_EQ(DesignCaption(1000), "General");
    EXPECT_EQ(DesignCaption(2003), "PV Device Area (A)");
    EXPECT_EQ(DesignCaption(5003), "Coror Print");
    EXPECT_EQ(DesignCaption(6001), "Data Loading...");
    // Under English, LocalizedCaption returns the caption passed in.
    EXPECT_EQ(LocalizedCaption(104, "Start"), "Start");
}

TEST(UiText, MissingIdsAreReportedAndKeepTheDesignCaption)
{
    LanguageGuard ja(kJapaneseOffset);
    EXPECT_FALSE(FindUiText(9999).has_value());
    // A missing id gives an empty string, and LocalizedCaption falls back to the caption it is
    // given.
    EXPECT_EQ(UiText(9999), QString());
    EXPECT_EQ(LocalizedCaption(9999, "Design"), "Design");
    // Under Japanese, a stored id replaces the design caption.
    EXPECT_EQ(LocalizedCaption(104, "Start"), "計測開始");
}
