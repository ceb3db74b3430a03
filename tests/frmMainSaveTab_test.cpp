// The Save tab: the prefix box, Save Data and automatic CSV, Convert with its
// three options and its report runs, and text from the instrument as it is
// stored and shown, driven through the main window.

#include "support/ListAppFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <deque>
#include <filesystem>

// --- Save tab ----------------------------------------------------------------------

TEST(SaveTab, PrefixBoxKeysPasteAndFocusLoss)
{
    AppFixture app;
    QLineEdit *box = app.window->saveTab->txtFileLabel;
    // Each row gives the box's text before typing, the keys typed at its end and the expected
    // text. A hyphen or underscore is refused only as the first character. Other characters
    // outside letters, digits, '-' and '_' are dropped while typing, so "a.b/c d$" becomes "abcd".
    const struct {
        const char *start;
        const char *typed;
        const char *result;
    } typing[] = {
        {"", "-", ""},            // not first
        {"", "_", ""},
        {"", "Ab9-_z", "Ab9-_z"}, // after some text they are fine
        {"", "a.b/c d$", "abcd"},
        {"ab", "\b", "a"},        // control keys pass
    };
    for (const auto &t : typing) {
        box->setText(QString::fromLatin1(t.start));
        // end(false) puts the cursor after the start text without selecting it, so typed keys are
        // appended rather than replacing anything.
        box->end(false);
        // A backspace row is sent as one raw key press carrying "\b" so the box sees a control
        // key; {"ab", "\b", "a"} shows such keys keep their normal editing.
        if (QString::fromLatin1(t.typed) == QLatin1String("\b")) {
            QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
            QApplication::sendEvent(box, &back);
        } else {
            Type(box, QString::fromLatin1(t.typed));
        }
        // Streaming t.typed names the failing row in the report.
        EXPECT_EQ(box->text(), QString::fromLatin1(t.result)) << t.typed;
    }

    // Pasting is looser than typing. Separators and characters a file name cannot hold are
    // removed, then leading and trailing dots and blanks are trimmed, while inner dots and blanks
    // stay. "../../etc" loses its slashes to give "....etc", and the leading dots go to leave
    // "etc". A paste that starts with '_' or '-' is cleared whole rather than trimmed.
    const struct {
        const char *pasted;
        const char *result;
    } pasting[] = {
        {"_X", ""},               // starts with an underscore: cleared
        {"-", ""},
        {"../../etc", "etc"},     // never a path out of the converted folder
        {"C:\\tmp\\x", "Ctmpx"},
        {" .v1.2 SITE. ", "v1.2 SITE"},   // only what a file name cannot hold goes
        {"a*b?c\"d<e>f|g", "abcdefg"},
        {"LAB_1", "LAB_1"},
    };
    for (const auto &p : pasting) {
        // Clearing first judges each paste alone instead of appending it to the previous row's
        // result.
        box->clear();
        box->insert(QString::fromLatin1(p.pasted));
        EXPECT_EQ(box->text(), QString::fromLatin1(p.result)) << p.pasted;
    }

    // The last paste row leaves "LAB_1" in the box. The focus-in and focus-out pair is what moves
    // that text into the settings, so the order of the rows matters.
    LeaveBox(box);
    EXPECT_EQ(app.globals.settings.FilePrefix, "LAB_1");
    Settings stored;
    // Reading the file back from the home folder shows that the focus loss also wrote the settings
    // to disk, not only to memory.
    ASSERT_TRUE(LoadSettings(stored, app.home.path()));
    EXPECT_EQ(stored.FilePrefix, "LAB_1");
}

