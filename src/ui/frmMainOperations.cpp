// The main window's side of the instrument operations (MainWindowView), its
// dialogs, the parameter files and the graph window.

#include "ui/frmMain.h"
#include "ui/frmAnalysis.h"

#include "ui/BoxBehaviour.h"
#include "ui/Dialogs.h"
#include "data/DataFile.h"
#include "device/ClockSetting.h"
#include "device/DataDownload.h"
#include "device/MeasurementCycle.h"
#include "device/UploadErase.h"
#include "ui/frmLoad.h"
#include "ui/frmParameter.h"
#include "ui/frmRadiation.h"
#include "ui/frmTemp.h"
#include "ui/frmUPLOAD.h"
#include "ui/frmYesNo.h"
#include "ui/frmMultiGraph.h"
#include "graph/GraphScale.h"
#include "ui/frmGraph.h"
#include "ui/frmIrrGraph.h"
#include "settings/ParameterFile.h"
#include "common/AppTables.h"
#include "app/GeneralSettings.h"
#include "common/ProgramFolder.h"
#include "common/UiText.h"
#include "ui/frmGeneral.h"
#include "ui/frmMainListTabs.h"
#include "ui/frmMainMeasureTab.h"
#include "common/Conventions.h"
#include "data/CsvExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

namespace vt27 {

// --- ConnectionView -------------------------------------------------------

void frmMain::SetMainVersion(const QString &text) { measureTab->lblVerMain->setText(text); }
void frmMain::SetSensorVersion(const QString &text) { measureTab->lblVerSensor->setText(text); }
QString frmMain::MainVersion() const { return measureTab->lblVerMain->text(); }
QString frmMain::SensorVersion() const { return measureTab->lblVerSensor->text(); }
QString frmMain::Caption() const { return windowTitle(); }

// Errors and warnings both reach the user through ShowMessage and differ only in kind; each checks
// AppClosing itself, so a failure reported after shutdown has begun is simply dropped.
void frmMain::ShowError(const QString &title, const QString &text)
{
    // Nothing is shown once shutdown has begun.
    if (!m_ctx.link.AppClosing())
        ShowMessage(this, {MessageKind::Error, title, text});
}

void frmMain::ShowWarning(const QString &title, const QString &text)
{
    if (!m_ctx.link.AppClosing())
        ShowMessage(this, {MessageKind::Warning, title, text});
}

// --- Busy state and status indicator --------------------------------------

void frmMain::SetControlsEnabled(bool enabled)
{
    frmMainMeasureTab &t = *measureTab;
    // EnablesFor turns the busy flag and the two manual ticks (range and graph scale) into
    // per-group switches, so the range lists and scale boxes can stay off while everything else is
    // enabled; each field is then applied to a fixed set of controls below.
    const MeasureTabEnables e = EnablesFor(enabled, t.Check3->isChecked(), t.chkGRAPH0->isChecked());
    t.Command2->setEnabled(e.loadAndStart);
    t.Command3->setEnabled(e.loadAndStart);
    t.Command4->setEnabled(e.stop);
    for (QPushButton *b : {t.Command5, t.Command6, t.Command7, t.Command8, t.Command9, t.Command10})
        b->setEnabled(e.settingsButtons);
    for (QCheckBox *c : {t.Check1, t.Check2, t.chkSensor, t.chkCSV, t.Check3})
        c->setEnabled(e.checkBoxes);
    t.Combo1->setEnabled(e.rangeLists);
    t.Combo2->setEnabled(e.rangeLists);
    t.chkGRAPH0->setEnabled(e.graphCheck);
    for (QLineEdit *box : t.TextB)
        box->setEnabled(e.scaleBoxes);
    // One switch covers the View Graph button, both upload-tab buttons, Command11 and both tester
    // buttons, so they are locked out together.
    for (QPushButton *b : {t.btnGRAPH0, graphTab->btnUPLOAD[0], graphTab->btnUPLOAD[1], Command11,
                           testerTab->btnTESTER, testerTab->Command12})
        b->setEnabled(e.otherButtons);
}

void frmMain::UpdateStatusIndicator()
{
    // m_status.Update gives back an empty result when the label needs no change; otherwise a look
    // with text, point size and two packed colours.
    const auto look = m_status.Update(m_ctx.link.State(), IsJapanese(), m_globals.statusColors);
    if (!look)
        return;
    QLabel *status = measureTab->lblStatus;
    // The font is fitted to the label's inner rectangle before the text is set, so a long status
    // word shrinks in half points instead of touching the border.
    status->setFont(FittingFont(status->font(), look->pointSize, look->text, status->contentsRect().size()));
    status->setText(look->text);
    QPalette p = status->palette();
    p.setColor(QPalette::WindowText, QColor(RedOf(look->foreground), GreenOf(look->foreground), BlueOf(look->foreground)));
    p.setColor(QPalette::Window, QColor(RedOf(look->background), GreenOf(look->background), BlueOf(look->background)));
    status->setPalette(p);
    // repaint() paints at once instead of waiting for the event loop, so the new state is visible
    // before control returns to it.
    status->repaint();
}

// --- Controls the operations read and set ----------------------------------

bool frmMain::SaveDataChecked() const { return measureTab->Check2->isChecked(); }
bool frmMain::ManualRangeChecked() const { return measureTab->Check3->isChecked(); }
QString frmMain::VoltageRangeText() const { return measureTab->Combo1->currentText(); }
QString frmMain::CurrentRangeText() const { return measureTab->Combo2->currentText(); }
bool frmMain::UseSensorUnitChecked() const { return measureTab->chkSensor->isChecked(); }

// Ticking alone does not enable the lists here, so both combos are switched to match and the
// choice is recorded in the settings.
void frmMain::SetManualRangeChecked(bool checked)
{
    measureTab->Check3->setChecked(checked);
    measureTab->Combo1->setEnabled(checked);
    measureTab->Combo2->setEnabled(checked);
    StoreManualRange(m_globals.settings, checked);
}

// Out-of-range indices, such as 5 on a five-item list, change nothing and return false; on success
// the range is stored by its text, not its index.
bool frmMain::SelectVoltageRangeIndex(int index)
{
    if (index < 0 || index >= measureTab->Combo1->count())
        return false;
    measureTab->Combo1->setCurrentIndex(index);
    StoreVoltageRange(m_globals.settings, measureTab->Combo1->currentText());
    return true;
}

// Same rule as the voltage list: false outside 0 to count minus one, and the chosen text is what
// the settings keep.
bool frmMain::SelectCurrentRangeIndex(int index)
{
    if (index < 0 || index >= measureTab->Combo2->count())
        return false;
    measureTab->Combo2->setCurrentIndex(index);
    StoreCurrentRange(m_globals.settings, measureTab->Combo2->currentText());
    return true;
}

void frmMain::SetUseSensorUnitChecked(bool checked)
{
    measureTab->chkSensor->setChecked(checked);
    StoreUseSensorUnit(m_globals.settings, checked);
}

// --- Windows the operations open -------------------------------------------

// Once shutdown has begun, an operation still unwinding opens no window.

void frmMain::ShowRecordGraph(const QString &path)
{
    if (!m_ctx.link.AppClosing())
        OpenRecordGraph(0, path);
}

void frmMain::RunLoadDialog(RecordLoader &loader)
{
    if (m_ctx.link.AppClosing())
        return;
    frmLoad dialog(this, loader);
    RunModal(dialog);
}

// During shutdown the answer is no without asking, and fYesNo is set as well, so the member and
// the return value always agree.
bool frmMain::AskEraseMeasuredData()
{
    if (m_ctx.link.AppClosing())
        return fYesNo = false;
    frmYesNo dialog(this);
    RunModal(dialog);
    fYesNo = dialog.fYesNo;
    return fYesNo;
}

QString frmMain::UploadNumberText() const
{
    return graphTab->txtUPLOAD->text();
}

QString frmMain::FirstSelectedDataFile() const
{
    // Only the first selected position is used; with no selection the result is an empty string,
    // otherwise the data folder joined with that entry's file name.
    const auto positions = m_globals.selection.selectedPositions(m_globals.index.size());
    if (positions.empty())
        return {};
    return JoinPath(m_globals.settings.DataFolder, m_globals.index.Entries[std::size_t(positions.front())].FileName);
}

// An older upload window is finished first, so this call never leaves two open; the new one is
// non-modal and deletes itself on close, and progress reaches it through SetProgress until
// CloseUploadWindow.
void frmMain::ShowUploadWindow(const QString &caption)
{
    CloseUploadWindow();
    m_upload = new frmUPLOAD(this);
    m_upload->setAttribute(Qt::WA_DeleteOnClose);
    m_upload->setModal(false);
    m_upload->setWindowTitle(caption);
    m_upload->show();
}

void frmMain::SetUploadProgress(const QString &label)
{
    if (m_upload)
        m_upload->SetProgress(label);
}

void frmMain::CloseUploadWindow()
{
    if (m_upload)
        m_upload->done(QDialog::Accepted);
    m_upload.clear();
}

// Unlike the upload window, the erase window is modal: ArmErase hands it the label and the erase
// callback, and this call returns only after the window closes.
void frmMain::RunEraseWindow(const QString &caption, const QString &label, const std::function<void()> &erase)
{
    if (m_ctx.link.AppClosing())
        return;
    frmUPLOAD window(this);
    window.setWindowTitle(caption);
    window.ArmErase(label, erase);
    RunModal(window);
}

void frmMain::RefillTesterList()
{
    QTableWidget *grid = testerTab->MSFlexGrid4;
    // Row 0 of the grid rows is the header row, shown by the grid's header.
    const auto rows = TesterGridRows(m_ctx.state.TesterRecords);
    // Clearing to zero rows first drops the old items; the new count leaves out the header row,
    // and max keeps it at 0 when TesterGridRows returns nothing. With four rows, grid rows 0 to 2
    // get rows 1 to 3, and cells past the grid's column count are skipped.
    grid->setRowCount(0);
    grid->setRowCount(std::max(0, int(rows.size()) - 1));
    for (int r = 1; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[std::size_t(r)].size()) && c < grid->columnCount(); ++c)
            grid->setItem(r - 1, c, new QTableWidgetItem(rows[std::size_t(r)][c]));
}

