#include "data/DataIndexCache.h"

#include "data/DataFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>
#include <array>
#include <cstring>
#include <zlib.h>

namespace vt27 {

namespace {

// Raised whenever what a scan reads from a file, or how it reads it, changes:
// a cache of another version is rebuilt.
constexpr char kMagic[8] = {'V', 'T', '2', '7', 'I', 'D', 'X', '\0'};
constexpr quint32 kVersion = 2;
// File systems keep times as coarse as two seconds: a file changed within
// this long before it was read is read again at the next scan.
constexpr std::int64_t kSettleNanoseconds = 3'000'000'000;
constexpr qint64 kMaxCacheBytes = qint64(1) << 31;

constexpr quint8 kIndexed = 1, kSettled = 2;

QString DataIndexEntry::*const kTexts[] = {&DataIndexEntry::DataNumber, &DataIndexEntry::Date, &DataIndexEntry::Time,
                                           &DataIndexEntry::Name,       &DataIndexEntry::Isc,  &DataIndexEntry::Voc,
                                           &DataIndexEntry::Pm,         &DataIndexEntry::Ipm,  &DataIndexEntry::Vpm,
                                           &DataIndexEntry::Eta,        &DataIndexEntry::FF,   &DataIndexEntry::Er};

// Numbers of the header are of fixed width; lengths in the entries take one
// byte while below 128 (seven bits a byte, the high bit meaning "more").
class Writer {
public:
    // Writes on at the end of `out`, which is longer than what was written
    // until done() (or the end of the writer).
    explicit Writer(QByteArray &out, qsizetype expected = 0) : m_out(out), m_used(out.size())
    {
        m_out.resize(m_used + expected);
    }
    ~Writer() { done(); }
    void done() { m_out.truncate(m_used); }
    qsizetype used() const { return m_used; }
    template <typename T> void number(T value)
    {
        const T le = qToLittleEndian(value);
        std::memcpy(grow(sizeof le), &le, sizeof le);
    }
    void length(size_t value)
    {
        char *to = grow(10);
        size_t n = 0;
        for (; value >= 0x80; value >>= 7)
            to[n++] = char(0x80 | (value & 0x7f));
        to[n++] = char(value);
        m_used -= qsizetype(10 - n);
    }
    void raw(const void *data, size_t size) { std::memcpy(grow(qsizetype(size)), data, size); }
    void bytes(const void *data, size_t size)
    {
        length(size);
        raw(data, size);
    }
    // Latin-1 texts (all of a data file's usual ones) take a byte a character.
    void text(const QString &text)
    {
        const char16_t *from = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype n = text.size();
        char16_t all = 0;
        for (qsizetype i = 0; i < n; ++i)
            all |= from[i];
        if (all < 0x100) {
            length(size_t(n) << 1 | 1);
            char *to = grow(n);
            for (qsizetype i = 0; i < n; ++i)
                to[i] = char(from[i]);
        } else {
            length(size_t(n) << 1);
            std::memcpy(grow(n * 2), from, size_t(n) * 2);
        }
    }

private:
    char *grow(qsizetype size)
    {
        if (m_used + size > m_out.size())
            m_out.resize(std::max(m_out.size() * 2, m_used + size + 4096));
        char *at = m_out.data() + m_used;
        m_used += size;
        return at;
    }
    QByteArray &m_out;
    qsizetype m_used;
};

// Every read is checked against the end: a damaged file fails, never reads
// past its bytes.
class Reader {
public:
    Reader(const char *data, qsizetype size) : m_p(data), m_end(data + size) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_p == m_end; }
    template <typename T> T number()
    {
        T value{};
        if (!take(sizeof value))
            return value;
        std::memcpy(&value, m_p - sizeof value, sizeof value);
        return qFromLittleEndian(value);
    }
    size_t length()
    {
        size_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (!take(1))
                return 0;
            const auto b = static_cast<unsigned char>(m_p[-1]);
            value |= size_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                return value;
        }
        m_ok = false;
        return 0;
    }
    const char *bytes(size_t size) { return take(size) ? m_p - size : nullptr; }
    QString text()
    {
        const size_t head = length();
        const size_t size = head >> 1;
        if (head & 1) {
            const char *p = bytes(size);
            return p ? QString::fromLatin1(p, qsizetype(size)) : QString();
        }
        const char *p = size <= size_t(m_end - m_p) / 2 ? bytes(size * 2) : nullptr;
        if (!p) {
            m_ok = false;
            return {};
        }
        QString text(qsizetype(size), Qt::Uninitialized);
        std::memcpy(text.data(), p, size * 2);
        return text;
    }

private:
    bool take(size_t size)
    {
        if (!m_ok || size_t(m_end - m_p) < size) {
            m_ok = false;
            return false;
        }
        m_p += size;
        return true;
    }
    const char *m_p;
    const char *m_end;
    bool m_ok = true;
};

