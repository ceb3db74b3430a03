/*
 * Checks the shared number, rounding, text-format and date helpers against fixed tables of inputs
 * and expected results. Each table test loops over a local array and streams the input into the
 * failure message, so a failing row names itself. The locale test switches the display locale
 * through SetDisplayLocale and restores the saved one at its end; it uses only EXPECT checks, so
 * that restore runs even after a failed check.
 */
#include "common/Conventions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt27;

// NumericValue skips leading whitespace and reads the longest number it can, ignoring the rest:
// "1.2.3" stops at the second point (1.2), "1e" drops the bare exponent (1), "1,5" stops at the
// comma (1), and text with no leading number gives 0.
TEST(NumericValue, TakesTheLeadingNumberAndStopsWhereItCannotContinue)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"", 0},           {"abc", 0},          {"25.5", 25.5},      {"  -3.5", -3.5},
        {"2\r\n", 2},      {"5.123V", 5.123},   {"1.2.3", 1.2},      {"+7", 7},
        {".5", 0.5},       {"-", 0},            {"1e3", 1000},       {"1e", 1},
        {"1E-2x", 0.01},   {"12 34", 12},       {"0.000000", 0},     {"1,5", 1},
        {"\t 42,OK", 42},  {"x12", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(NumericValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

// IsNumeric needs the whole text, surrounding spaces aside, to be a number, so "5x" fails here
// although NumericValue reads 5 from it.
TEST(NumericValue, WholeTextCheckForGuards)
{
    EXPECT_TRUE(IsNumeric(u"5"));
    EXPECT_TRUE(IsNumeric(u" 1.5 "));
    EXPECT_TRUE(IsNumeric(u"-2"));
    EXPECT_FALSE(IsNumeric(u"abc"));
    EXPECT_FALSE(IsNumeric(u""));
    EXPECT_FALSE(IsNumeric(u"5x"));
    EXPECT_FALSE(IsNumeric(u"."));
}

// Only exact ties go to the even neighbour (2.5 to 2, 13.5 to 14); 2.4999 and 2.5001 round
// normally, and -0.5 gives negative zero, which compares equal to 0.
TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct {
        double in;
        double out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, -0}, {-1.5, -2}, {-2.5, -2}, {12.5, 12}, {13.5, 14},
                 {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

// Results outside the type clamp to its limits rather than wrap, so 40000 gives 32767 and 3e10
// gives 2147483647; ties still go to even, so 1000.5 gives 1000.
TEST(Rounding, IntegerResultsSaturateAtTheirType)
{
    EXPECT_EQ(RoundToInt16(32767.4), 32767);
    EXPECT_EQ(RoundToInt16(40000), 32767);
    EXPECT_EQ(RoundToInt16(-40000), -32768);
    EXPECT_EQ(RoundToInt16(1000.5), 1000);
    EXPECT_EQ(RoundToInt32(3e10), 2147483647);
    EXPECT_EQ(RoundToInt32(-2.5), -2);
}

// Rounding follows the decimal digits as written: 0.0000005 at six places is a tie and goes to the
// even digit 0, while 0.0000015 goes up to 2.
TEST(Rounding, DecimalsRoundAsTheValueIsWritten)
{
    EXPECT_DOUBLE_EQ(RoundDecimals(0.75, 6), 0.75);
    EXPECT_DOUBLE_EQ(RoundDecimals(2.0 / 3.0, 6), 0.666667);
    EXPECT_DOUBLE_EQ(RoundDecimals(0.7849995, 6), 0.785);
    EXPECT_DOUBLE_EQ(RoundDecimals(0.0000005, 6), 0.0);   // half to even
    EXPECT_DOUBLE_EQ(RoundDecimals(0.0000015, 6), 0.000002);
    EXPECT_DOUBLE_EQ(RoundDecimals(-0.1234567, 6), -0.123457);
}

// FormatFixed always prints the requested decimals; 2.5 with none gives "3", unlike RoundHalfEven,
// 999.95 carries into "1000.0", and a value that rounds to zero loses its sign.
TEST(Formats, FixedDecimals)
{
    const struct {
        double v;
        int decimals;
        const char *text;
    } cases[] = {
        {12.345, 3, "12.345"},   {5.123, 3, "5.123"},     {0, 3, "0.000"},        {40.5, 3, "40.500"},
        {-3.5, 3, "-3.500"},     {1.0005, 3, "1.001"},    {0.0004, 3, "0.000"},   {-0.0004, 3, "0.000"},
        {0.785, 6, "0.785000"},  {1.5, 6, "1.500000"},    {1000, 1, "1000.0"},    {999.95, 1, "1000.0"},
        {25.5, 3, "25.500"},     {1234567.891, 3, "1234567.891"},                 {0.05, 1, "0.1"},
        {7, 0, "7"},             {2.5, 0, "3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFixed(c.v, c.decimals), QString::fromLatin1(c.text)) << c.v;
}

// Zero padding sets a minimum width, puts the sign ahead of the zeros and never cuts a longer
// number. FormatGeneral hides binary noise (0.1 + 0.2 gives "0.3"), prints fifteen-digit integers
// in full and uses capital-E exponent form from 1e15 and for tiny values.
TEST(Formats, ZeroPaddedAndGeneral)
{
    EXPECT_EQ(FormatZeroPadded(7, 3), "007");
    EXPECT_EQ(FormatZeroPadded(57, 3), "057");
    EXPECT_EQ(FormatZeroPadded(1000, 3), "1000");
    EXPECT_EQ(FormatZeroPadded(-7, 3), "-007");

    const struct {
        double v;
        const char *text;
    } cases[] = {
        {25.5, "25.5"},     {-3.5, "-3.5"},   {0, "0"},           {1000, "1000"},    {0.196875, "0.196875"},
        {3.9375, "3.9375"}, {5, "5"},         {0.1 + 0.2, "0.3"}, {5670 / 56.7, "100"}, {1e-3, "0.001"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E+15"},  {2.5e-10, "2.5E-10"}, {-0.5, "-0.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatGeneral(c.v), QString::fromLatin1(c.text)) << c.v;
}

// ParseDate takes slashes or dashes and one-digit fields and returns an invalid date for empty,
// out-of-range or non-date text; ParseTime also takes missing seconds, AM/PM with 12 AM as
// midnight, and Japanese unit markers.
TEST(Dates, FixedPatternsAndTheirReaders)
{
    const QDateTime at(QDate(2013, 5, 21), QTime(14, 30, 5));
    EXPECT_EQ(FormatDateFixed(at.date()), "2013/05/21");
    EXPECT_EQ(FormatTimeFixed(at.time()), "14:30:05");
    EXPECT_EQ(FormatStamp(at), "20130521143005");

    EXPECT_EQ(ParseDate(u"2013/05/21"), QDate(2013, 5, 21));
    EXPECT_EQ(ParseDate(u"2013-5-1"), QDate(2013, 5, 1));
    EXPECT_FALSE(ParseDate(u"").isValid());
    EXPECT_FALSE(ParseDate(u"2013/13/01").isValid());
    EXPECT_FALSE(ParseDate(u"../../etc").isValid());

    EXPECT_EQ(ParseTime(u"14:30:05"), QTime(14, 30, 5));
    EXPECT_EQ(ParseTime(u"6:00"), QTime(6, 0));
    EXPECT_EQ(ParseTime(u"2:30:05 PM"), QTime(14, 30, 5));
    EXPECT_EQ(ParseTime(u"12:00:00 AM"), QTime(0, 0, 0));
    EXPECT_EQ(ParseTime(u"6時00分00秒"), QTime(6, 0, 0));
    EXPECT_FALSE(ParseTime(u"25:00:00").isValid());
    EXPECT_FALSE(ParseTime(u"noon").isValid());
}

// In every locale the date keeps its four-digit year and the time its seconds, and both strings
// read back to the same value; afterwards the Japanese forms are checked exactly, with an unpadded
// hour.
TEST(Dates, SystemFormatsKeepFourDigitYearsAndSecondsAndReadBack)
{
    const QLocale saved = DisplayLocale();
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Japanese, QLocale::Japan),
                                  QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        SetDisplayLocale(locale);
        const QDate d(2014, 2, 11);
        const QTime t(9, 30, 15);
        EXPECT_TRUE(FormatShortDate(d).contains(QLatin1String("2014"))) << FormatShortDate(d).toStdString();
        EXPECT_TRUE(FormatSystemTime(t).contains(QLatin1String("15"))) << FormatSystemTime(t).toStdString();
        EXPECT_EQ(ParseTime(FormatSystemTime(QTime(18, 0))), QTime(18, 0)) << locale.name().toStdString();
        EXPECT_EQ(ParseDate(FormatShortDate(d)), d) << locale.name().toStdString();
    }
    SetDisplayLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(FormatShortDate(QDate(2014, 2, 11)), "2014/02/11");
    EXPECT_EQ(FormatSystemTime(QTime(6, 0)), "6:00:00");
    SetDisplayLocale(saved);
}