// --- List tabs ---------------------------------------------------------------

void frmMain::connectListTabs()
{
    frmMainGraphTab &g = *graphTab;
    for (QCheckBox *box : g.chkCURVE) {
        // View Graph on the Graph tab is enabled only while at least one curve box is ticked; each
        // click rescans every box instead of keeping a count.
        connect(box, &QCheckBox::clicked, this, [&g] {
            bool any = false;
            for (QCheckBox *c : g.chkCURVE)
                any = any || c->isChecked();
            g.btnGRAPH1->setEnabled(any);
        });
    }
    connect(g.chkGRAPH1, &QCheckBox::clicked, this, [&g](bool on) {
        for (QLineEdit *box : g.TextB)
            box->setEnabled(on);
    });
    for (int i = 0; i < 2; ++i) {
        SelectAllOnFocus(g.TextB[std::size_t(i)]);
        // The box index is passed along so NormalizeScaleBoxText knows which of the two scale
        // fields it is normalising when focus leaves it.
        NormalizeOnFocusLoss(g.TextB[std::size_t(i)], [i](const QString &text) { return NormalizeScaleBoxText(i, text); });
    }
    connect(g.btnGRAPH1, &QPushButton::clicked, this, [this, &g] {
        // With CheckPaintOver ticked every selected record goes to the superimposed window;
        // otherwise only the first selected record is opened, its name kept as the current
        // record's file name, with source 1 so the Graph tab's scale controls apply.
        if (g.CheckPaintOver->isChecked()) {
            OpenMultiGraph(this, m_globals, g);
            return;
        }
        const auto positions = m_globals.selection.selectedPositions(m_globals.index.size());
        if (positions.empty())
            return;
        const DataIndexEntry &entry = m_globals.index.Entries[std::size_t(positions.front())];
        m_globals.record.FileName = entry.FileName;
        OpenRecordGraph(1, JoinPath(m_globals.settings.DataFolder, entry.FileName));
    });
    connect(g.btnANALYSIS, &QPushButton::clicked, this, [this] {
        QStringList paths;
        for (int position : m_globals.selection.selectedPositions(m_globals.index.size()))
            paths << JoinPath(m_globals.settings.DataFolder, m_globals.index.Entries[std::size_t(position)].FileName);
        if (frmAnalysis *window = OpenAnalysisWindow(this, paths, m_globals.parameters))
            m_analysis = window;
    });
    connect(irrTab->btnGRAPH2, &QPushButton::clicked, this, [this] {
        IrrGraphSources sources;
        sources.index = &m_globals.index;
        sources.selection = &m_globals.selection;
        const DayListGrid *grid = irrTab->list.grid;
        sources.gridRows = grid->rowCount();
        if (grid->rowCount() > 0)
            sources.firstRowPosition = grid->text(0, 0);
        // When several curve options are ticked the last one wins; with none ticked kind keeps its
        // default.
        for (int k = 0; k < int(irrTab->optIrrCurve.size()); ++k)
            if (irrTab->optIrrCurve[std::size_t(k)]->isChecked())
                sources.kind = k;
        sources.includeLow = irrTab->list.includeLow->isChecked();
        sources.irradianceThreshold = m_globals.parameters.IrradianceThreshold;
        sources.colours = m_globals.settings.CurveColors;
        sources.print = m_globals.print;
        OpenIrrGraphWindow(this, sources);
    });
    SelectAllOnFocus(g.txtUPLOAD);
    NormalizeOnFocusLoss(g.txtUPLOAD, NormalizeUploadNumber);
    connect(g.btnUPLOAD[0], &QPushButton::clicked, this, [this] { StartUploadOrErase(m_ctx, UploadMode::Upload); });
    connect(g.btnUPLOAD[1], &QPushButton::clicked, this, [this] { StartUploadOrErase(m_ctx, UploadMode::EraseUploaded); });
    connect(testerTab->btnTESTER, &QPushButton::clicked, this, [this] { TesterDownloadButton(m_ctx); });
    connectDayLists();
    connectSaveTab();
}

