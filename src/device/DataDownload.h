#pragma once
// Records from the instrument: the block receiver behind "D,0" / "D," n, the
// "Load data" run over the numbers 1..300 (frmLoad's routine, GUI-free), and
// the tester records of the hidden tester tab.

#include "device/OperationContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vt27 {

// OperationState::DownloadError values.
constexpr int kDownloadOk = 0;
constexpr int kDownloadRefused = -1;       // first line begins "NG,"
constexpr int kDownloadSilent = 1;         // nothing for 5 s, closing, block too long, port failure
constexpr int kDownloadNgInBlock = 2;      // a line beginning "NG," inside the block
constexpr int kDownloadShort = 3;          // "End" seen with fewer than 442 elements
constexpr int kDownloadBadName = 4;        // no 17-digit file name
constexpr int kDownloadWriteFailed = 5;    // the data file could not be written
constexpr int kDownloadUnreadable = 6;     // complete, but garbled: it does not load as a record

constexpr int kBlockIdleSeconds = 5;
// A block that grows beyond this without its end line is given up (error 1).
constexpr qsizetype kMaxBlockBytes = 1024 * 1024;
constexpr int kStoredRecordCount = 300;
constexpr int kLoadTriesPerRecord = 3;

// Receives one block right after SendCommand("D,0" / "D," n), stores it with
// WriteDataFile and sets DownloadError / LastDataFilePath. True for error 0.
// Never throws: a port failure is error 1.
bool ReceiveDataBlock(OperationContext &ctx);

// A number the loader gave up on (not stored and not refused as absent).
struct RecordFailure {
    int Number = 0;
    int Error = kDownloadOk;   // DownloadError of its last try
};

// frmLoad's routine: one transfer per Tick, numbers 1..300, at most three
// tries per number for errors 1..6, Cancel acted on before the next transfer.
class RecordLoader {
public:
    explicit RecordLoader(OperationContext &ctx, int lastNumber = kStoredRecordCount);

    // One timer tick. False (and nothing sent) once the run is over: all
    // numbers done or cancelled; the dialog then closes.
    bool Tick();
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }
    // Label2: the number being transferred, "007/300".
    QString ProgressText() const;
    int RecordNumber() const { return m_number; }
    int Retries() const { return m_retries; }
    // Records stored (error 0) so far.
    int StoredCount() const { return m_stored; }
    QStringList StoredFiles() const { return m_files; }
    // Numbers the instrument did not refuse but that were not stored: given
    // up after their last try, or still failing when the run was cancelled.
    QList<int> NotStoredNumbers() const;
    // The numbers given up so far, in order, with why.
    QList<RecordFailure> Failures() const { return m_failures; }
    // The number whose transfer found the port failed; 0 while the line holds.
    int LineLostAt() const { return m_lineLostAt; }

private:
    OperationContext &m_ctx;
    int m_last;
    int m_number = 1;
    int m_retries = 0;
    bool m_cancelled = false;
    bool m_inTick = false;
    int m_stored = 0;
    QStringList m_files;
    QList<RecordFailure> m_failures;
    int m_lineLostAt = 0;
};

// Runs a loader to its end without a window (vt27-tool, tests); `progress`
// is called before each transfer.
void RunRecordLoader(RecordLoader &loader, const std::function<void(const RecordLoader &)> &progress = {});

// The message naming the records a "Load data" run did not store.
QString NotStoredMessage(const QList<int> &numbers);

// The "Load data" button (Command2): Connect, frmLoad, the erase question,
// on Yes the erase of the measured data (StartUploadOrErase mode 2). The
// question comes only when every record requested was stored; otherwise the
// records not stored are named and the instrument's memory is left alone, as
// it holds their only copy.
void LoadDataButton(OperationContext &ctx);

// The tester records: Connect, then "#," i for i = 1..20. False when Connect
// failed or a reply's irradiance field is not a number (the records read so
// far stay, the rest are empty).
bool DownloadTesterRecords(OperationContext &ctx);
// Record i from the fields of its reply; empty when field 2 is empty;
// nullopt when an irradiance field (10..20) is not a number.
std::optional<TesterRecord> TesterRecordFromReply(const ReplyFieldArray &fields);
// The tester tab's "Data Download" button (btnTESTER).
void TesterDownloadButton(OperationContext &ctx);

}  // namespace vt27
