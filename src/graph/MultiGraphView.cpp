/*
 * Decides the superimposed graph window's behaviour without widgets: which selected records it
 * loads, the notice for files that failed, where its buttons, viewport and scroll bars go, and how
 * a page print is scaled. LoadMultiRecords fills the records that DrawMultiGraphPage and the
 * canvas drawing later take. LayOutMultiGraph works in two passes: it may first ask for a larger
 * client area and lays out the controls only once the area is large enough. Printing runs through
 * MultiGraphPrintPreset before the dialog and StoreMultiGraphPrintChoice after it.
 */
#include "graph/MultiGraphView.h"

#include "common/Conventions.h"
#include "data/Convert.h"
#include "data/DataFile.h"
#include "graph/MultiGraph.h"
#include "surface/ScaledSurface.h"
#include "surface/RecordingSurface.h"
#include "common/ProgramFolder.h"
#include "common/UiText.h"

#include <algorithm>

namespace vt27 {

namespace {
constexpr int kUnreadableRecordsText = 6300;
// A long list would push the message box's button off the screen.
// Gaps of the designed layout: around the buttons, and the least room left
// between the two buttons side by side or above them.
constexpr double kGap = 90;
constexpr double kButtonsWidthExtra = 270;
constexpr double kButtonsHeightExtra = 180;
}  // namespace

MultiRecordLoad LoadMultiRecords(const DataIndex &index, const SelectionFlags &selection,
                                 const QString &dataFolder, MeasurementRecord &current)
{
    MultiRecordLoad load;
    // The cap is checked before each load, so files that fail do not use up any of the ten places.
    for (int position : selection.selectedPositions(int(index.size()))) {
        if (int(load.records.size()) >= kMaxMultiRecords)
            break;
        const QString &name = index.Entries[std::size_t(position)].FileName;
        // A failed load may leave a record half overwritten: load aside.
        MeasurementRecord record;
        if (!LoadDataFile(JoinPath(dataFolder, name), record)) {
            load.unreadable << name;
            continue;
        }
        record.FileName = name;
        // Copied into current before the move below, so current ends as the last record that
        // loaded.
        current = record;
        load.records.push_back(std::move(record));
    }
    return load;
}

QString UnreadableRecordsText(const QStringList &fileNames)
{
    // The text and the file list are joined by a CRLF line break.
    return UiText(kUnreadableRecordsText) + QStringLiteral("\r\n") + NamedFileList(fileNames);
}

QSizeF MinimumMultiGraphClient()
{
    // With the designed sizes this is 2 x 1455 + 270 = 3180 by 3 x 495 + 180 = 1665 twips.
    return {2 * kMultiButtonWidth + kButtonsWidthExtra, 3 * kMultiButtonHeight + kButtonsHeightExtra};
}

MultiGraphLayout LayOutMultiGraph(double clientWidth, double clientHeight)
{
    MultiGraphLayout layout;
    const QSizeF least = MinimumMultiGraphClient();
    // Width is checked first and only the width grows. A client that is too small both ways
    // therefore grows its height on the next pass, after the resize.
    if (least.width() > clientWidth) {
        layout.grow = true;
        layout.growTo = QSizeF(least.width(), clientHeight);
        return layout;
    }
    if (least.height() > clientHeight) {
        layout.grow = true;
        layout.growTo = QSizeF(clientWidth, least.height());
        return layout;
    }
    // For a 12855 x 8400 client: buttonTop = 8400 - 495 - 90 = 7815, close sits at x 11310, the
    // bars' width is 12600 and the horizontal bar's top is 7470.
    const double buttonTop = clientHeight - kMultiButtonHeight - kGap;
    layout.close = QRectF(clientWidth - kMultiButtonWidth - kGap, buttonTop, kMultiButtonWidth, kMultiButtonHeight);
    layout.print = QRectF(kGap, buttonTop, kMultiButtonWidth, kMultiButtonHeight);
    const double barsWidth = clientWidth - kMultiScrollBarThickness;
    const double hScrollTop = buttonTop - kGap - kMultiScrollBarThickness;
    layout.viewport = QRectF(0, 0, barsWidth, hScrollTop);
    layout.hScroll = QRectF(0, hScrollTop, barsWidth, kMultiScrollBarThickness);
    layout.vScroll = QRectF(barsWidth, 0, kMultiScrollBarThickness, hScrollTop);
    return layout;
}

ScrollRange ScrollRangeFor(double canvasLength, double viewportLength)
{
    const double d = canvasLength - viewportLength - 1;
    // Written as !(d > 0) so that a NaN length also disables the bar. For example, a 12000 canvas
    // in a 10000 viewport gives a maximum of 1999.
    if (!(d > 0))
        return {};
    return {true, RoundToInt32(d)};
}

double FitScale(QSizeF drawing, QSizeF page)
{
    // QSizeF::isEmpty is true for a zero or negative side, which keeps the divisions below from
    // dividing by zero.
    if (!(page.width() > 0) || !(page.height() > 0) || drawing.isEmpty())
        return 1.0;
    return std::min({1.0, page.width() / drawing.width(), page.height() / drawing.height()});
}

double DrawMultiGraphPage(Surface &page, const std::vector<MeasurementRecord> &records,
                          const MultiGraphControls &controls)
{
    // Laid out once aside, with the same text measure as the page.
    RecordingSurface probe(TextMetrics::Real, 0, 0);
    // Viewport 0 by 0 sets no lower bound, so the measured size is the drawing plus its margins
    // alone. For example, a drawing 15000 wide on a 12000 page gives k = 0.8.
    const QSizeF drawing = DrawMultiGraphCanvas(probe, records, controls.flags, controls.scale, 0, 0);
    const double k = FitScale(drawing, QSizeF(page.width(), page.height()));
    if (k >= 1.0) {
        DrawMultiGraphCanvas(page, records, controls.flags, controls.scale, 0, 0);
        return 1.0;
    }
    ScaledSurface scaled(page, k);
    DrawMultiGraphCanvas(scaled, records, controls.flags, controls.scale, 0, 0);
    return k;
}

PrintSettings MultiGraphPrintPreset(const PrintSettings &shared)
{
    PrintSettings preset = shared;
    // The window does not apply margins, so the dialog shows them as 0.
    preset.PrintMarginTop = 0;
    preset.PrintMarginLeft = 0;
    preset.PrintRequested = false;
    return preset;
}

void StoreMultiGraphPrintChoice(PrintSettings &shared, const PrintSettings &dialogResult)
{
    // Only the colour choice is copied back, so the margins the shared settings already hold are
    // kept.
    shared.PrintInColour = dialogResult.PrintInColour;
}

}  // namespace vt27