// The checksum of the bytes, or of the bytes following those of `before`.
quint32 checksum(const char *data, qsizetype size, quint32 before = 0)
{
    uLong crc = before;
    while (size > 0) {
        const uInt part = uInt(std::min<qsizetype>(size, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), part);
        data += part;
        size -= part;
    }
    return quint32(crc);
}

FileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

QByteArray header(const QString &dataFolder, quint32 count)
{
    QByteArray out(kMagic, sizeof kMagic);
    Writer w(out);
    w.number(kVersion);
    const QByteArray folder = dataFolder.toUtf8();
    w.number(quint32(folder.size()));
    w.raw(folder.constData(), size_t(folder.size()));
    w.number(count);
    w.done();
    return out;
}

// The cache file's entries, or false for a file that is missing, damaged,
// of another version or of another data folder.
bool loadCache(const QString &path, const QString &dataFolder, std::vector<DataIndexCache::File> &files)
{
    files.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCacheBytes)
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < qsizetype(sizeof kMagic) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return false;
    Reader r(bytes.constData() + sizeof kMagic, bytes.size() - qsizetype(sizeof kMagic));
    if (r.number<quint32>() != kVersion)
        return false;
    const quint32 folderSize = r.number<quint32>();
    const char *folder = r.bytes(folderSize);
    const quint32 count = r.number<quint32>();
    const quint32 expected = r.number<quint32>();
    if (!r.ok() || QString::fromUtf8(folder, qsizetype(folderSize)) != dataFolder)
        return false;
    const char *payload = r.bytes(0);
    const qsizetype payloadSize = bytes.constData() + bytes.size() - payload;
    if (checksum(payload, payloadSize) != expected || count > quint32(payloadSize / 16))
        return false;
    files.resize(count);
    for (DataIndexCache::File &f : files) {
        const size_t nameSize = r.length();
        const char *name = r.bytes(nameSize);
        if (!name || nameSize % sizeof(NativeString::value_type) != 0)
            break;
        f.name.assign(reinterpret_cast<const NativeString::value_type *>(name),
                      nameSize / sizeof(NativeString::value_type));
        f.stamp.size = r.number<std::int64_t>();
        f.stamp.modified = r.number<std::int64_t>();
        const quint8 flags = r.number<quint8>();
        f.indexed = flags & kIndexed;
        f.settled = flags & kSettled;
        if (f.indexed) {
            f.entry.FileName = FromNative(f.name);
            for (QString DataIndexEntry::*text : kTexts)
                f.entry.*text = r.text();
        }
    }
    // The entries must run in index order without repeats: the scan walks
    // them beside the folder listing.
    bool ordered = true;
    for (size_t k = 1; k < files.size() && ordered; ++k)
        ordered = IndexOrderLess(files[k - 1].name, files[k].name);
    if (!r.ok() || !r.atEnd() || !ordered) {
        files.clear();
        return false;
    }
    return true;
}