// A prefix from a hand-edited settings file is cleaned in the box, and the
// CSV files written after a download use that cleaned prefix, not a path.
TEST(SaveTab, StoredPrefixWithAPathNeverLeavesTheConvertedFolder)
{
    // The converted folder sits inside outer, so any CSV that a "../" prefix sent one level up
    // would appear among outer's files.
    TempDir outer;
    const QString converted = outer.file(QStringLiteral("converted"));
    ASSERT_TRUE(QDir().mkpath(converted));
    SimOptions options;
    options.storedRecords = 1;
    // The callback edits the settings before start-up, as a hand-edited settings file would.
    AppFixture app(kEnglishOffset, options, [&](Settings &s) {
        s.FilePrefix = QStringLiteral("../up");
        s.AutoCsv = 1;
        s.ConvertedFolder = converted;
    });
    // "../up" is cleaned at start-up by the same rule as a paste: the slash goes and the leading
    // dots are trimmed.
    EXPECT_EQ(app.window->saveTab->txtFileLabel->text(), "up");
    EXPECT_EQ(app.globals.settings.FilePrefix, "up");

    // Button 1 answers the download's yes/no question with no, the same index
    // EraseQuestionAnsweredNoAndYes uses for no.
    app.onModal = [](QDialog &dialog) {
        if (auto *question = qobject_cast<frmYesNo *>(&dialog))
            question->cmdYesNo[1]->click();
    };
    // Command2 downloads the one stored record. Because AutoCsv is on, its saved data file also
    // gets a CSV.
    app.window->measureTab->Command2->click();
    const QStringList files = QDir(app.data.path()).entryList({QStringLiteral("*.VDF")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The expected CSV name is the prefix, then the data file's name without its four-character
    // ".VDF", then ".csv". A data file "X.VDF" gives "upX.csv".
    const QString csv = QStringLiteral("up") + files.front().chopped(4) + QStringLiteral(".csv");
    EXPECT_EQ(QDir(converted).entryList(QDir::Files), QStringList{csv});
    // outer must hold no files of its own, which proves nothing was written beside the converted
    // folder.
    EXPECT_EQ(QDir(outer.path()).entryList(QDir::Files), QStringList()) << "nothing beside the converted folder";
}

// Start-up keeps a stored prefix that can stand in a file name as it is.
TEST(SaveTab, StoredPrefixKeepsDotsBlanksAndJapanese)
{
    // These prefixes are already valid file-name text: inner dots and blanks, Japanese, and a
    // hyphen that is not first. Start-up leaves each unchanged, unlike "../up".
    for (const QString prefix : {QStringLiteral("v1.2 SITE"), QStringLiteral("東京サイト-1")}) {
        AppFixture app(kEnglishOffset, {}, [&](Settings &s) { s.FilePrefix = prefix; });
        EXPECT_EQ(app.window->saveTab->txtFileLabel->text(), prefix);
        EXPECT_EQ(app.globals.settings.FilePrefix, prefix);
    }
}

TEST(SaveTab, SaveDataGatesAutomaticCsvWhichSetsTheSetting)
{
    // AutoCsv starts at 1, so chkCSV begins ticked.
    AppFixture app(kEnglishOffset, {}, [](Settings &s) { s.AutoCsv = 1; });
    frmMainMeasureTab &t = *app.window->measureTab;
    EXPECT_TRUE(t.chkCSV->isChecked());
    // Unticking Check2 only disables chkCSV and leaves its tick and AutoCsv alone. Only clicks on
    // chkCSV itself flip AutoCsv between 1 and 0.
    t.Check2->click();
    EXPECT_FALSE(t.Check2->isChecked());
    EXPECT_FALSE(t.chkCSV->isEnabled());
    EXPECT_EQ(app.globals.settings.AutoCsv, 1) << "disabling does not change the setting";
    t.Check2->click();
    EXPECT_TRUE(t.chkCSV->isEnabled());
    t.chkCSV->click();
    EXPECT_EQ(app.globals.settings.AutoCsv, 0);
    t.chkCSV->click();
    EXPECT_EQ(app.globals.settings.AutoCsv, 1);
}

TEST(SaveTab, ConvertSelectedDataWritesOneCsvPerRecordAndNamesTheUnreadable)
{
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    // Indexed (line 1 holds the header text) but not loadable (it is not
    // the header line): 21 May 2013, 14:30:05.
    const RecordValues broken;
    QByteArray bytes = MakeDataFileBytes(broken);
    ASSERT_TRUE(bytes.startsWith("VT-27 Data File\r\n"));
    bytes.replace(0, 15, "VT-27 Data File ");
    // The broken file is stored under the name DataFileNameFor gives for its values, so it joins
    // the day's index.
    app.data.write(DataFileNameFor(broken), bytes);

    // Picking that day lists the broken file and the 09:30 record, which the row count of 2
    // checks.
    app.list(2).picker->setDate(QDate(2013, 5, 21));
    app.showTab(2);
    ASSERT_EQ(app.grid(2)->rowCount(), 2);
    app.list(2).selectAll->click();
    app.window->saveTab->txtFileLabel->setText(QStringLiteral("ABC"));
    // optFILE[1] picks one CSV per ticked record, and Command23 runs the conversion over the
    // ticked rows.
    app.window->saveTab->optFILE[1]->click();
    app.window->saveTab->Command23->click();

    // The expected name is "ABC" plus the good record's stem "20130521093000004" plus ".CSV". It
    // must be the only file, so the broken record produced no CSV under any name.
    const QString good = QStringLiteral("ABC20130521093000004.CSV");
    EXPECT_EQ(QDir(converted.path()).entryList(QDir::Files), QStringList{good})
        << "no CSV of the previous record under the unreadable one's name";
    const QStringList lines = Lines(converted.file(good));
    // The line count and the two pairs sampled at index 36 and at the end pin the layout of the
    // written CSV.
    ASSERT_EQ(lines.size(), 438);
    EXPECT_EQ(lines[36], "0.000,5.123");
    EXPECT_EQ(lines[437], "41.000,0.000");
    // lblFileName ends the run showing the full path of the file written.
    EXPECT_EQ(app.window->saveTab->lblFileName->text(), converted.file(good));
    // The unreadable record is reported once, after the run: the message starts with the
    // not-converted text and names the file.
    ASSERT_EQ(app.messages.size(), 1) << "the unreadable record is named once at the end";
    EXPECT_TRUE(app.messages[0].startsWith(UiText(kMessageNotConverted)));
    EXPECT_TRUE(app.messages[0].contains(DataFileNameFor(broken)));

    // A converted folder that is missing sends the CSV files to the program folder.
    app.globals.settings.ConvertedFolder = converted.file(QStringLiteral("missing"));
    // Clearing the messages lets the second run's messages be checked alone.
    app.messages.clear();
    // Row 1 is the broken record. With it unticked the rerun writes only the good CSV and gives no
    // message.
    app.grid(2)->setCheckState(1, Qt::Unchecked);
    app.window->saveTab->Command23->click();
    // With the converted folder missing, the same CSV name lands in the program's home folder.
    EXPECT_TRUE(QFile::exists(app.home.file(good)));
    EXPECT_TRUE(app.messages.isEmpty());
}

TEST(SaveTab, ConvertIvParametersWritesOneTable)
{
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    app.showTab(2);
    // optFILE[2] writes one table for the ticked records. With nothing ticked yet, the file still
    // appears with its header row.
    app.window->saveTab->optFILE[2]->click();
    app.window->saveTab->Command23->click();
    // The picker's date with its time of day (the window's start, 10:07:30).
    const QString table = converted.file(QStringLiteral("CHARA20130520100730.CSV"));
    // The table's name comes from the picker rather than the prefix box, so both runs write the
    // same path.
    EXPECT_EQ(Lines(table).size(), 1) << "nothing selected: the header row only";

    app.list(2).selectAll->click();
    // The second click overwrites that file, so it holds 4 lines and not 5.
    app.window->saveTab->Command23->click();
    const QStringList lines = Lines(table);
    ASSERT_EQ(lines.size(), 4) << "replaced, a header and three records";
    // Only the header row ends in a comma; the last record line does not.
    EXPECT_TRUE(lines[0].endsWith(u','));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("BATT No1,")));
    EXPECT_FALSE(lines[3].endsWith(u','));
    EXPECT_EQ(app.window->saveTab->lblFileName->text(), table);
    EXPECT_TRUE(app.messages.isEmpty());
}

