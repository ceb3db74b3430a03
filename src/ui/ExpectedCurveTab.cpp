/*
 * Compares each measurement record with the expected curve of a chosen module. The tab keeps one
 * analysis per record and shows them as table rows, with the plot and notes of the current record.
 * analyse is the central step: it reruns AnalyseRecord for every record with its remembered module
 * and the current uncertainty, then refills the table, module box, plot and notes in that order.
 * m_filling is set while code changes the table or combo box, so their change signals do not loop
 * back into selectRecord or chooseModule. m_current indexes both m_records and m_analyses, and is
 * -1 when there are no records.
 */
#include "ui/ExpectedCurveTab.h"

#include "analysis/ModuleData.h"
#include "common/UiText.h"
#include "settings/ProfileFile.h"
#include "settings/Settings.h"
#include "surface/ImageSurface.h"
#include "ui/frmModuleTable.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vt27 {

namespace {

const QString kSection = QStringLiteral("Expected Curve");
const QString kUncertaintyKey = QStringLiteral("Uncertainty");

// The default is used when the settings file does not load, the key is missing or not a number, or
// the value lies outside 0–50, which is the spin box's range.
double StoredUncertainty(const QString &home)
{
    ProfileFile file;
    if (file.load(SettingsFilePath(home)) != ProfileFile::LoadResult::Loaded)
        return kDefaultUncertaintyPercent;
    bool ok = false;
    const double v = file.value(kSection, kUncertaintyKey).value_or(QString()).toDouble(&ok);
    return ok && v >= 0 && v <= 50 ? v : kDefaultUncertaintyPercent;
}

void StoreUncertainty(const QString &home, double value)
{
    const QString path = SettingsFilePath(home);
    ProfileFile file;
    // Only an unreadable file skips the write, so a file that could not be parsed is not
    // overwritten.
    if (file.load(path) == ProfileFile::LoadResult::Unreadable)
        return;
    file.setValue(kSection, kUncertaintyKey, QString::number(value));
    file.save(path);
}

}  // namespace

ExpectedCurveTab::ExpectedCurveTab(QString programFolder, QWidget *parent)
    : QWidget(parent), m_home(std::move(programFolder))
{
    ModuleBox = new QComboBox(this);
    ModuleBox->setMinimumContentsLength(24);
    ModuleBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ModuleDataButton = new QPushButton(LocalizedCaption(6772, QStringLiteral("Module Data...")), this);
    UncertaintyBox = new QDoubleSpinBox(this);
    UncertaintyBox->setRange(0.0, 50.0);
    UncertaintyBox->setDecimals(1);
    UncertaintyBox->setSingleStep(0.5);
    // Set before valueChanged is connected below, so the stored value is neither written back nor
    // analysed at start-up.
    UncertaintyBox->setValue(StoredUncertainty(m_home));
    CsvButton = new QPushButton(LocalizedCaption(6774, QStringLiteral("Export CSV...")), this);
    PdfButton = new QPushButton(LocalizedCaption(6775, QStringLiteral("Export PDF...")), this);
    SummaryTable = new QTableWidget(this);
    SummaryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    SummaryTable->setSelectionMode(QAbstractItemView::SingleSelection);
    SummaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SummaryTable->verticalHeader()->setVisible(false);
    Plot = new QLabel(this);
    Plot->setMinimumSize(360, 260);
    Plot->setAlignment(Qt::AlignCenter);
    // An Ignored policy keeps the pixmap from dictating the label's size; resizeEvent redraws it
    // to fit instead.
    Plot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Notes = new QPlainTextEdit(this);
    Notes->setReadOnly(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(LocalizedCaption(6771, QStringLiteral("Module")), this));
    top->addWidget(ModuleBox, 1);
    top->addWidget(ModuleDataButton);
    top->addSpacing(12);
    top->addWidget(new QLabel(LocalizedCaption(6773, QStringLiteral("Measurement uncertainty [%]")), this));
    top->addWidget(UncertaintyBox);
    top->addStretch();
    top->addWidget(CsvButton);
    top->addWidget(PdfButton);

    auto *lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(Plot);
    lower->addWidget(Notes);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 2);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(SummaryTable);
    split->addWidget(lower);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // Index 0 is the "(none)" entry, which stands for no module and is passed on as an empty name.
    connect(ModuleBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            chooseModule(index <= 0 ? QString() : ModuleBox->itemText(index));
    });
    connect(UncertaintyBox, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        StoreUncertainty(m_home, v);
        analyse();
    });
    // Only the new row of currentCellChanged is taken; a row of -1 (nothing current) is ignored.
    connect(SummaryTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            selectRecord(row);
    });
    connect(ModuleDataButton, &QPushButton::clicked, this, [this] { editModules(); });
    connect(CsvButton, &QPushButton::clicked, this, [this] { askAndExport(false); });
    connect(PdfButton, &QPushButton::clicked, this, [this] { askAndExport(true); });
    // Must run before any analyse, which dereferences m_models; it also performs the first
    // analysis.
    reloadModules();
}

