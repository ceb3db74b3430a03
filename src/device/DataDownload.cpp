/*
 * Moves data from the instrument into files and memory. ReceiveDataBlock reads a record block
 * after a D command, using BlockScanner to spot a refused first line, the end line and any refused
 * line as text arrives. It then writes the block with WriteDataFile and sets DownloadError.
 * RecordLoader calls it once per Tick for numbers 1 up to its last, retries a failing number and
 * lists those it gives up. RunRecordLoader or the load dialog drives it, and LoadDataButton offers
 * the erase only when nothing was left unstored. The tester functions fill TesterRecords from
 * kTesterRecordCount short replies.
 */
#include "device/DataDownload.h"

#include "common/Conventions.h"
#include "data/Convert.h"
#include "data/DataFile.h"
#include "device/ReplyText.h"
#include "device/UploadErase.h"
#include "common/ProgramFolder.h"
#include "common/UiText.h"

namespace vt27 {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Text id of the heading above the list of records not stored.
constexpr int kRecordsNotStoredText = 6002;
const QString kNg = QStringLiteral("NG,");

void LogBlock(CommLog &log, const QString &block)
{
    // Blocks are framed by line ends so they stand apart from the C and R entries around them.
    log.WriteLog(kCrLf + block + kCrLf);
}

void LogLoadError(CommLog &log, int error, const QString &detail = {})
{
    QString text = QStringLiteral("E Load Err=") + QString::number(error);
    // A null detail adds nothing, but an empty one still adds the colon; an empty base name logs
    // "E Load Err=4:".
    if (!detail.isNull())
        text += u':' + detail;
    log.WriteLog(text + kCrLf);
}

bool Fail(OperationContext &ctx, int error)
{
    // Lets each failure path record its code and return false in one statement.
    ctx.state.DownloadError = error;
    return false;
}

DataWriteContext WriteContextOf(const OperationContext &ctx)
{
    // Gathers what WriteDataFile needs from the settings, the parameters and the context; the
    // program folder is looked up on every call.
    DataWriteContext context;
    context.DataFolder = ctx.settings.DataFolder;
    context.ConvertedFolder = ctx.settings.ConvertedFolder;
    context.ProgramFolder = ProgramFolder();
    context.FilePrefix = ctx.settings.FilePrefix;
    context.Location = ctx.parameters.Location;
    context.DeviceType = ctx.parameters.DeviceType;
    context.TemporaryFolder = ctx.temporaryFolder;
    return context;
}

// The collected text of a block, checked as it grows. Each pass only looks at
// what is new (and at the line that was still open), so a long block costs
// linear time however it is chopped into reads.
class BlockScanner {
public:
    void append(const QString &text) { m_text += text; }
    const QString &text() const { return m_text; }

    // True when at least one CR LF has arrived.
    bool hasCompleteLine() const { return m_text.contains(kCrLf); }

    // The first line (before the first LF) begins "NG,".
    bool firstLineRefused() const { return m_text.startsWith(kNg); }

    // The last complete line (before the last CR LF) contains "End".
    bool lastCompleteLineHasEnd() const
    {
        // Example: for "A\r\nB End\r\nC" the last CR LF is at 8 and the one before it at 1, so "B
        // End" (from 3, length 5) is searched and true is returned.
        const qsizetype last = m_text.lastIndexOf(kCrLf);
        if (last < 0)
            return false;
        // Searching from last - 1 keeps the search from finding the same CR LF again; a CR LF at
        // index 0 has nothing before it.
        const qsizetype before = last == 0 ? -1 : m_text.lastIndexOf(kCrLf, last - 1);
        const qsizetype from = before < 0 ? 0 : before + 2;
        return QStringView(m_text).mid(from, last - from).contains(QStringLiteral("End"));
    }

