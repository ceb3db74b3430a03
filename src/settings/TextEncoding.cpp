#include "settings/TextEncoding.h"

#include <QStringDecoder>

namespace vt27 {

bool IsValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);   // the conversion runs the check
    return !decoder.hasError();
}

static QString decodeShiftJis(const QByteArray &bytes, bool *clean)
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

QString DecodeFileText(const QByteArray &bytes)
{
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    bool clean = false;
    return decodeShiftJis(bytes, &clean);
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