// A file that fails half-way through loading (its time is damaged, its number
// and date were already read) must not leave a mix of two measurements as the
// current record, whichever CSV kind is made.
TEST(SaveTab, ConvertKeepsTheCurrentRecordWholeWhenAFileFailsHalfWay)
{
    // Both CSV kinds run over the same files, each with a fresh fixture so no state carries
    // across.
    for (int option : {1, 2}) {
        ListApp app;
        TempDir converted;
        app.globals.settings.ConvertedFolder = converted.path();
        RecordValues damaged;
        damaged.DataNumber = 99;
        damaged.DeviceName = QStringLiteral("Damaged");
        // The hours are not digits, so loading fails only after the number and the date have been
        // read.
        damaged.Time = QStringLiteral("xx:30:05");
        // Indexed after the record of 09:30, so it is loaded last.
        WriteDataFileFixture(app.data.path(), damaged, QStringLiteral("20130521143005099.VDF"));

        app.list(2).picker->setDate(QDate(2013, 5, 21));
        app.showTab(2);
        ASSERT_EQ(app.grid(2)->rowCount(), 2) << "option " << option;
        app.list(2).selectAll->click();
        app.window->saveTab->optFILE[std::size_t(option)]->click();
        app.window->saveTab->Command23->click();

        // The current record must be the whole 09:30 record (number 4, "BATT No1"). No field may
        // come from number 99 or "Damaged".
        const MeasurementRecord &current = app.globals.record;
        EXPECT_EQ(current.DataNumber, 4) << "option " << option;
        EXPECT_EQ(current.MeasureDate, QDate(2013, 5, 21)) << "option " << option;
        EXPECT_EQ(current.MeasureTime, QTime(9, 30)) << "option " << option;
        EXPECT_EQ(current.DeviceName, "BATT No1") << "option " << option;
        // The failed file is named in one message, whichever option ran.
        ASSERT_EQ(app.messages.size(), 1) << "option " << option;
        EXPECT_TRUE(app.messages[0].contains(QStringLiteral("20130521143005099.VDF")));
    }
}