    // Some line (split at LF) begins "NG,".
    bool anyLineRefused()
    {
        // Each call resumes at the start of the line that was still open. That line's start is
        // tested again once more text has arrived, and lines already closed are never scanned
        // twice.
        qsizetype lineStart = m_scanFrom;
        for (;;) {
            if (QStringView(m_text).mid(lineStart).startsWith(kNg))
                return true;
            const qsizetype lf = m_text.indexOf(u'\n', lineStart);
            if (lf < 0)
                break;
            lineStart = lf + 1;
        }
        m_scanFrom = lineStart;   // the open line is looked at again next time
        return false;
    }

private:
    QString m_text;
    // Start of the first line that anyLineRefused has not yet seen closed.
    qsizetype m_scanFrom = 0;
};

}  // namespace

bool ReceiveDataBlock(OperationContext &ctx)
{
    DeviceLink &link = ctx.link;
    CommLog &log = link.Log();
    // Cleared first, so a success leaves error 0 even after a failed earlier try of the same
    // number.
    ctx.state.DownloadError = kDownloadOk;
    BlockScanner block;
    bool firstLineSeen = false;
    // Idle time is measured from the last read that brought data, starting from the call itself.
    qint64 lastArrival = link.Now();

    for (;;) {
        // Events are processed before every read, so the window stays live while a block is
        // awaited.
        link.Pump().pump();
        QString text;
        int received = 0;
        try {
            // A port error becomes error 1 here, so no PortError leaves the receiver.
            received = link.ReadInput(text);
        } catch (const PortError &) {
            LogLoadError(log, kDownloadSilent);
            return Fail(ctx, kDownloadSilent);
        }
        if (received > 0) {
            block.append(text);
            if (block.hasCompleteLine()) {
                // The refusal test runs once, when the first complete line is present; a first
                // line "NG,1" gives error -1, and the text is logged as a reply.
                if (!firstLineSeen) {
                    firstLineSeen = true;
                    if (block.firstLineRefused()) {
                        log.WriteLog(QStringLiteral("R ") + block.text());
                        return Fail(ctx, kDownloadRefused);
                    }
                }
                // End on the newest complete line finishes the reading, and the whole text is then
                // checked for refused lines.
                if (block.lastCompleteLineHasEnd()) {
                    // The refusal check also covers the last read, so an "NG,"
                    // line never gets into a data file whatever the chunking.
                    if (block.anyLineRefused()) {
                        LogBlock(log, block.text());
                        LogLoadError(log, kDownloadNgInBlock);
                        return Fail(ctx, kDownloadNgInBlock);
                    }
                    break;
                }
            }
            // Only a read that brought data resets the idle timer.
            lastArrival = link.Now();
            // Checked after each read, so the text can pass the limit by at most one read before
            // it is given up.
            if (block.text().size() > kMaxBlockBytes) {
                // A line that keeps talking without an end line is not a record.
                LogLoadError(log, kDownloadSilent);
                return Fail(ctx, kDownloadSilent);
            }
        }
        // Checked on every pass: five seconds without data since the last arrival, or an
        // application closing, ends the block as error 1.
        if (link.ElapsedSeconds(lastArrival, kBlockIdleSeconds) || link.AppClosing()) {
            LogLoadError(log, kDownloadSilent);
            return Fail(ctx, kDownloadSilent);
        }
        // Lines completed so far are checked on every pass, so a refusal inside the block stops
        // the transfer before the end line arrives.
        if (block.anyLineRefused()) {
            LogBlock(log, block.text());
            LogLoadError(log, kDownloadNgInBlock);
            return Fail(ctx, kDownloadNgInBlock);
        }
    }

    // Splitting at CR LF leaves one element after the last line end; a block of 400 CR
    // LF-terminated lines gives 401 elements.
    const QStringList elements = block.text().split(kCrLf);
    const QString baseName = BuildDataFileBaseName(elements);
    if (!IsValidDataFileBaseName(baseName)) {
        LogBlock(log, block.text());
        // The rejected name is logged as the detail so the log shows what was built.
        LogLoadError(log, kDownloadBadName, baseName);
        return Fail(ctx, kDownloadBadName);
    }

    const bool autoCsv = ctx.settings.AutoCsv != 0;
    const DataWriteResult written =
        WriteDataFile(elements, ctx.state.SaveToDataFile, autoCsv, WriteContextOf(ctx), ctx.record);
    // The path is stored even when writing fails, so the log entry below and callers see the file
    // that was attempted.
    ctx.state.LastDataFilePath = written.Path;
    // Write failure is checked before length, so a short block that also cannot be written reports
    // error 5, not 3.
    if (written.Status == DataWriteStatus::Failed) {
        // Not stored (disk full, folder gone): never report it as downloaded.
        LogBlock(log, block.text());
        LogLoadError(log, kDownloadWriteFailed, written.Path);
        return Fail(ctx, kDownloadWriteFailed);
    }
    if (elements.size() < kCompleteReplyElements) {
        LogBlock(log, block.text());
        // The logged count is the number of lines, one less than the elements.
        LogLoadError(log, kDownloadShort, QString::number(elements.size() - 1));
        return Fail(ctx, kDownloadShort);
    }
    // Any status other than Written or Failed counts as unreadable; it is reached only when the
    // length check has passed.
    if (written.Status != DataWriteStatus::Written) {
        // Garbled on the line: a file that does not load is not a stored record.
        LogBlock(log, block.text());
        LogLoadError(log, kDownloadUnreadable, written.Path);
        return Fail(ctx, kDownloadUnreadable);
    }
    // At level 2 a successful block is logged, except when it went to a data file with automatic
    // CSV on.
    const bool csvRemembered = ctx.state.SaveToDataFile && autoCsv;
    if (!csvRemembered && log.level() == 2)
        LogBlock(log, block.text());
    return true;
}