// --- Dialogs of the first tab ------------------------------------------------

void frmMain::OpenGeneral()
{
    frmGeneral dialog(this, m_globals.settings, m_globals.programFolder, m_ctx.link, SystemPortNames(UsesComNames()),
                      UsesComNames());
    RunModal(dialog);
}

void frmMain::OpenParameters()
{
    frmParameter dialog(this, m_ctx);
    RunModal(dialog);
}

void frmMain::OpenIrradiance()
{
    frmRadiation dialog(this, m_ctx);
    RunModal(dialog);
}

void frmMain::OpenTemperature()
{
    frmTemp dialog(this, m_ctx);
    RunModal(dialog);
}

void frmMain::LoadParameterFileCommand()
{
    const auto path = ChooseFile(this, ParameterFileRequest(false));
    // A cancelled chooser, or a path for which IsExistingFile does not answer 1, leaves the
    // parameters untouched.
    if (!path || IsExistingFile(*path) != 1)
        return;
    LoadParameterFile(*path, m_globals.parameters);
}

void frmMain::SaveParameterFileCommand()
{
    const auto path = ChooseFile(this, ParameterFileRequest(true));
    // Saving has no existence test, so a new file name is accepted.
    if (!path)
        return;
    SaveParameterFile(*path, m_globals.parameters);
}

