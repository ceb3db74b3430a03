#pragma once
// The pieces of the folder scan shared by the plain scan and the index cache:
// the listing of the data files in index order and the reading of one entry.

#include "data/DataIndex.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vt27 {

class DataLineReader;

using NativeString = std::filesystem::path::string_type;

// Size and modification time (nanoseconds since the epoch) of a file.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modified = 0;
    bool operator==(const FileStamp &) const = default;
};

struct ListedFile {
    NativeString name;   // without folder
    FileStamp stamp;     // filled only when asked for
};

// Whether the folder listing gives the stamps for nothing (else each costs a
// status call, and a file about to be read can take its stamp when opened).
#ifdef _WIN32
inline constexpr bool kListingHasStamps = true;
#else
inline constexpr bool kListingHasStamps = false;
#endif

// The folder as the operating system spells it, ending in a separator.
NativeString NativeFolder(const QString &folder);
QString FromNative(const NativeString &name);

// The folder's data files (extension VDF in any letter case, regular files,
// hidden ones left out) in the order the system lists them.
std::vector<ListedFile> ListDataFiles(const NativeString &folder, bool withStamps);
// Index order: by name without regard to case.
bool IndexOrderLess(const NativeString &a, const NativeString &b);
void SortIndexOrder(std::vector<ListedFile> &files);

// The data folder held open while its files are read, so that each file is
// opened without walking the folder's path again.
class DataFolderHandle {
public:
    explicit DataFolderHandle(NativeString folder);   // as NativeFolder gives it
    ~DataFolderHandle();
    DataFolderHandle(const DataFolderHandle &) = delete;
    DataFolderHandle &operator=(const DataFolderHandle &) = delete;
    // Opens the file and reads its head; `stamp`, when given, receives the
    // size and time of the file opened (size -1 when it is no regular file).
    bool openHead(DataLineReader &reader, const NativeString &name, int maxLines, FileStamp *stamp = nullptr);

private:
    // The size and time of a file of the folder by its name; size -1 when it
    // is missing or no regular file.
    FileStamp stampOf(const NativeString &name) const;

    NativeString m_path;
    int m_fd = -1;
};

enum class EntryRead {
    Indexed,       // a data file: the entry is filled
    NotDataFile,   // line 1 lacks the header text: no entry
    Unreadable,    // the file could not be opened or read (perhaps for now)
};
// Reads the first 21 lines of a data file into the entry (FileName untouched)
// and, when asked, the stamp of the file as it was opened.
EntryRead ReadIndexEntry(DataLineReader &reader, DataFolderHandle &folder, const NativeString &name,
                         DataIndexEntry &entry, FileStamp *stamp = nullptr);

}  // namespace vt27