namespace {

// A scripted office that records what the progress window showed at each
// report; an inner backend (the real office) may do the work.
struct OfficeScript {
    // Open returns openOk when no inner backend is set.
    bool openOk = true;
    // One outcome is handed out per Create call, in order. Saved is returned once the queue is
    // empty.
    std::deque<ReportOutcome> outcomes;
    // This is a 1-based count of Create calls, compared after the path is appended. A value of 2
    // hangs the second report; -1 never matches.
    int hangAt = -1;               // this report waits on the office until cancelled
    // The cancel check is taken from Open's options and polled while a report hangs.
    std::function<bool()> isCancelled;
    // When set, Open, Create, Close and LastError pass through to it. The hang still takes
    // precedence over Create.
    std::unique_ptr<ReportBackend> inner;
    QStringList seen;   // "visible caption | label0 | label1 | label2 | file-name box"
    // Each request's output path is kept in call order, so its size is the number of Create calls
    // so far.
    QStringList paths;
};

// A report backend whose state lives in the OfficeScript it refers to. The test can read what
// every backend the window creates saw and did.
class ScriptedOffice : public ReportBackend {
public:
    // Both references are held, so the script and the label must outlive the backend.
    ScriptedOffice(OfficeScript &s, QLabel *fileName) : m_s(s), m_fileName(fileName) {}
    bool Open(const QString &t, const ReportBackendOptions &o) override
    {
        // The cancel callback is stored before delegating, so a hang can poll it even when inner
        // does the work.
        m_s.isCancelled = o.isCancelled;
        return m_s.inner ? m_s.inner->Open(t, o) : m_s.openOk;
    }
    ReportOutcome Create(const ReportRequest &request) override
    {
        // The snapshot stays "none" when no progress window is visible. Otherwise it is the
        // visible frmProgress's title and three labels joined by '|'.
        QString state = QStringLiteral("none");
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<frmProgress *>(w); p && p->isVisible())
                state = QStringList{p->windowTitle(), p->Label[0]->text(), p->Label[1]->text(), p->Label[2]->text()}
                            .join(u'|');
        // The file-name label is appended, so seen[i] shows the screen as it stood when report i+1
        // was requested.
        m_s.seen << state + u'|' + m_fileName->text();
        m_s.paths << request.outputPath;
        // paths was appended just before, so its size is this call's 1-based number.
        if (m_s.hangAt == m_s.paths.size()) {
            // As the office backend waits on a hung office: polling for a cancel.
            QElapsedTimer clock;
            clock.start();
            // Polls every 50 ms for up to 10 s. It returns Cancelled as soon as the callback
            // reports a cancel, and SaveFailed if the 10 s pass.
            while (clock.elapsed() < 10000) {
                if (m_s.isCancelled && m_s.isCancelled())
                    return ReportOutcome::Cancelled;
                QThread::msleep(50);
            }
            return ReportOutcome::SaveFailed;
        }
        if (m_s.inner)
            return m_s.inner->Create(request);
        if (m_s.outcomes.empty())
            return ReportOutcome::Saved;
        const ReportOutcome o = m_s.outcomes.front();
        m_s.outcomes.pop_front();
        return o;
    }
    // Resave always fails. There is no process id and no restarts, so only Open, Create, Close and
    // LastError carry behaviour.
    bool Resave(const QString &, const QString &) override { return false; }
    void Close() override
    {
        if (m_s.inner)
            m_s.inner->Close();
    }
    QString LastError() const override { return m_s.inner ? m_s.inner->LastError() : QString(); }
    qint64 OfficeProcessId() const override { return 0; }
    int Restarts() const override { return 0; }

private:
    OfficeScript &m_s;
    QLabel *m_fileName;
};