std::int64_t nowNanoseconds()
{
    return QDateTime::currentMSecsSinceEpoch() * 1'000'000;
}

}  // namespace

DataIndexCache::DataIndexCache(QString cacheFolder) : m_cacheFolder(std::move(cacheFolder)) {}

QString DataIndexCache::DefaultFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("vt27"));
}

QString DataIndexCache::FileFor(const QString &dataFolder) const
{
    if (m_cacheFolder.isEmpty() || dataFolder.isEmpty())
        return {};
    const QByteArray key = QFileInfo(dataFolder).absoluteFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20);
    return QDir(m_cacheFolder).filePath(QStringLiteral("index-%1.cache").arg(QString::fromLatin1(hash)));
}

void DataIndexCache::Scan(const QString &dataFolder, DataIndex &index)
{
    m_counts = {};
    const QString folder = dataFolder.isEmpty() ? QString() : QFileInfo(dataFolder).absoluteFilePath();
    if (!m_ready || folder != m_dataFolder) {
        m_dataFolder = folder;
        m_path = FileFor(folder);
        m_files.clear();
        m_byName.clear();
        m_diskStamp = stampOf(m_path);
        m_counts.loaded = !m_path.isEmpty() && loadCache(m_path, m_dataFolder, m_files);
        m_ready = true;
    }
    if (folder.isEmpty()) {
        index.Entries.clear();
        return;
    }

    const std::int64_t settledBefore = nowNanoseconds() - kSettleNanoseconds;
    const NativeString path = NativeFolder(dataFolder);
    // A known folder is listed with its stamps (most of its files are
    // known); the files of a new one take theirs when they are read.
    const bool stampsListed = kListingHasStamps || !m_files.empty();
    std::vector<ListedFile> listed = ListDataFiles(path, stampsListed);

    // Known files take their place from the cache, which is in index order;
    // only new names are sorted, then merged in.
    if (m_byName.size() != m_files.size()) {
        m_byName.clear();
        m_byName.reserve(m_files.size());
        for (size_t k = 0; k < m_files.size(); ++k)
            m_byName.emplace(std::basic_string_view<NativeString::value_type>(m_files[k].name), k);
    }
    std::vector<ListedFile *> atCached(m_files.size(), nullptr);
    std::vector<ListedFile> fresh;
    for (ListedFile &l : listed) {
        const auto it = m_byName.find(std::basic_string_view<NativeString::value_type>(l.name));
        if (it == m_byName.end()) {
            fresh.push_back(std::move(l));
            continue;
        }
        atCached[it->second] = &l;
    }
    m_counts.listed = int(listed.size());
    SortIndexOrder(fresh);
    bool changed = !fresh.empty();

    // Nothing new, gone or changed: the index stands (the usual tab switch).
    bool same = !changed;
    for (size_t k = 0; k < m_files.size() && same; ++k)
        same = atCached[k] && atCached[k]->stamp == m_files[k].stamp && m_files[k].settled;
    if (same) {
        if (&index != m_filled || index.Entries.data() != m_filledData || index.Entries.size() != m_filledSize)
            fillIndex(index);
        return;
    }

    std::vector<File> next;
    next.reserve(listed.size());
    DataLineReader reader;
    DataFolderHandle handle(path);
    auto readFile = [&](ListedFile &l, const File *known) {
        File &file = next.emplace_back();
        file.stamp = l.stamp;
        const EntryRead read =
            ReadIndexEntry(reader, handle, l.name, file.entry, stampsListed ? nullptr : &file.stamp);
        ++m_counts.read;
        file.indexed = read == EntryRead::Indexed;
        if (file.indexed)
            file.entry.FileName = FromNative(l.name);
        else
            file.entry = {};
        file.name = std::move(l.name);
        // An unreadable file is tried again at every scan.
        file.settled = read != EntryRead::Unreadable && file.stamp.size >= 0 && file.stamp.modified < settledBefore;
        changed = changed || !known || known->stamp != file.stamp || known->settled != file.settled ||
                  known->indexed != file.indexed;
    };
    size_t f = 0;
    for (size_t k = 0; k < m_files.size(); ++k) {
        ListedFile *l = atCached[k];
        if (!l) {
            changed = true;   // a deleted file
            continue;
        }
        for (; f < fresh.size() && IndexOrderLess(fresh[f].name, l->name); ++f)
            readFile(fresh[f], nullptr);
        File &known = m_files[k];
        if (known.stamp == l->stamp && known.settled)
            next.push_back(std::move(known));
        else
            readFile(*l, &known);
    }
    for (; f < fresh.size(); ++f)
        readFile(fresh[f], nullptr);
    m_byName.clear();   // its views pointed into the names just moved
    m_files = std::move(next);

    fillIndex(index);
    if (changed && !m_path.isEmpty())
        m_counts.saved = save();
}