RecordLoader::RecordLoader(OperationContext &ctx, int lastNumber) : m_ctx(ctx), m_last(lastNumber) {}

QString RecordLoader::ProgressText() const
{
    // The denominator is always the stored record count, not the loader's last number; number 7
    // gives "007/300", and after the last number the shown number stays at the last one.
    return FormatZeroPadded(std::min(m_number, m_last), 3) + u'/' + QString::number(kStoredRecordCount);
}

bool RecordLoader::Tick()
{
    // A finished or cancelled run sends nothing, and false tells the caller to stop.
    if (m_number > m_last || m_cancelled)
        return false;
    // The receiver pumps events, which can deliver another timer tick while a transfer is running;
    // this flag keeps that tick from starting a second transfer.
    if (m_inTick)
        return true;   // a tick during a transfer is skipped
    m_inTick = true;
    bool stored = false;
    bool portFailed = false;
    try {
        m_ctx.link.SendCommand(QStringLiteral("D,") + QString::number(m_number));
        stored = ReceiveDataBlock(m_ctx);
    } catch (const PortError &) {
        m_ctx.state.DownloadError = kDownloadSilent;
        portFailed = true;
    }
    // A port that failed inside the receiver has been closed.
    if ((portFailed || !m_ctx.link.PortOpen()) && m_lineLostAt == 0)
        m_lineLostAt = m_number;
    if (stored) {
        ++m_stored;
        m_files << m_ctx.state.LastDataFilePath;
    }
    const int error = m_ctx.state.DownloadError;
    // Success and refusal move on at once. Other errors are retried: failures on tries 1 and 2
    // raise m_retries to 2, and a third failure records the number with its last error and moves
    // on.
    if (error == kDownloadOk || error == kDownloadRefused || m_retries >= kLoadTriesPerRecord - 1) {
        if (error != kDownloadOk && error != kDownloadRefused)
            m_failures.append(RecordFailure{m_number, error});
        ++m_number;
        m_retries = 0;
    } else {
        ++m_retries;
    }
    m_inTick = false;
    return true;
}

QList<int> RecordLoader::NotStoredNumbers() const
{
    QList<int> numbers;
    for (const RecordFailure &failure : m_failures)
        numbers << failure.Number;
    // A number that failed and still had tries left when the run ended counts as not stored.
    if (m_retries > 0 && m_number <= m_last)
        numbers << m_number;   // cancelled between the tries of a failing number
    return numbers;
}