// Installs a factory that makes a fresh ScriptedOffice on every call, all sharing one script. The
// factory captures the script by reference, so it must outlive the runs; the QString* argument is
// ignored.
void UseOffice(ListApp &app, OfficeScript &script)
{
    QLabel *fileName = app.window->saveTab->lblFileName;
    app.window->reportOptions.Factory = [&script, fileName](QString *) -> std::unique_ptr<ReportBackend> {
        return std::make_unique<ScriptedOffice>(script, fileName);
    };
}

// True while any top-level frmProgress is visible. Tests call it after a run to check the window
// was closed.
bool ProgressShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmProgress *>(w) && w->isVisible())
            return true;
    return false;
}

}  // namespace

TEST(SaveTab, CreateReportsShowsProgressAndReportsFailures)
{
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    OfficeScript script;
    // The three ticked records get Saved, SaveFailed and Saved, so only the second report fails.
    script.outcomes = {ReportOutcome::Saved, ReportOutcome::SaveFailed, ReportOutcome::Saved};
    UseOffice(app, script);
    app.showTab(2);
    app.list(2).selectAll->click();
    app.window->saveTab->txtFileLabel->setText(QStringLiteral("LAB"));
    app.window->saveTab->optFILE[3]->click();
    app.window->saveTab->Command23->click();

    // A report's name is the prefix, then the record's stem, then ".xls".
    const QString first = converted.file(QStringLiteral("LAB20130520090000001.xls"));
    ASSERT_EQ(script.seen.size(), 3);
    // When the first report is requested, the progress window already reads " 1" of "  3" and
    // lblFileName already shows the first output path.
    EXPECT_EQ(script.seen[0], "Progress|In Processing...| 1|/  3|" + first);
    EXPECT_TRUE(script.seen[2].startsWith(QStringLiteral("Progress|In Processing...| 3|/  3|")));
    EXPECT_EQ(script.paths[0], first);
    // Only the record whose save failed produces a message.
    EXPECT_EQ(app.messages, QStringList{"Create report error"}) << "one 9006 for the record that failed";
    EXPECT_FALSE(ProgressShown()) << "closed at the end";

    // No office: 9005 once, no progress, nothing made.
    script.openOk = false;
    script.seen.clear();
    app.messages.clear();
    app.window->saveTab->Command23->click();
    EXPECT_EQ(app.messages, QStringList{"Format file read error"});
    EXPECT_TRUE(script.seen.isEmpty());
    EXPECT_FALSE(ProgressShown());
}

