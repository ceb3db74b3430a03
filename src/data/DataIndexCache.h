#pragma once
// What the folder scan read from each data file (the texts of its first 21
// lines), kept between scans and, in a cache file, between runs. An entry is
// used only while the file's name, size and modification time are those it
// was read with; everything else is read from the files again.

#include "data/DataFolderScan.h"
#include "data/DataIndex.h"

#include <QString>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vt27 {

class DataIndexCache {
public:
    // Keeps one cache file per data folder in `cacheFolder`; an empty folder
    // keeps the cache in memory only.
    explicit DataIndexCache(QString cacheFolder = DefaultFolder());
    // Its name table points into its own entries: moved, never copied.
    DataIndexCache(const DataIndexCache &) = delete;
    DataIndexCache &operator=(const DataIndexCache &) = delete;
    DataIndexCache(DataIndexCache &&) = default;
    DataIndexCache &operator=(DataIndexCache &&) = default;
    // The program's folder in the user's cache folder.
    static QString DefaultFolder();
    // The cache file of a data folder.
    QString FileFor(const QString &dataFolder) const;

    // Rebuilds the index of the folder as ScanDataFolder does.
    void Scan(const QString &dataFolder, DataIndex &index);

    // What the last scan did (for tests and benchmarks).
    struct Counts {
        int listed = 0;       // data files listed
        int read = 0;         // files opened
        bool loaded = false;  // the cache file was read and trusted
        bool saved = false;   // the cache file was written
    };
    const Counts &LastScan() const { return m_counts; }

    struct File {
        NativeString name;
        FileStamp stamp;
        bool indexed = false;
        // Its time lies clearly before it was read: a later change of the
        // file cannot keep both the size and the time.
        bool settled = false;
        DataIndexEntry entry;   // when indexed
    };

private:
    bool save();
    void fillIndex(DataIndex &index);

    QString m_cacheFolder;
    QString m_dataFolder;   // absolute; the folder m_files describe
    QString m_path;         // its cache file; empty when kept in memory
    bool m_ready = false;
    std::vector<File> m_files;   // in index order
    // Position of each name in m_files; the views point into m_files' names.
    std::unordered_map<std::basic_string_view<NativeString::value_type>, size_t> m_byName;
    FileStamp m_diskStamp;       // the cache file as this cache last read or wrote it
    // The index this cache filled last, as it stood then: left alone while
    // nothing changes.
    const DataIndex *m_filled = nullptr;
    const DataIndexEntry *m_filledData = nullptr;
    size_t m_filledSize = 0;
    Counts m_counts;
};

}  // namespace vt27
