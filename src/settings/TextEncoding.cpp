#include "settings/TextEncoding.h"

#include <QStringDecoder>
#include <array>

namespace vt27 {

bool IsValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);   // the conversion runs the check
    return !decoder.hasError();
}

FileTextEncoding DecideFileEncoding(QByteArrayView bytes)
{
    return IsValidUtf8(bytes) ? FileTextEncoding::Utf8 : FileTextEncoding::ShiftJis;
}

static QString decodeShiftJis(QByteArrayView bytes, bool *clean)
{
    QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        *clean = false;
        return QString::fromLatin1(bytes);
    }
    const QString text = decoder.decode(bytes);
    *clean = !decoder.hasError();
    return text;
}

bool DecodesAlike(QByteArrayView bytes)
{
    // Which single bytes the platform's Shift_JIS table reads as ASCII does.
    static const std::array<bool, 128> alike = [] {
        std::array<bool, 128> table{};
        QByteArray ascii(128, '\0');
        for (int b = 0; b < 128; ++b)
            ascii[b] = char(b);
        bool clean = false;
        const QString text = decodeShiftJis(ascii, &clean);
        for (int b = 0; b < 128; ++b)
            table[size_t(b)] = text.size() == 128 && text[b].unicode() == b;
        return table;
    }();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 128 || !alike[b])
            return false;
    }
    return true;
}

QString DecodeAs(QByteArrayView bytes, FileTextEncoding encoding)
{
    if (encoding == FileTextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    bool clean = false;
    return decodeShiftJis(bytes, &clean);
}

QString DecodeFileText(const QByteArray &bytes)
{
    return DecodeAs(bytes, DecideFileEncoding(bytes));
}

QByteArray RecodeToUtf8(const QByteArray &bytes)
{
    if (IsValidUtf8(bytes))
        return bytes;
    bool clean = false;
    const QString text = decodeShiftJis(bytes, &clean);
    return clean ? text.toUtf8() : bytes;
}

}  // namespace vt27