TEST(SaveTab, CancelEndsAReportRunWhileTheOfficeHangs)
{
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    OfficeScript script;
    // The second report hangs until cancelled, or until the 10 s limit in Create passes.
    script.hangAt = 2;
    UseOffice(app, script);
    app.showTab(2);
    app.list(2).selectAll->click();
    app.window->saveTab->optFILE[3]->click();
    bool blocksOthers = false;
    // This single shot can only fire if the run processes events while it waits. It notes whether
    // the visible progress window is the active modal widget, then clicks its Command1.
    QTimer::singleShot(300, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<frmProgress *>(w); p && p->isVisible()) {
                blocksOthers = QApplication::activeModalWidget() == p;
                p->Command1->click();
            }
    });
    QElapsedTimer clock;
    clock.start();
    // The whole run must take under 5 s, well short of the hang's 10 s limit, which proves Cancel
    // ended the wait.
    app.window->saveTab->Command23->click();
    EXPECT_LT(clock.elapsed(), 5000) << "the run waited on the office despite Cancel";
    // Two paths means the first report and the hung one; nothing was started after the cancel.
    EXPECT_EQ(script.paths.size(), 2) << "no report after the cancelled one";
    // A cancelled run reports no message.
    EXPECT_TRUE(app.messages.isEmpty()) << app.messages.join(u',').toStdString();
    EXPECT_TRUE(blocksOthers) << "only the progress window takes input during the run";
    EXPECT_FALSE(ProgressShown());
}

TEST(SaveTab, CreateReportsWithoutThePluginIsMessage9005)
{
    ListApp app;
    // Pointing the plugin path at a missing file makes loading the backend fail. The path is reset
    // right after the click so later tests load normally.
    SetReportPluginPath(app.home.file(QStringLiteral("missing-plugin.so")));
    app.showTab(2);
    app.list(2).selectAll->click();
    app.window->saveTab->optFILE[3]->click();
    app.window->saveTab->Command23->click();
    SetReportPluginPath(QString());
    EXPECT_EQ(app.messages, QStringList{"Format file read error"});
    EXPECT_FALSE(ProgressShown());
}

TEST(SaveTabOffice, CreateReportsWritesTheWorkbooks)
{
    // Runs only where an office and the report plugin load. The real backend becomes inner, so
    // real workbooks are written while seen still records the progress window.
    if (!OfficeInstalled())
        GTEST_SKIP() << "no office installed";
    QString error;
    std::unique_ptr<ReportBackend> real = LoadReportBackend(&error);
    if (!real)
        GTEST_SKIP() << "no report plugin: " << error.toStdString();
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    OfficeScript script;
    script.inner = std::move(real);
    UseOffice(app, script);
    app.showTab(2);
    // Only the 09:00 and 11:00 rows are ticked, so stems 001 and 003 are made and the other record
    // is skipped.
    app.tick(2, {"09:00:00", "11:00:00"});
    app.window->saveTab->txtFileLabel->setText(QStringLiteral("LAB"));
    app.window->saveTab->optFILE[3]->click();
    app.window->saveTab->Command23->click();

    EXPECT_TRUE(app.messages.isEmpty()) << app.messages.join(u';').toStdString();
    const QStringList made{"LAB20130520090000001.xls", "LAB20130520110000003.xls"};
    // Sorting by name makes the listing's order match made.
    EXPECT_EQ(QDir(converted.path()).entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name), made);
    ASSERT_EQ(script.seen.size(), 2);
    EXPECT_TRUE(script.seen[1].startsWith(QStringLiteral("Progress|In Processing...| 2|/  2|")));
    const auto books = ReadWorkbooks({converted.file(made[1])});
    ASSERT_EQ(books.size(), 1u);
    ASSERT_FALSE(books[0].sheets.empty());
    // The first sheet of the 11:00 workbook is named after that record's date and time.
    EXPECT_EQ(books[0].sheets[0].name, "20130520_110000");
}

