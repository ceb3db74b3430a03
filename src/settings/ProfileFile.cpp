#include "settings/ProfileFile.h"

#include "common/FileReplace.h"
#include "settings/TextEncoding.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vt27 {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

// UTF-16 text (Notepad's "Unicode") after its byte-order mark, as UTF-8;
// nothing when it does not decode.
std::optional<QByteArray> Utf16AsUtf8(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
    if (decoder.hasError() || bytes.size() % 2 != 0)
        return std::nullopt;
    return text.toUtf8();
}
// The parser drops lines that are neither a section, a key nor a comment.
// Such lines are carried through it as comments behind this mark, which is
// taken off again when the file is written.
const QByteArray kKeptLineMark(";\x1F");

bool isCommentLine(const QByteArray &trimmed) { return trimmed.startsWith(';') || trimmed.startsWith('#'); }

// A line that the parser turns into a section or a key.
bool isEntryLine(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || isCommentLine(t))
        return false;
    if (t.startsWith('['))
        return t.contains(']');
    return t.contains('=') && !t.startsWith('=');
}

bool isOtherLine(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    return !t.isEmpty() && !isCommentLine(t) && !isEntryLine(t);
}

QByteArray sanitizeValue(const QString &value)
{
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    return v.toUtf8();
}

}  // namespace

struct ProfileFile::Impl {
    CSimpleIniA ini{false, /*multiKey*/ true, /*multiLine*/ false};
    // Lines after the last entry: the parser drops comments that no entry
    // follows, so they are kept here and written back at the end.
    QByteArray trailing;
    bool bom = false;
    std::optional<QStringConverter::Encoding> utf16;   // how the file was saved, when as UTF-16

    Impl() { ini.SetSpaces(false); }
};

ProfileFile::ProfileFile() : d(std::make_unique<Impl>()) {}
ProfileFile::~ProfileFile() = default;

ProfileFile::LoadResult ProfileFile::load(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return LoadResult::Missing;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !loadBytes(bytes))
        return LoadResult::Unreadable;
    return LoadResult::Loaded;
}

bool ProfileFile::loadBytes(const QByteArray &input)
{
    d = std::make_unique<Impl>();
    QByteArray bytes = input;
    if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)) {
        const auto encoding = bytes.startsWith(kUtf16LeBom) ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        const std::optional<QByteArray> text = Utf16AsUtf8(bytes, encoding);
        if (!text)
            return false;
        bytes = *text;
        d->utf16 = encoding;
    }
    // The parser would stop at a NUL and every entry after it would be lost.
    if (bytes.contains('\0'))
        return false;
    d->bom = bytes.startsWith(kBom);
    if (d->bom)
        bytes.remove(0, kBom.size());
    bytes = RecodeToUtf8(bytes);
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');

    QList<QByteArray> lines = bytes.split('\n');
    qsizetype lastEntry = -1;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (isEntryLine(lines[i])) {
            lastEntry = i;
            break;
        }
    }
    QList<QByteArray> tail = lines.mid(lastEntry + 1);
    while (!tail.isEmpty() && tail.front().trimmed().isEmpty())
        tail.removeFirst();
    while (!tail.isEmpty() && tail.back().trimmed().isEmpty())
        tail.removeLast();
    d->trailing = tail.join('\n');

    QList<QByteArray> head = lines.mid(0, lastEntry + 1);
    for (QByteArray &line : head) {
        // A comment that itself begins with the mark gets one more, or
        // writing would take its mark off and turn it into an entry.
        if (isOtherLine(line) || line.trimmed().startsWith(kKeptLineMark))
            line.prepend(kKeptLineMark);
    }
    // The leading blank line keeps the parser from taking a comment at the
    // top for the file's own comment, which it writes back spaced apart.
    const QByteArray body = "\n" + head.join(QByteArrayView("\n"));
    d->ini.LoadData(body.constData(), static_cast<size_t>(body.size()));
    return true;
}

