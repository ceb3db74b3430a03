/*
 * Holds the STC page: a form of correction parameters whose visible rows depend on the chosen
 * procedure, and a table and plot recomputed from the records whenever a field's editing finishes.
 * The fields are the only store of the parameters. Parameters parses them; SetParameters writes
 * them back and then calls procedureChanged, which hides rows, drops the last estimate and calls
 * refresh. Estimate runs the estimation and writes its parameters into the fields, and only then
 * stores and shows the outcome, because SetParameters clears it.
 */
#include "ui/frmAnalysisStcTab.h"

#include "analysis/AnalysisPlot.h"
#include "common/Conventions.h"
#include "common/UiText.h"
#include "settings/ParameterFile.h"
#include "surface/ImageSurface.h"
#include "surface/PdfSurface.h"
#include "ui/Dialogs.h"
#include "ui/LocalizeForm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vt27 {

namespace {

// The plot size in twips; it is converted to screen pixels for the label and passed as the drawing
// size to each surface.
constexpr double kPlotWidth = 9600;    // twips
constexpr double kPlotHeight = 4800;
constexpr int kColumns = 8;            // texts 6421..6428

// Six significant digits: 0.0412345678 shows as 0.0412346, so a value read back from a field can
// differ slightly from the computed one.
QString Shown(double value)
{
    return QString::number(value, 'g', 6);
}

QString Percent(double fraction)
{
    // Shows a fraction as a percent with two decimals; 0.0315 gives 3.15.
    return FormatFixed(100.0 * fraction, 2);
}

int Count(const QLineEdit *box, int minimum)
{
    // The box's value is rounded and clamped to the range from minimum to 32767; "-3" with minimum
    // 0 gives 0, and "40000" gives 32767.
    return std::clamp(RoundToInt32(NumericValue(box->text())), minimum, 32767);
}

QString EstimateOutcome(const ParameterEstimate &e)
{
    // A determined value gives the method's text with the value and the record count. Otherwise
    // the reason picks the text, and NotInProcedure and None share the generic one.
    if (e.determined())
        return UiText(e.method == EstimateMethod::StandardRule ? 6437 : 6438).arg(Shown(e.value)).arg(e.records);
    switch (e.why) {
    case Undetermined::OneIrradiance: return UiText(6439);
    case Undetermined::OneTemperature: return UiText(6440);
    case Undetermined::TooFewRecords: return UiText(6441);
    case Undetermined::NotInProcedure:
    case Undetermined::None: break;
    }
    return UiText(6442);
}

}  // namespace

