#include "settings/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vt27 {

bool IsValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);   // the conversion runs the check
    return !decoder.hasError();
}

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

TextEncoding EncodingOf(QByteArrayView bytes)
{
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
}

static QString decodeShiftJis(QByteArrayView bytes, bool *clean)
{
    QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        *clean = false;
        return QString::fromLatin1(bytes.data(), bytes.size());
    }
    const QString text = decoder.decode(bytes);
    *clean = !decoder.hasError();
    return text;
}

bool DecodesAlike(QByteArrayView bytes)
{
    // Which single bytes the platform's Shift_JIS table reads as ASCII does:
    // all but a few control codes, which are looked for eight bytes at a time
    // beside any byte beyond ASCII.
    struct Table {
        std::array<bool, 128> alike{};
        std::vector<std::uint64_t> unlike;   // each such byte in all eight places
    };
    static const Table table = [] {
        Table t;
        QByteArray ascii(128, '\0');
        for (int b = 0; b < 128; ++b)
            ascii[b] = char(b);
        bool clean = false;
        const QString text = decodeShiftJis(ascii, &clean);
        for (int b = 0; b < 128; ++b) {
            t.alike[size_t(b)] = text.size() == 128 && text[b].unicode() == b;
            if (!t.alike[size_t(b)])
                t.unlike.push_back(0x0101010101010101u * std::uint64_t(b));
        }
        return t;
    }();
    const char *p = bytes.data();
    size_t n = size_t(bytes.size());
    if (table.unlike.size() <= 8) {
        constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
        std::uint64_t found = 0;   // a high bit marks a byte beyond ASCII or an unlike one
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, sizeof w);
            found |= w;
            for (const std::uint64_t u : table.unlike) {
                const std::uint64_t x = w ^ u;   // a zero byte where w holds u
                found |= (x - kOnes) & ~x;
            }
        }
        if (found & kHigh)
            return false;
    }
    for (; n > 0; ++p, --n) {
        const auto b = static_cast<unsigned char>(*p);
        if (b >= 128 || !table.alike[b])
            return false;
    }
    return true;
}

QString DecodeAs(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    bool clean = false;
    return decodeShiftJis(bytes, &clean);
}

QString DecodeFileText(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView(kUtf8Bom)))
        bytes = bytes.sliced(3);
    return DecodeAs(bytes, EncodingOf(bytes));
}

QByteArray EncodeAs(const QString &text, TextEncoding encoding, bool *ok)
{
    if (ok)
        *ok = true;
    const QByteArray utf8 = text.toUtf8();
    if (encoding == TextEncoding::Utf8 || IsAscii(utf8))
        return utf8;   // ASCII is the same bytes in both; a converter might turn the backslash into a yen sign
    QStringEncoder encoder("Shift_JIS", QStringEncoder::Flag::Stateless);
    QByteArray bytes;
    if (encoder.isValid())
        bytes = encoder.encode(text);
    if (!encoder.isValid() || encoder.hasError()) {
        if (ok)
            *ok = false;
        return {};
    }
    return bytes;
}

QByteArray RecodeToUtf8(const QByteArray &bytes)
{
    if (IsValidUtf8(bytes))
        return bytes;
    bool clean = false;
    const QString text = decodeShiftJis(bytes, &clean);
    return clean ? text.toUtf8() : bytes;
}

QByteArray WithBomUnlessAscii(QByteArray utf8)
{
    if (!IsAscii(utf8) && !utf8.startsWith(kUtf8Bom))
        utf8.prepend(kUtf8Bom);
    return utf8;
}

}  // namespace vt27
