// The day lists of the Graph, Save and Irr vs Par. tabs (kept in step,
// selected, sorted), the Line Color buttons, and the Save and Tester tabs'
// commands.

#include "ui/frmMain.h"

#include "ui/BoxBehaviour.h"
#include "ui/Dialogs.h"
#include "common/Conventions.h"
#include "data/Convert.h"
#include "data/CsvExport.h"
#include "data/FilePrefix.h"
#include "ui/frmProgress.h"
#include "graph/GraphTypes.h"
#include "report/ReportRun.h"
#include "common/UiText.h"
#include "ui/frmMainListTabs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace vt27 {

namespace {

// Tab indices 1 to 3 stand for Graph, Save and Irr vs Par. m_listSortOrder is indexed by tab minus
// this value.
constexpr int kFirstListTab = 1;
// Irr button k stores into slot 8 + k, while Graph button k uses slot k directly, so the two sets
// never overlap.
constexpr int kIrrColourSlot = 8;    // btnCURVE(8..11)

// Lets a lambda filter another object's events. The hook is parented to the watched object, so Qt
// deletes it along with that object.
class EventHook final : public QObject {
public:
    // `handler` returns true to swallow the event.
    EventHook(QObject *watched, std::function<bool(QEvent *)> handler) : QObject(watched), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    // The watched object is ignored because each hook serves exactly one object.
    bool eventFilter(QObject *, QEvent *event) override { return m_handler(event); }

private:
    std::function<bool(QEvent *)> m_handler;
};

// The day span box: the whole text selected on focus; on focus loss the
// text read as a number, rounded and kept within 1..99 (empty gives 1).
void SetUpDaySpan(QSpinBox *span)
{
    // The hook returns false, so the spin box still handles every event itself. selectAll is
    // queued with a zero timer, so it runs from the event loop after the focus-in has been
    // handled.
    new EventHook(span, [span](QEvent *event) {
        if (event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, span, [span] { span->selectAll(); });
        } else if (event->type() == QEvent::FocusOut) {
            // For example, "150" gives 99 and "0" gives 1 once clamped to the range set in
            // MakeDayList.
            const int typed = RoundToInt32(NumericValue(span->cleanText()));
            span->setValue(std::clamp(typed, span->minimum(), span->maximum()));
        }
        return false;
    });
}

// The prefix box's keys: letters, digits, "-" and "_" after some text.
void SetUpPrefixBox(QLineEdit *box)
{
    // Only key presses that carry text are judged. FilePrefixAccepts gets the first character and
    // whether the box is still empty, and a rejected key is swallowed.
    new EventHook(box, [box](QEvent *event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed.isEmpty())
            return false;   // cursor and function keys
        return !FilePrefixAccepts(typed.front(), box->text().isEmpty());
    });
    // Text that arrives without key presses, such as a paste, goes through FilePrefixAfterChange.
    // Only a result that differs is written back.
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
        const QString kept = FilePrefixAfterChange(text);
        if (kept != text)
            box->setText(kept);
    });
}

}  // namespace

// --- Day lists ----------------------------------------------------------------

namespace {
// Any tab other than 1 or 2 gives the Irr list, so callers must keep tab within 1..3.
DayListControls &ListOf(frmMainGraphTab &g, frmMainSaveTab &s, frmMainIrrTab &i, int tab)
{
    return tab == 1 ? g.list : tab == 2 ? s.list : i.list;
}
}  // namespace

void frmMain::connectDayLists()
{
    // Taken once from the link's clock; ConvertCommand later joins it to the Save picker's date.
    m_pickerTime = m_ctx.link.GetClock().now().time();
    for (int tab = kFirstListTab; tab <= 3; ++tab) {
        DayListControls &list = ListOf(*graphTab, *saveTab, *irrTab, tab);
        connect(list.picker, &QDateEdit::dateChanged, this, [this, tab] { dayListChanged(tab); });
        connect(list.includeLow, &QCheckBox::clicked, this, [this, tab] { dayListChanged(tab); });
        connect(list.nameFilter, &QLineEdit::returnPressed, this, [this, tab] { dayListChanged(tab); });
        // Column 0 holds the 1-based index position. For example, a row showing 5 sets selection
        // flag 4 to the new check state.
        connect(list.grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            if (item->column() == 0)
                m_globals.selection.set(item->text().toInt() - 1, item->checkState() == Qt::Checked);
        });
        connect(list.grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, tab](int column) { sortDayList(tab, column); });
        connect(list.selectAll, &QPushButton::clicked, this, [this, tab] { setAllSelections(tab, true); });
        connect(list.clearAll, &QPushButton::clicked, this, [this, tab] { setAllSelections(tab, false); });
    }
    // The span box exists only on the Graph tab, so a change to it refills list 1.
    connect(graphTab->TextDay, &QSpinBox::valueChanged, this, [this] { dayListChanged(1); });
    SetUpDaySpan(graphTab->TextDay);

    // Graph button k stores into colour slot k, where k runs from 0 to 6.
    for (int k = 0; k < int(graphTab->btnCURVE.size()); ++k) {
        QLabel *swatch = graphTab->lblCURVE[std::size_t(k)];
        connect(graphTab->btnCURVE[std::size_t(k)], &QPushButton::clicked, this,
                [this, k, swatch] { chooseCurveColour(k, swatch); });
    }
    for (int k = 0; k < int(irrTab->btnCURVE.size()); ++k) {
        QLabel *swatch = irrTab->lblCURVE[std::size_t(k)];
        connect(irrTab->btnCURVE[std::size_t(k)], &QPushButton::clicked, this,
                [this, k, swatch] { chooseCurveColour(kIrrColourSlot + k, swatch); });
    }
}

