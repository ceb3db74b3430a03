#pragma once
// The spreadsheet side of a report run, behind a small interface so that the
// office automation can live in a plugin loaded at run time: a program linked
// to the office libraries would not even start where the office is missing.
//
// Header-only and free of office types: the plugin implements it, the core
// only calls it.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace vt27 {

// One value for the cell that a cell of the "define" sheet points at.
struct ReportCellValue {
    enum class Kind { Date, Time, Text, Number };
    QString defineCell;   // "C3", "D14", ...
    Kind kind = Kind::Number;
    double number = 0.0;  // Number; a serial day for Date, a day fraction for Time
    QString text;         // Text
};

struct ReportRequest {
    QString outputPath;              // the workbook to write (.xls), replaced when present
    QString sheetName;               // the copied page's new name
    std::vector<ReportCellValue> cells;
    QString pictureDefineCell = QStringLiteral("C15");
    QString picturePath;             // the graph bitmap; empty for none
    // Number formats given to date and time cells whose template format is
    // not already a date or time format (office format codes).
    QString dateFormatCode = QStringLiteral("YYYY/MM/DD");
    QString timeFormatCode = QStringLiteral("HH:MM:SS");
};

enum class ReportOutcome {
    Saved,        // written under outputPath
    SaveFailed,   // this record failed; the run can go on
    OfficeLost,   // the office died and could not be brought back
    Cancelled,    // the user cancelled while the office worked; nothing written
};

struct ReportBackendOptions {
    QString officeProgram;           // empty: the installed soffice
    // Limits for the office, generous for a slow machine; past one the
    // office is ended (a stopped or hung office never wakes up by itself).
    int startTimeoutMs = 45000;      // office start and connection
    int stopTimeoutMs = 15000;       // orderly shutdown before a kill
    int callTimeoutMs = 30000;       // the template's opening and each report
    // Polled about every 50 ms on the calling thread while the office works
    // (a window handles its events there); true cancels the run.
    std::function<bool()> isCancelled;
    // Called on the office's thread each time a fresh office has opened the
    // template, with its process id (diagnostics; tests stop it there).
    std::function<void(qint64 pid)> officeReady;
};

class ReportBackend {
public:
    virtual ~ReportBackend() = default;
    // Starts the office and opens the template; false when there is no
    // office, it does not start, or the template or one of its sheets
    // "format" and "define" cannot be read.
    virtual bool Open(const QString &templatePath, const ReportBackendOptions &options) = 0;
    // One workbook. A dead office is restarted and the record redone; one
    // that passes the call limit is ended, restarted and the record tried
    // once more before it counts as SaveFailed.
    virtual ReportOutcome Create(const ReportRequest &request) = 0;
    // Opens a workbook and stores it again as .xls, nothing else: the
    // office's own cost of a report file, the benchmark's baseline.
    virtual bool Resave(const QString &sourcePath, const QString &targetPath) = 0;
    // Closes the template and stops the office; safe to call more than once.
    virtual void Close() = 0;
    // A diagnostic for the last failure (not shown to users).
    virtual QString LastError() const = 0;
    // The running office's process id, 0 when none (tests kill it).
    virtual qint64 OfficeProcessId() const = 0;
    // How many times the office was restarted during this run.
    virtual int Restarts() const = 0;
};

// The plugin's one exported entry point. It returns null for another
// version of this interface: a stale plugin beside a newer program must not
// be called through a different table of functions.
inline constexpr int kReportBackendInterfaceVersion = 3;
using CreateReportBackendFn = ReportBackend *(*)(int interfaceVersion);
inline constexpr const char *kCreateReportBackendSymbol = "vt27_create_report_backend";

}  // namespace vt27