void RunRecordLoader(RecordLoader &loader, const std::function<void(const RecordLoader &)> &progress)
{
    for (;;) {
        // No progress is reported after cancelling or past the stored record count, and the final
        // Tick after the last number reports nothing.
        if (!loader.Cancelled() && progress && loader.RecordNumber() <= kStoredRecordCount)
            progress(loader);
        if (!loader.Tick())
            return;
    }
}

QString NotStoredMessage(const QList<int> &numbers)
{
    QStringList names;
    for (int number : numbers)
        names << FormatZeroPadded(number, 3);
    // Numbers are padded to three digits, so 5 and 42 appear as 005 and 042.
    return UiText(kRecordsNotStoredText) + QStringLiteral("\r\n") + NamedFileList(names);
}

void LoadDataButton(OperationContext &ctx)
{
    ctx.link.SetState(DeviceState::Communicating);
    // Blocks from this button are always written to data files.
    ctx.state.SaveToDataFile = true;
    ctx.view.SetControlsEnabled(false);
    if (Connect(ctx.link, ctx.view)) {
        // The default last number requests every stored record.
        RecordLoader loader(ctx);
        ctx.view.RunLoadDialog(loader);
        const QList<int> notStored = loader.NotStoredNumbers();
        // The erase is offered only after an empty list, so a failed record's only copy stays on
        // the instrument.
        if (!notStored.isEmpty())
            ctx.view.ShowError(ctx.view.Caption(), NotStoredMessage(notStored));
        else if (ctx.view.AskEraseMeasuredData())
            StartUploadOrErase(ctx, UploadMode::EraseMeasured);
    }
    ctx.view.SetControlsEnabled(true);
    ctx.link.SetState(DeviceState::Stopping);
}

std::optional<TesterRecord> TesterRecordFromReply(const ReplyFieldArray &fields)
{
    TesterRecord record;
    // A record without field 2 is returned empty, not as an error, and its other fields are
    // ignored.
    if (FieldIsEmpty(fields[2]))
        return record;
    for (int i = 1; i <= 6; ++i)
        record << fields[i];
    // Fields 7 to 9 are reformatted with six decimals; fields 10 to 20 must be numeric, and a zero
    // becomes an empty entry.
    for (int i = 7; i <= 9; ++i)
        record << FormatFixed(NumericValue(fields[i]), 6);
    for (int i = 10; i <= 20; ++i) {
        if (!IsNumeric(fields[i]))
            return std::nullopt;
        const double value = NumericValue(fields[i]);
        record << (value != 0 ? FormatFixed(value, 6) : QString());
    }
    return record;
}

bool DownloadTesterRecords(OperationContext &ctx)
{
    if (!Connect(ctx.link, ctx.view))
        return false;
    // All slots are reset to empty first, so a failure partway leaves the later slots empty.
    ctx.state.TesterRecords.assign(kTesterRecordCount, TesterRecord());
    try {
        for (int i = 1; i <= kTesterRecordCount; ++i) {
            ctx.link.SendAndWait(QStringLiteral("#,") + QString::number(i));
            const std::optional<TesterRecord> record = TesterRecordFromReply(ctx.link.ReplyFields());
            // One bad irradiance field stops the whole download; earlier slots keep their records.
            if (!record)
                return false;
            ctx.state.TesterRecords[static_cast<size_t>(i - 1)] = *record;
        }
    } catch (const PortError &) {
        // A port error also returns false, and no message is shown.
        return false;
    }
    return true;
}

void TesterDownloadButton(OperationContext &ctx)
{
    ctx.view.SetControlsEnabled(false);
    ctx.link.SetState(DeviceState::Communicating);
    // The list is refilled only after a complete download.
    if (DownloadTesterRecords(ctx))
        ctx.view.RefillTesterList();
    ctx.link.SetState(DeviceState::Stopping);
    ctx.view.SetControlsEnabled(true);
}

}  // namespace vt27