// --- Graph window ----------------------------------------------------------------

frmAnalysis *frmMain::AnalysisWindow() const
{
    return m_analysis.data();
}

frmGraph *frmMain::GraphWindow() const
{
    return m_graph.data();
}

void frmMain::ViewGraphOfLastMeasurement()
{
    // Nothing happens until a measurement has left a data file path; source 0 makes the Measure
    // tab's scale controls apply.
    if (m_ctx.state.LastDataFilePath.isEmpty())
        return;
    OpenRecordGraph(0, m_ctx.state.LastDataFilePath);
}

bool frmMain::OpenRecordGraph(int source, const QString &path)
{
    // The record is loaded before the old window is touched, so a bad path or unreadable file
    // leaves any open graph as it is and returns false.
    if (path.isEmpty() || !LoadDataFile(path, m_globals.record))
        return false;
    // A previous graph window is closed and deleted, so only one single-record graph exists at a
    // time.
    if (m_graph) {
        m_graph->close();
        delete m_graph.data();
    }
    SingleGraphInput input;
    input.record = m_globals.record;
    // The curve choice always comes from the Graph tab's boxes, whichever tab asked for the graph;
    // only the scale depends on source.
    for (int i = 0; i < kCurveKindCount; ++i)
        input.flags[std::size_t(i)] = graphTab->chkCURVE[std::size_t(i)]->isChecked();
    const bool manual = source == 0 ? measureTab->chkGRAPH0->isChecked() : graphTab->chkGRAPH1->isChecked();
    const auto &boxes = source == 0 ? measureTab->TextB : graphTab->TextB;
    // MakeGraphScale gets the manual tick and both box values; on the Measure tab box 0 holds
    // voltage and box 1 current.
    input.scale = MakeGraphScale(m_globals.record, manual, NumericValue(boxes[0]->text()), NumericValue(boxes[1]->text()));
    for (int i = 0; i < kCurveSlots; ++i)
        input.colours[std::size_t(i)] = m_globals.settings.CurveColors[std::size_t(i)];
    // The input is moved into the window together with the shared print settings, and the window
    // is kept in m_graph for GraphWindow.
    m_graph = new frmGraph(this, std::move(input), m_globals.print);
    m_graph->show();
    return true;
}

}  // namespace vt27
