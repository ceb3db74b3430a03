#pragma once
// The measurement data file: one text file per record, the instrument's
// download reply kept line by line behind a header line, with the site name
// and the device type appended. WriteDataFile stores a reply, LoadDataFile
// reads a file back into a MeasurementRecord.

#include "data/MeasurementRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <filesystem>
#include <functional>
#include <memory>

namespace vt27 {

// Line 1 of every data file, compared whole when loading.
inline constexpr char kDataFileHeader[] = "VT-27 Data File";
// Extension of data files (matched without regard to case when scanning).
inline constexpr char kDataFileExtension[] = "VDF";
// Written instead of a data file when "Save Data" is cleared.
inline constexpr char kTemporaryDataFileName[] = "VT27_Temporary_File.temp";
// Lines of a complete download reply (data number line to "End").
constexpr int kReplyLineCount = 441;
// Elements of a complete reply split at CR LF (the trailing empty one counts).
constexpr int kCompleteReplyElements = 442;
// Lines of a complete data file: the header line, the reply and the "Locate,"
// and "Type," lines. A file's encoding is decided from these lines.
constexpr int kDataFileLineCount = 1 + kReplyLineCount + 2;

// The name a reply is stored under, without extension: "yyyymmddhhnnss" from
// the date and time lines and the data number with at least three digits.
// The result is returned as built, whatever its length, so the download can
// log it; only IsValidDataFileBaseName decides whether it may be used.
QString BuildDataFileBaseName(const QStringList &reply);
// True for exactly 17 characters, all ASCII digits: such a name can never
// point outside the data folder.
bool IsValidDataFileBaseName(const QString &baseName);

// What WriteDataFile needs from the settings and the PV parameters.
struct DataWriteContext {
    QString DataFolder;        // Settings::DataFolder
    QString ConvertedFolder;   // Settings::ConvertedFolder (automatic CSV)
    QString ProgramFolder;     // fallback folder of the automatic CSV
    QString FilePrefix;        // Settings::FilePrefix
    QString Location;          // PvParameters::Location, appended as "Locate,"
    QString DeviceType;        // PvParameters::DeviceType, appended as "Type,"
    // Folder of the temporary data file; empty means the current directory.
    QString TemporaryFolder;
};

enum class DataWriteStatus {
    Written,            // a complete record was written, and it loads
    ShortWritten,       // a short reply was written (no file of that name existed)
    ShortKept,          // a short reply was not written: an earlier file of that name is kept
    UnreadableWritten,  // a complete reply that does not load (garbled) was written (no earlier file)
    UnreadableKept,     // such a reply was not written: an earlier file of that name is kept
    BadName,            // the name is not 17 digits; nothing written, Path empty
    Failed,             // the file could not be written
};

struct DataWriteResult {
    DataWriteStatus Status = DataWriteStatus::Failed;
    QString BaseName;      // the name as built (also when refused)
    QString Path;          // the path chosen: keep it as LastDataFilePath (empty for BadName)
    bool Written = false;  // a file was written under Path
    bool Complete = false; // the reply had at least 442 elements
    QString CsvPath;       // the automatic CSV written, empty when none
};

// Stores one download reply (split at CR LF, element 0 the reply's first
// line; each character one byte as the link read it). The bytes go into the
// file as they arrived; they are decoded only when read (DataLineReader). With saveToDataFile
// the file goes to the data folder under its 17-digit name, else to the
// temporary data file. The file is written to a temporary file in the same
// folder, flushed to the disk and renamed into place. A short reply (fewer
// than 442 elements) is written without the "Locate," and "Type," lines; it
// and a complete reply that does not load as a record are never written over
// an existing data file of that name. With saveToDataFile and
// autoCsv a complete record is loaded back into `record` and, when that load
// succeeds, its CSV written as FilePrefix + name + ".csv" in the converted
// folder (the program folder when that does not exist).
DataWriteResult WriteDataFile(const QStringList &reply, bool saveToDataFile, bool autoCsv,
                              const DataWriteContext &context, MeasurementRecord &record);

// Reads the lines of a text file: CR LF, LF or CR ends a line. The file is
// read as UTF-8 when its first kDataFileLineCount lines are valid UTF-8, else
// as Shift_JIS, however many lines are wanted: the folder scan and a load read
// every text of a data file alike.
class DataLineReader {
public:
    DataLineReader();
    ~DataLineReader();
    DataLineReader(const DataLineReader &) = delete;
    DataLineReader &operator=(const DataLineReader &) = delete;

    // Opens and reads the whole file. False when it cannot be opened or read.
    bool open(const QString &path);
    // Reads at most maxLines lines (for the folder scan, which needs only the
    // head of each file).
    bool openHead(const QString &path, int maxLines);
    // The same with the operating system's own form of the path.
    bool openHead(const std::filesystem::path::value_type *nativePath, int maxLines);
#ifndef _WIN32
    // The same for a file of an open folder (no walk along the path).
    bool openHeadAt(int folderFd, const char *name, int maxLines);
    // The same from a file already open (left open).
    bool readHeadFrom(int fd, int maxLines);
#endif
    // Uses bytes already in memory.
    void setBytes(const QByteArray &bytes);

    // The next line without its line end; false at the end of the text.
    bool readLine(QString &line);
    // The same as a view into the reader's text, valid until the next open.
    bool readLine(QStringView &line);
    bool atEnd() const;

private:
    bool readHead(const std::function<qsizetype(char *, qsizetype)> &readSome, int maxLines);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The third field (index 2) of a line split at commas; empty text when the
// line has fewer than three fields.
QString HeaderValueOf(QStringView line);
// Reads the next line and returns its third field; empty text when there is
// no line or it has fewer than three fields. Never fails.
QString ReadHeaderValue(DataLineReader &reader);
// The same as a view into the reader's text, valid until its next open.
QStringView ReadHeaderValueView(DataLineReader &reader);
// Reads a line without copying it; false when there is no line.
bool SkipLine(DataLineReader &reader);

// "Standard Cell" when the bit of value 4 is set in the sensor flags, else
// "Pyranometer".
QString SensorTypeFromFlags(int flags);

// The fill factor at standard test conditions when the stored one is 0:
// Pm / (Isc x Voc) rounded to six decimals; 0 when Isc x Voc is 0.
double RecomputedFillFactor(double isc, double voc, double pm);

// Reads a data file into `record`, then scales the raw curve and converts it
// to standard test conditions. False when the file cannot be opened, its
// first line is not exactly the header, a date or time is unreadable, a curve
// line is short or the trailing lines are missing. A load that fails after
// the header leaves the fields read so far changed; FileName is not touched.
bool LoadDataFile(const QString &path, MeasurementRecord &record);
// The same from the bytes of a whole data file in memory.
bool LoadDataBytes(const QByteArray &bytes, MeasurementRecord &record);

}  // namespace vt27