frmAnalysisStcTab::frmAnalysisStcTab(QWidget *parent, const std::vector<MeasurementRecord> &records,
                                     const PvParameters &base)
    : QWidget(parent), m_records(records), m_base(base)
{
    auto *settings = new QGroupBox(this);
    SetTextId(settings, 6403);
    m_form = new QFormLayout(settings);
    ProcedureBox = new QComboBox(settings);
    for (int id : {6404, 6405, 6406})
        ProcedureBox->addItem(UiText(id));
    m_form->addRow(ProcedureBox);
    // Each field gets a tagged caption and recomputes the table when its editing finishes; the
    // form rows follow the order of the calls below.
    const auto field = [&](int id) {
        auto *box = new QLineEdit(settings);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(110);
        m_form->addRow(TaggedLabel(settings, id, QRect()), box);
        connect(box, &QLineEdit::editingFinished, this, &frmAnalysisStcTab::refresh);
        return box;
    };
    AlphaBox = field(6407);
    BetaBox = field(6408);
    AlphaRelBox = field(6409);
    BetaRelBox = field(6410);
    VocFactorBox = field(6413);
    BandGapBox = field(6414);
    CellsBox = field(6415);
    RsBox = field(6411);
    KappaBox = field(6412);
    SeriesBox = field(6416);
    ParallelBox = field(6417);

    EstimateButton = new QPushButton(this);
    SetTextId(EstimateButton, 6418);
    SaveCsvButton = new QPushButton(this);
    SetTextId(SaveCsvButton, 6419);
    SaveGraphButton = new QPushButton(this);
    SetTextId(SaveGraphButton, 6420);
    SaveParameterButton = new QPushButton(this);
    SetTextId(SaveParameterButton, 6432);
    EstimateText = new QPlainTextEdit(this);
    EstimateText->setReadOnly(true);
    // Leaves room for the up to four lines that showEstimate writes.
    EstimateText->setMinimumHeight(6 * fontMetrics().lineSpacing());
    SpreadLabel = new QLabel(this);
    SpreadLabel->setWordWrap(true);

    auto *left = new QVBoxLayout;
    left->addWidget(settings);
    left->addWidget(EstimateButton);
    // The outcome takes the free height: procedure 2 reports three values.
    left->addWidget(EstimateText, 1);
    left->addWidget(SaveCsvButton);
    left->addWidget(SaveGraphButton);
    left->addWidget(SaveParameterButton);

    Grid = new QTableWidget(0, kColumns, this);
    QStringList headings;
    for (int id = 6421; id < 6421 + kColumns; ++id)
        headings << UiText(id);
    Grid->setHorizontalHeaderLabels(headings);
    Grid->verticalHeader()->setVisible(false);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Row height is the font height plus 6 pixels, so rows follow the font.
    Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    PlotLabel = new QLabel(this);
    // With 15 twips per pixel the label is 640 by 320 pixels.
    PlotLabel->setFixedSize(int(kPlotWidth / kTwipsPerScreenPixel), int(kPlotHeight / kTwipsPerScreenPixel));

    auto *right = new QVBoxLayout;
    right->addWidget(Grid, 1);
    right->addWidget(SpreadLabel);
    right->addWidget(PlotLabel, 0, Qt::AlignHCenter);

    auto *top = new QHBoxLayout(this);
    top->addLayout(left, 0);
    top->addLayout(right, 1);

    connect(ProcedureBox, &QComboBox::currentIndexChanged, this, &frmAnalysisStcTab::procedureChanged);
    connect(EstimateButton, &QPushButton::clicked, this, &frmAnalysisStcTab::Estimate);
    connect(SaveCsvButton, &QPushButton::clicked, this, [this] {
        // The file is chosen first. Cancelling the picker saves nothing and shows no message; only
        // a failed write shows one.
        FileRequest request{true, UiText(6419), UiText(6446), QStringLiteral("csv"), {}};
        if (const auto path = ChooseFile(this, request); path && !SaveCsv(*path))
            ShowMessage(this, {MessageKind::Error, window()->windowTitle(), UiText(6445)});
    });
    connect(SaveGraphButton, &QPushButton::clicked, this, [this] {
        FileRequest request{true, UiText(6420), UiText(6447), QStringLiteral("png"), {}};
        if (const auto path = ChooseFile(this, request); path && !SaveGraph(*path))
            ShowMessage(this, {MessageKind::Error, window()->windowTitle(), UiText(6445)});
    });
    connect(SaveParameterButton, &QPushButton::clicked, this, [this] {
        // Parameter files are written only for procedure 1, matching the button being enabled only
        // then.
        if (Parameters().procedure != StcProcedure::One) {
            ShowMessage(this, {MessageKind::Warning, window()->windowTitle(), UiText(6448)});
            return;
        }
        if (const auto path = ChooseFile(this, ParameterFileRequest(true)); path && !SaveParameters(*path))
            ShowMessage(this, {MessageKind::Error, window()->windowTitle(), UiText(6445)});
    });

    // Prefills the fields from the records for procedure 1; SetParameters then runs the first
    // refresh, so the table and plot are filled from the start.
    SetParameters(ParametersFromRecords(m_records, StcProcedure::One));
}

ProcedureParameters frmAnalysisStcTab::Parameters() const
{
    ProcedureParameters p;
    // Combo index 0 is One, 1 is Two and 2 is Four; an index of -1 (no selection) clamps to One.
    const StcProcedure procedures[] = {StcProcedure::One, StcProcedure::Two, StcProcedure::Four};
    p.procedure = procedures[std::clamp(ProcedureBox->currentIndex(), 0, 2)];
    p.alpha = NumericValue(AlphaBox->text());
    p.beta = NumericValue(BetaBox->text());
    p.alphaRel = NumericValue(AlphaRelBox->text());
    p.betaRel = NumericValue(BetaRelBox->text());
    p.rs = NumericValue(RsBox->text());
    p.kappa = NumericValue(KappaBox->text());
    p.voltageFactor = NumericValue(VocFactorBox->text());
    p.bandGap = NumericValue(BandGapBox->text());
    // The cell count must be at least 1, while the series and parallel counts may be 0.
    p.cellsPerModule = Count(CellsBox, 1);
    p.series = Count(SeriesBox, 0);
    p.parallel = Count(ParallelBox, 0);
    return p;
}

void frmAnalysisStcTab::SetParameters(const ProcedureParameters &p)
{
    {
        // Signals are blocked so the index change does not run procedureChanged before the fields
        // hold the new values; it runs once at the end instead.
        const QSignalBlocker quiet(ProcedureBox);
        ProcedureBox->setCurrentIndex(p.procedure == StcProcedure::One ? 0 : p.procedure == StcProcedure::Two ? 1 : 2);
    }
    AlphaBox->setText(Shown(p.alpha));
    BetaBox->setText(Shown(p.beta));
    AlphaRelBox->setText(Shown(p.alphaRel));
    BetaRelBox->setText(Shown(p.betaRel));
    RsBox->setText(Shown(p.rs));
    KappaBox->setText(Shown(p.kappa));
    VocFactorBox->setText(Shown(p.voltageFactor));
    BandGapBox->setText(Shown(p.bandGap));
    CellsBox->setText(QString::number(p.cellsPerModule));
    SeriesBox->setText(QString::number(p.series));
    ParallelBox->setText(QString::number(p.parallel));
    procedureChanged();
}

