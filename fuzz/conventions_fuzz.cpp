// The number and date conventions: the leading-number parse and the date and
// time readers on arbitrary text, the roundings and formats on arbitrary
// doubles (NaN, infinities and subnormals included). The quick forms of the
// data code must give the very results of the shared ones.

#include "FuzzSupport.h"
#include "common/Conventions.h"
#include "data/NumberText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using namespace vt27;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

void checkText(const QString &text)
{
    qsizetype length = -1;
    const double value = NumericValue(text, &length);
    check(length >= 0 && length <= text.size());
    check(same(value, NumericValue(text)));
    check(same(value, QuickNumericValue(text)));
    IsNumeric(text);

    const QDate date = ParseDate(text);
    if (date.isValid() && date.year() >= 1000 && date.year() <= 9999)
        check(ParseDate(FormatDateFixed(date)) == date);
    const QTime time = ParseTime(text);
    if (time.isValid())
        check(ParseTime(FormatTimeFixed(time)) == QTime(time.hour(), time.minute(), time.second()));
}

void checkValue(double value, int decimals)
{
    RoundHalfEven(value);
    RoundToInt16(value);
    RoundToInt32(value);
    RoundDecimals(value, decimals % 16);

    // Every character the buffered formats write must fit their buffer; the
    // guard bytes behind it stay untouched.
    char buffer[kNumberTextCapacity + 16];
    std::memset(buffer, 0x5A, sizeof buffer);
    const int fixedDecimals = decimals % (kMaxBufferedDecimals + 1);
    const int fixedLength = FormatFixedTo(buffer, value, fixedDecimals);
    check(fixedLength > 0 && fixedLength < kNumberTextCapacity);
    for (std::size_t i = kNumberTextCapacity; i < sizeof buffer; ++i)
        check(buffer[i] == 0x5A);
    check(QString::fromLatin1(buffer, fixedLength) == FormatFixed(value, fixedDecimals));

    const int generalLength = FormatGeneralTo(buffer, value);
    check(generalLength > 0 && generalLength < kNumberTextCapacity);
    check(QString::fromLatin1(buffer, generalLength) == FormatGeneral(value));

    const int quickDecimals = decimals % 10;
    check(QuickFormatFixed(value, quickDecimals) == FormatFixed(value, quickDecimals));
    const int charsLength = FormatFixedChars(buffer, value, quickDecimals);
    check(QString::fromLatin1(buffer, charsLength) == FormatFixed(value, quickDecimals));

    FormatZeroPadded(static_cast<long long>(RoundToInt32(value)), decimals % 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::InitQt();
    const char *text = reinterpret_cast<const char *>(data);
    checkText(QString::fromUtf8(text, qsizetype(size)));
    checkText(QString::fromLatin1(text, qsizetype(size)));

    // The value a text reads as, and the raw bytes as a double.
    const QString latin = QString::fromLatin1(text, qsizetype(size));
    const int decimals = size > 0 ? data[0] : 0;
    checkValue(NumericValue(latin), decimals);
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data + size - sizeof raw, sizeof raw);
        checkValue(raw, decimals);
    }
    return 0;
}