std::optional<QString> ProfileFile::value(const QString &section, const QString &key) const
{
    const char *raw = d->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (!raw)
        return std::nullopt;
    QString v = DecodeFileText(QByteArray(raw)).trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

void ProfileFile::setValue(const QString &section, const QString &key, const QString &value)
{
    d->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), sanitizeValue(value).constData(), nullptr,
                    /*forceReplace*/ true);
}

void ProfileFile::setValueAfter(const QString &section, const QString &key, const QString &value,
                                const QString &afterKey)
{
    const QByteArray sec = section.toUtf8();
    CSimpleIniA &ini = d->ini;
    if (ini.GetValue(sec.constData(), key.toUtf8().constData(), nullptr)
        || !ini.GetValue(sec.constData(), afterKey.toUtf8().constData(), nullptr)) {
        setValue(section, key, value);
        return;
    }
    CSimpleIniA::TNamesDepend anchor;
    ini.GetAllValues(sec.constData(), afterKey.toUtf8().constData(), anchor);
    int anchorOrder = 0;
    for (const auto &e : anchor)
        anchorOrder = std::max(anchorOrder, e.nOrder);

    // Take out every entry that follows the anchor, add the new key, then put
    // them back in their order (with their comments).
    struct Moved {
        std::string key, value, comment;
        bool hasComment;
        int order;
    };
    std::vector<Moved> moved;
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(sec.constData(), keys);
    std::vector<std::string> keysToDelete;
    for (const auto &k : keys) {
        CSimpleIniA::TNamesDepend values;
        ini.GetAllValues(sec.constData(), k.pItem, values);
        bool after = false;
        for (const auto &v : values)
            after = after || v.nOrder > anchorOrder;
        if (!after)
            continue;
        for (const auto &v : values)
            moved.push_back({k.pItem, v.pItem, v.pComment ? v.pComment : "", v.pComment != nullptr, v.nOrder});
        keysToDelete.emplace_back(k.pItem);
    }
    std::sort(moved.begin(), moved.end(), [](const Moved &a, const Moved &b) { return a.order < b.order; });
    for (const std::string &k : keysToDelete)
        ini.Delete(sec.constData(), k.c_str());
    setValue(section, key, value);
    for (const Moved &m : moved)
        ini.SetValue(sec.constData(), m.key.c_str(), m.value.c_str(), m.hasComment ? m.comment.c_str() : nullptr,
                     /*forceReplace*/ false);
}

void ProfileFile::remove(const QString &section, const QString &key)
{
    d->ini.Delete(section.toUtf8().constData(), key.toUtf8().constData());
}

QByteArray ProfileFile::toBytes() const
{
    std::string out;
    d->ini.Save(out, false);
    QByteArray bytes;
    for (const QByteArray &line : QByteArray::fromStdString(out).split('\n'))
        bytes += (line.startsWith(kKeptLineMark) ? line.mid(kKeptLineMark.size()) : line) + '\n';
    bytes.chop(1);
    if (!d->trailing.isEmpty()) {
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += '\n';
        bytes += d->trailing + '\n';
    }
    bytes.replace("\r", "");
    bytes.replace("\n", "\r\n");
    // A kept stray line whose bytes look like a byte-order mark must not open
    // the file, or the next load would read it in another encoding.
    if (!d->bom && (bytes.startsWith(kBom) || bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)))
        bytes.prepend("\r\n");
    if (d->bom)
        bytes.prepend(kBom);
    if (d->utf16) {
        QStringEncoder encoder(*d->utf16);
        const QByteArray text = encoder.encode(QString::fromUtf8(bytes));
        return (*d->utf16 == QStringConverter::Utf16LE ? kUtf16LeBom : kUtf16BeBom) + text;
    }
    return bytes;
}

bool ProfileFile::save(const QString &path) const
{
    return ReplaceFile(path, toBytes(), /*durable=*/true);
}

}  // namespace vt27