void DataIndexCache::fillIndex(DataIndex &index)
{
    size_t count = 0;
    for (const File &f : m_files)
        count += f.indexed ? 1 : 0;
    // Copies share the texts: only references are counted.
    index.Entries.clear();
    index.Entries.reserve(count);
    for (const File &f : m_files)
        if (f.indexed)
            index.Entries.push_back(f.entry);
    m_filled = &index;
    m_filledData = index.Entries.data();
    m_filledSize = index.Entries.size();
}

// Written whole through a temporary file and a rename, under a lock shared
// with every other program that keeps this folder's cache; what another
// program wrote meanwhile about files this scan did not list is kept.
bool DataIndexCache::save()
{
    if (!QDir().mkpath(m_cacheFolder))
        return false;
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(2000))
        return false;   // the next scan writes it

    std::vector<File> theirs;
    if (stampOf(m_path) != m_diskStamp)
        loadCache(m_path, m_dataFolder, theirs);
    std::vector<const File *> all;
    all.reserve(m_files.size() + theirs.size());
    size_t t = 0;
    for (const File &mine : m_files) {
        for (; t < theirs.size() && IndexOrderLess(theirs[t].name, mine.name); ++t)
            all.push_back(&theirs[t]);
        if (t < theirs.size() && theirs[t].name == mine.name)
            ++t;
        all.push_back(&mine);
    }
    for (; t < theirs.size(); ++t)
        all.push_back(&theirs[t]);

    // Written a part of about a megabyte at a time, the checksum running
    // along and filled in at the end.
    QSaveFile out(m_path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    constexpr qsizetype kPart = qsizetype(1) << 20;
    QByteArray part = header(m_dataFolder, quint32(all.size()));
    const qint64 checksumAt = part.size();
    Writer(part).number(quint32(0));
    qsizetype payloadFrom = part.size();
    quint32 sum = 0;
    bool written = true;
    size_t k = 0;
    do {
        {
            Writer w(part, kPart + 65536);
            for (; k < all.size() && w.used() < kPart; ++k) {
                const File &f = *all[k];
                w.bytes(f.name.data(), f.name.size() * sizeof(NativeString::value_type));
                w.number(f.stamp.size);
                w.number(f.stamp.modified);
                w.number(quint8((f.indexed ? kIndexed : 0) | (f.settled ? kSettled : 0)));
                if (f.indexed)
                    for (QString DataIndexEntry::*text : kTexts)
                        w.text(f.entry.*text);
            }
        }
        sum = checksum(part.constData() + payloadFrom, part.size() - payloadFrom, sum);
        written = written && out.write(part) == part.size();
        part.truncate(0);
        payloadFrom = 0;
    } while (k < all.size());
    const quint32 le = qToLittleEndian(sum);
    if (!written || !out.seek(checksumAt) || out.write(reinterpret_cast<const char *>(&le), sizeof le) != sizeof le ||
        !out.commit())
        return false;
    m_diskStamp = stampOf(m_path);
    return true;
}

}  // namespace vt27