void frmAnalysisStcTab::procedureChanged()
{
    const StcProcedure procedure = Parameters().procedure;
    const bool one = procedure == StcProcedure::One, two = procedure == StcProcedure::Two,
               four = procedure == StcProcedure::Four;
    // Alpha shows for procedures 1 and 4, beta for 1 only, the relative coefficients and voltage
    // factor for 2, band gap and cell count for 4, and kappa for all but 4. Rs, series and
    // parallel always show.
    m_form->setRowVisible(AlphaBox, one || four);
    m_form->setRowVisible(BetaBox, one);
    m_form->setRowVisible(AlphaRelBox, two);
    m_form->setRowVisible(BetaRelBox, two);
    m_form->setRowVisible(VocFactorBox, two);
    m_form->setRowVisible(BandGapBox, four);
    m_form->setRowVisible(CellsBox, four);
    m_form->setRowVisible(KappaBox, !four);
    SaveParameterButton->setEnabled(one);
    // The shown estimate belongs to the old fields, so it is dropped before recomputing.
    m_estimate.reset();
    EstimateText->clear();
    refresh();
}

void frmAnalysisStcTab::refresh()
{
    // The whole table is rebuilt on every call, and each cell gets a new item.
    m_table = AnalyseRecords(m_records, Parameters());
    Grid->setRowCount(int(m_table.rows.size()));
    for (int r = 0; r < int(m_table.rows.size()); ++r) {
        const QStringList cells = AnalysisRowTexts(m_table.rows[std::size_t(r)]);
        for (int c = 0; c < kColumns; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Columns from index 3 on are right-aligned; the first three stay left-aligned.
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, c, item);
        }
    }
    Grid->resizeColumnsToContents();
    SpreadLabel->setText(UiText(6434).arg(Percent(m_table.spreadOwn), Percent(m_table.spread)));

    // Drawn at the screen's device pixel ratio so the pixmap stays sharp on high-density screens.
    ImageSurface surface(kPlotWidth, kPlotHeight, devicePixelRatioF());
    DrawAnalysisPlot(surface, m_table);
    m_plot = surface.image();
    PlotLabel->setPixmap(QPixmap::fromImage(m_plot));
}

void frmAnalysisStcTab::Estimate()
{
    const EstimationResult result = EstimateParameters(m_records, Parameters());
    SetParameters(result.parameters);   // clears the previous outcome
    // Stored after SetParameters has reset m_estimate, so this outcome is the one kept.
    m_estimate = result;
    showEstimate();
}

void frmAnalysisStcTab::showEstimate()
{
    if (!m_estimate)
        return;
    const EstimationResult &e = *m_estimate;
    QStringList lines{UiText(6435).arg(EstimateOutcome(e.rs))};
    // The kappa line appears only when the procedure uses kappa, and the voltage-factor line only
    // for procedure 2.
    if (Parameters().usesKappa())
        lines << UiText(6436).arg(EstimateOutcome(e.kappa));
    if (Parameters().procedure == StcProcedure::Two)
        lines << UiText(6449).arg(EstimateOutcome(e.voltageFactor));
    // The last line gives the records used out of all records, and the spread before and after the
    // estimate.
    lines << UiText(6443)
                 .arg(e.recordsUsed)
                 .arg(m_records.size())
                 .arg(Percent(e.spreadBefore), Percent(e.spreadAfter));
    EstimateText->setPlainText(lines.join(u'\n'));
}

bool frmAnalysisStcTab::SaveCsv(const QString &path) const
{
    return WriteAnalysisCsv(path, m_table);
}

bool frmAnalysisStcTab::SaveGraph(const QString &path) const
{
    // The suffix, compared without regard to case, picks PDF for .pdf; any other suffix is written
    // as an image at twice the resolution.
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        PdfSurface page(path);
        DrawAnalysisPlot(page, m_table);
        return page.finish();
    }
    ImageSurface surface(kPlotWidth, kPlotHeight, 2.0);
    DrawAnalysisPlot(surface, m_table);
    return surface.save(path);
}

bool frmAnalysisStcTab::SaveParameters(const QString &path) const
{
    // The saved set is built from the window's base parameters together with this page's procedure
    // parameters.
    return SaveParameterFile(path, WithAnalysisParameters(m_base, Parameters()));
}

}  // namespace vt27