// --- Text from the instrument --------------------------------------------------------

// The simulator holds its PV name in Shift_JIS, as the instrument does. The
// measurement's data file keeps those bytes; the graph panel, the automatic
// CSV, the day list and the report show the name.
TEST(InstrumentText, AShiftJisNameIsStoredAsItCameAndShownAsTheName)
{
    const QString name = QStringLiteral("太陽電池");
    SimOptions options;
    options.pvName = name;
    // AutoCsv makes the measurement write a CSV as well as the data file.
    AppFixture app(kEnglishOffset, options, [](Settings &s) { s.AutoCsv = 1; });
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    app.window->show();
    app.window->measureTab->Command3->click();
    ASSERT_TRUE(app.messages.isEmpty()) << app.messages.join(u';').toStdString();

    const QStringList files = QDir(app.data.path()).entryList({QStringLiteral("*.VDF")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // Splitting on '\n' leaves each line's '\r', which is why the expected line ends with it.
    const QList<QByteArray> stored = app.data.read(files[0]).split('\n');
    ASSERT_GT(stored.size(), 5);
    // The data file holds the name's Shift_JIS bytes, exactly as QStringEncoder encodes them.
    EXPECT_EQ(stored[4], "D03,PV Name," + QStringEncoder("Shift_JIS").encode(name) + "\r");

    ASSERT_NE(app.window->GraphWindow(), nullptr);
    RecordingSurface panel;
    // The graph is drawn onto a recording surface. Exactly one text operation must end with the
    // decoded name.
    DrawGraph(panel, app.window->GraphWindow()->Input(), true, 0, 0);
    EXPECT_EQ(panel.operations().filter(QRegularExpression(QStringLiteral("^text .*") + name + u'$')).size(), 1)
        << panel.operations().filter(QStringLiteral("text ")).join(u'\n').toStdString();

    const QStringList csvFiles = QDir(converted.path()).entryList({QStringLiteral("*.csv")}, QDir::Files);
    ASSERT_EQ(csvFiles.size(), 1);
    const QByteArray csv = converted.read(csvFiles[0]);
    // The CSV is UTF-8: the three-byte UTF-8 byte order mark comes first, then "Name," with the
    // name and CR LF.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF" + (QStringLiteral("Name,") + name + QStringLiteral("\r\n")).toUtf8()));

    // Data file names begin with yyyyMMdd, so the first eight characters give the day to pick.
    app.window->saveTab->list.picker->setDate(QDate::fromString(files[0].left(8), QStringLiteral("yyyyMMdd")));
    app.window->SSTab1->setCurrentIndex(2);
    DayListGrid *grid = app.window->saveTab->list.grid;
    ASSERT_EQ(grid->rowCount(), 1);
    QStringList row;
    // Every cell of the one row is gathered, since the name only has to appear in some column.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        row << grid->text(0, c);
    EXPECT_TRUE(row.contains(name)) << row.join(u'|').toStdString();

    // The rest needs an office; without one the test ends here.
    if (!OfficeInstalled())
        return;
    // The report through the shipped template: the name goes to D5.
    grid->setCheckState(0, Qt::Checked);
    app.window->saveTab->optFILE[3]->click();
    app.window->saveTab->Command23->click();
    EXPECT_TRUE(app.messages.isEmpty()) << app.messages.join(u';').toStdString();
    const QStringList reports = QDir(converted.path()).entryList({QStringLiteral("*.xls")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const auto books = ReadWorkbooks({converted.file(reports[0])});
    ASSERT_EQ(books.size(), 1u);
    ASSERT_FALSE(books[0].sheets.empty());
    EXPECT_EQ(books[0].sheets[0].cell("D5"), name);
}