// A change of a list's date, span, low-irradiance box or name filter: the
// three pickers and the three low-irradiance boxes always agree.
void frmMain::dayListChanged(int tab)
{
    // own is the list whose control the user changed; it is the source the other two lists copy
    // from.
    DayListControls &own = ListOf(*graphTab, *saveTab, *irrTab, tab);
    for (int other = kFirstListTab; other <= 3; ++other) {
        if (other == tab)
            continue;
        DayListControls &list = ListOf(*graphTab, *saveTab, *irrTab, other);
        // Only the picker is silenced, because setDate would otherwise call dayListChanged for the
        // other tab. setChecked does not emit clicked, so the low-irradiance box needs no blocker.
        const QSignalBlocker quietPicker(list.picker);
        list.picker->setDate(own.picker->date());
        list.includeLow->setChecked(own.includeLow->isChecked());
    }
    // After every change to its list, the Save tab's file name panel goes back to showing the
    // converted folder.
    if (tab == 2)
        saveTab->lblFileName->setText(m_globals.settings.ConvertedFolder);
    // Only the changed tab's grid is refilled; the other two keep their rows until their own list
    // changes.
    refillDayList(tab);
}

void frmMain::refillDayList(int tab)
{
    DayListControls &list = ListOf(*graphTab, *saveTab, *irrTab, tab);
    DayListFilter filter;
    filter.StartDate = list.picker->date();
    // Only the Graph tab has a day span; the Save and Irr lists always cover one day.
    filter.Days = tab == 1 ? graphTab->TextDay->value() : 1;
    filter.IncludeLow = list.includeLow->isChecked();
    filter.IrradianceThreshold = m_globals.parameters.IrradianceThreshold;
    filter.NameFilter = list.nameFilter->text();
    // The current selection flags go both into the refill and into the display, so the marks shown
    // match the flags.
    ShowDayListRows(list.grid, RefillDayList(m_globals.index, filter, m_globals.selection), m_globals.selection);
}

void frmMain::sortDayList(int tab, int column)
{
    QTableWidget *grid = ListOf(*graphTab, *saveTab, *irrTab, tab).grid;
    std::vector<DayListRow> rows = DayListRowsOf(grid);
    // Each tab keeps its own sort-order entry and passes it to SortListByColumn.
    SortListByColumn(rows, column, m_listSortOrder[std::size_t(tab - kFirstListTab)]);
    // Painting is paused while the grid is rebuilt and the current cell moved, then resumed once
    // at the end.
    grid->setUpdatesEnabled(false);
    // The selection stays with its records: the marks follow the rows.
    ShowDayListRows(grid, rows, m_globals.selection);
    // An empty grid gets no current cell.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, 0);
    grid->scrollToTop();
    grid->setFocus();
    grid->setUpdatesEnabled(true);
}

void frmMain::setAllSelections(int tab, bool value)
{
    QTableWidget *grid = ListOf(*graphTab, *saveTab, *irrTab, tab).grid;
    // Only the rows the grid shows are passed in, so the date, span and name filter limit which
    // flags change.
    SetAllSelections(DayListRowsOf(grid), value, m_globals.selection);
    ShowSelectionMarks(grid, m_globals.selection);
}

// --- Line Color buttons ----------------------------------------------------------

void frmMain::chooseCurveColour(int slot, QLabel *swatch)
{
    if (const auto chosen = ChooseColour(this, SwatchColour(swatch)))
        SetSwatchColour(swatch, *chosen);
    // The swatch's colour is stored even when the dialog was cancelled.
    m_globals.settings.CurveColors[std::size_t(slot)] = SwatchColour(swatch);
    // The settings are written to the program folder after every press of a Line Color button.
    SaveSettings(m_globals.settings, m_globals.programFolder);
}

// --- Save and Tester tabs ----------------------------------------------------------