ExpectedCurveTab::~ExpectedCurveTab() = default;

void ExpectedCurveTab::setRecords(std::vector<MeasurementRecord> records, QStringList unreadable)
{
    m_records = std::move(records);
    m_unreadable = std::move(unreadable);
    // Each new set of records starts on its first record.
    m_current = m_records.empty() ? -1 : 0;
    analyse();
}

void ExpectedCurveTab::reloadModules()
{
    m_models = std::make_unique<ModuleModels>(LoadModuleTable(m_home));
    analyse();
}

void ExpectedCurveTab::analyse()
{
    // Rebuilt in full, so index r of m_analyses always matches m_records[r].
    m_analyses.clear();
    for (const MeasurementRecord &record : m_records)
        m_analyses.push_back(AnalyseRecord(record, RememberedModule(m_home, record.DeviceName), *m_models,
                                           UncertaintyBox->value()));
    fillTable();
    fillModuleBox();
    drawPlot();
    updateNotes();
}

void ExpectedCurveTab::fillTable()
{
    m_filling = true;
    const QStringList heading = SummaryHeading();
    // clear removes the headers as well as the items, so the headers are set again.
    SummaryTable->clear();
    SummaryTable->setColumnCount(int(heading.size()));
    SummaryTable->setHorizontalHeaderLabels(heading);
    SummaryTable->setRowCount(int(m_analyses.size()));
    for (int r = 0; r < int(m_analyses.size()); ++r) {
        const QStringList cells = SummaryRow(m_analyses[size_t(r)]);
        for (int c = 0; c < int(cells.size()); ++c)
            SummaryTable->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    SummaryTable->resizeColumnsToContents();
    // selectRow moves the current cell; the m_filling flag makes the connected slot ignore that
    // change.
    if (m_current >= 0)
        SummaryTable->selectRow(m_current);
    m_filling = false;
}

void ExpectedCurveTab::fillModuleBox()
{
    m_filling = true;
    ModuleBox->clear();
    ModuleBox->addItem(LocalizedCaption(6776, QStringLiteral("(none)")));
    for (const ModuleRating &m : m_models->table().modules())
        ModuleBox->addItem(m.Name);
    int index = 0;
    // A module name not found in the box gives -1, which is raised to 0 and shows "(none)".
    if (m_current >= 0)
        index = std::max(0, ModuleBox->findText(m_analyses[size_t(m_current)].ModuleName));
    ModuleBox->setCurrentIndex(index);
    // With no record there is nothing to assign a module to.
    ModuleBox->setEnabled(m_current >= 0);
    m_filling = false;
}

void ExpectedCurveTab::selectRecord(int row)
{
    if (row < 0 || row >= int(m_analyses.size()))
        return;
    m_current = row;
    // Guarded because selectRow emits currentCellChanged, which would call selectRecord again.
    m_filling = true;
    SummaryTable->selectRow(row);
    m_filling = false;
    // No new analysis is needed: choosing a row changes no module.
    fillModuleBox();
    drawPlot();
    updateNotes();
}

void ExpectedCurveTab::chooseModule(const QString &name)
{
    if (m_current < 0)
        return;
    // The module is remembered per device name; the full analyse that follows updates every record
    // of that device.
    RememberModule(m_home, m_records[size_t(m_current)].DeviceName, name);
    analyse();
}

void ExpectedCurveTab::drawPlot()
{
    if (m_current < 0) {
        Plot->clear();
        return;
    }
    // Example: a 400 × 300 label gives a 6000 × 4500 twip surface, with 15 twips per pixel;
    // smaller labels are drawn at 360 × 260.
    const QSize size = Plot->size().expandedTo(QSize(360, 260));
    const double ratio = Plot->devicePixelRatioF();
    ImageSurface surface(size.width() * kTwipsPerScreenPixel, size.height() * kTwipsPerScreenPixel, ratio);
    // Leaves a 60-twip margin on each side, which is 4 pixels.
    DrawExpectedPlot(surface, 60, 60, surface.width() - 120, surface.height() - 120, m_analyses[size_t(m_current)]);
    QPixmap pixmap = QPixmap::fromImage(surface.image());
    pixmap.setDevicePixelRatio(ratio);
    Plot->setPixmap(pixmap);
}

void ExpectedCurveTab::updateNotes()
{
    QStringList lines;
    if (m_current >= 0) {
        const RecordAnalysis &a = m_analyses[size_t(m_current)];
        // A status line is added only when the module could not be compared.
        if (a.Status != ModuleStatus::Compared)
            lines << StatusText(a);
        // Text 6734 is shown when the analysis found no irregularities.
        if (a.Figures.Flags.empty())
            lines << UiText(6734);
        int number = 1;
        for (const Irregularity &f : a.Figures.Flags)
            lines << QStringLiteral("%1. %2").arg(number++).arg(FlagText(f));
        // A single power maximum is not listed; two or more are listed with their voltages to one
        // decimal.
        if (a.Figures.PowerMaxima.size() > 1) {
            QStringList voltages;
            for (const double v : a.Figures.PowerMaxima)
                voltages << QString::number(v, 'f', 1);
            lines << UiText(6735).arg(a.Figures.PowerMaxima.size()).arg(voltages.join(QStringLiteral(", ")));
        }
    }
    // Unreadable files and bad module rows are listed even when no record is current.
    if (!m_unreadable.isEmpty())
        lines << UiText(6781).arg(m_unreadable.join(QStringLiteral(", ")));
    const auto bad = m_models->table().badRows();
    if (!bad.empty()) {
        lines << UiText(6782);
        for (const ModuleTableRow *row : bad)
            lines << ModuleRowProblemText(*row);
    }
    Notes->setPlainText(lines.join(u'\n'));
}

void ExpectedCurveTab::editModules()
{
    frmModuleTable dialog(this, m_home);
    // The module table is reloaded, and everything reanalysed, only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        reloadModules();
}

bool ExpectedCurveTab::exportCsv(const QString &path)
{
    return WriteSummaryCsv(path, m_analyses);
}

bool ExpectedCurveTab::exportPdf(const QString &path)
{
    return WriteSummaryPdf(path, m_analyses, UncertaintyBox->value());
}

void ExpectedCurveTab::askAndExport(bool pdf)
{
    const QString filter = pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("CSV (*.csv)");
    // Opens in the program folder; an empty path means the user cancelled.
    const QString path = QFileDialog::getSaveFileName(this, QString(), m_home, filter);
    if (path.isEmpty())
        return;
    if (!(pdf ? exportPdf(path) : exportCsv(path)))
        QMessageBox::critical(this, window()->windowTitle(), UiText(6783).arg(path));
}

void ExpectedCurveTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Redrawn after the base handler so the plot takes the new size.
    drawPlot();
}

}  // namespace vt27