void frmMain::connectSaveTab()
{
    SetUpPrefixBox(saveTab->txtFileLabel);
    // The prefix is stored and saved on focus loss, and only when it differs from the stored one.
    OnFocusLoss(saveTab->txtFileLabel, [this] {
        if (saveTab->txtFileLabel->text() != m_globals.settings.FilePrefix) {
            m_globals.settings.FilePrefix = saveTab->txtFileLabel->text();
            SaveSettings(m_globals.settings, m_globals.programFolder);
        }
    });
    connect(saveTab->Command23, &QPushButton::clicked, this, &frmMain::ConvertCommand);

    // Nothing is written when the file dialog is cancelled.
    connect(testerTab->Command12, &QPushButton::clicked, this, [this] {
        FileRequest request;
        request.save = true;
        request.filter = QStringLiteral("csv files (*.CSV)");
        request.defaultSuffix = QStringLiteral("CSV");
        if (const auto path = ChooseFile(this, request))
            WriteTesterCsv(*path, TesterGridContents(testerTab->MSFlexGrid4));
    });
}

void frmMain::ConvertCommand()
{
    // The report run paints its progress: a second Convert must not start
    // inside it.
    if (m_converting)
        return;
    // The flag is cleared at the end, on every path through this method.
    m_converting = true;
    ConvertContext context;
    context.DataFolder = m_globals.settings.DataFolder;
    context.ConvertedFolder = m_globals.settings.ConvertedFolder;
    context.ProgramFolder = m_globals.programFolder;
    context.CsvExtension = m_globals.settings.CsvExtension;
    context.Prefix = saveTab->txtFileLabel->text();
    // Combines the Save picker's date with the time captured in connectDayLists.
    context.PickerValue = QDateTime(saveTab->list.picker->date(), m_pickerTime);
    context.OnFileWritten = [this](const QString &path) { saveTab->lblFileName->setText(path); };

    // Option 0 is hidden, so normally one of options 1 to 3 is checked. If none is, nothing is
    // converted and no message appears.
    QStringList notConverted;
    if (saveTab->optFILE[1]->isChecked())
        notConverted = ConvertSelectedData(m_globals.index, m_globals.selection, context, m_globals.record).FailedFiles;
    else if (saveTab->optFILE[2]->isChecked())
        notConverted = ConvertParameterList(m_globals.index, m_globals.selection, context, m_globals.record).FailedFiles;
    else if (saveTab->optFILE[3]->isChecked())
        notConverted = convertReports();
    // Named once at the end instead of converting them with the previous
    // record's content.
    if (!notConverted.isEmpty())
        ShowError(Caption(), UiText(kMessageNotConverted) + QStringLiteral("\r\n") + NamedFileList(notConverted));
    m_converting = false;
}

QStringList frmMain::convertReports()
{
    ReportRunContext context;
    context.DataFolder = m_globals.settings.DataFolder;
    context.ConvertedFolder = m_globals.settings.ConvertedFolder;
    context.Prefix = saveTab->txtFileLabel->text();
    context.CurveColors = m_globals.settings.CurveColors;
    context.Scale = ManualScaleFromFields(graphTab->chkGRAPH1->isChecked(), graphTab->TextB[0]->text(),
                                          graphTab->TextB[1]->text());
    context.Open = reportOptions;
    if (context.Open.ProgramFolder.isEmpty())
        context.Open.ProgramFolder = m_globals.programFolder;

    // Shown once the office and the template are open, closed at the end.
    std::unique_ptr<frmProgress> progress;
    // The window is created on the first report, which also fixes the total shown in label 2.
    // Every call, including the first, updates the done count in label 1.
    context.OnProgress = [this, &progress](int done, int total) {
        if (!progress) {
            progress = std::make_unique<frmProgress>(this);
            progress->UpdateLabel(0, UiText(8500));
            progress->show();
            progress->UpdateLabel(2, ProgressTotalText(total));
        }
        progress->UpdateLabel(1, ProgressCountText(done));
    };
    context.OnReportPath = [this](const QString &path) { saveTab->lblFileName->setText(path); };
    context.OnMessage = [this](int, const QString &text) { ShowError(Caption(), text); };
    // Polled while the office works too: the progress window takes its
    // Cancel there (it is modal, so no other window takes input meanwhile).
    context.IsCancel = [&progress] {
        if (!progress)
            return false;
        QCoreApplication::processEvents();
        return progress->IsCancel();
    };
    const ReportRunResult result = ConvertReports(m_globals.index, m_globals.selection, context, m_globals.record);
    // Closes the progress window, if one was shown. progress is a local captured by reference, so
    // it outlives the ConvertReports call that uses the callbacks.
    progress.reset();
    return result.UnreadableFiles;
}

}  // namespace vt27
