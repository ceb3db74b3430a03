#pragma once
// What the superimposed graph window decides without widgets: which records
// it shows, what it reads from the Graph tab, how its controls are laid out
// and scrolled, and what a print leaves in the shared print settings.
// Lengths are twips.

#include "data/DataIndex.h"
#include "data/MeasurementRecord.h"
#include "graph/GraphTypes.h"
#include "surface/Surface.h"
#include "common/AppTables.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace vt27 {

// The designed places of the window's controls (client twips).
constexpr double kMultiViewportWidth = 12600;    // PictureDummy
constexpr double kMultiViewportHeight = 8055;
constexpr double kMultiCanvasWidth = 12000;      // PictureForMultiGraph before drawing
constexpr double kMultiCanvasHeight = 7500;
constexpr double kMultiButtonWidth = 1455;
constexpr double kMultiButtonHeight = 495;
constexpr double kMultiScrollBarThickness = 255;
constexpr double kMultiScrollStep = 1000;        // SmallChange and LargeChange
// Outer size of the window as designed.
constexpr double kMultiWindowWidth = 12855;
constexpr double kMultiWindowHeight = 8955;

struct MultiRecordLoad {
    std::vector<MeasurementRecord> records;   // at most ten, in list order
    QStringList unreadable;                   // file names that could not be loaded
};

// Walks the selected index positions upwards and loads each file from the
// data folder until ten records are held. A file that cannot be loaded is
// left out and named instead of showing the record loaded before it; it
// does not count towards the ten. Each record loaded becomes the current
// record, as every load does; a failed load leaves the current record as it
// was.
MultiRecordLoad LoadMultiRecords(const DataIndex &index, const SelectionFlags &selection,
                                 const QString &dataFolder, MeasurementRecord &current);

// The notice for records left out: the text and one file name a line, the
// first twenty names and then the count of all.
QString UnreadableRecordsText(const QStringList &fileNames);

// What the window reads from the Graph tab each time it draws.
struct MultiGraphControls {
    CurveFlags flags = kDefaultCurveFlags;
    ManualScale scale;
};

// Layout of the client area. When the area is smaller than the buttons
// need, `grow` is the client size to take first (the resize that follows
// lays the controls out).
struct MultiGraphLayout {
    bool grow = false;
    QSizeF growTo;
    QRectF print, close, viewport, hScroll, vScroll;
};
MultiGraphLayout LayOutMultiGraph(double clientWidth, double clientHeight);
// The smallest client area the buttons allow.
QSizeF MinimumMultiGraphClient();

// One scroll bar: enabled with maximum canvas - viewport - 1 when the canvas
// is longer than the viewport.
struct ScrollRange {
    bool enabled = false;
    int maximum = 0;
};
ScrollRange ScrollRangeFor(double canvasLength, double viewportLength);

// The drawing on a printed page, from the printable area's corner as on the
// canvas. A drawing larger than the page (a wide record table) is drawn
// smaller to fit instead of losing its last columns. Returns the scale used,
// 1 when the drawing fits.
double DrawMultiGraphPage(Surface &page, const std::vector<MeasurementRecord> &records,
                          const MultiGraphControls &controls);
// The scale that fits a drawing of `drawing` twips onto a page: 1 when it
// fits or the page's size is unknown.
double FitScale(QSizeF drawing, QSizeF page);

// The print dialog as the window prepares it from the shared settings:
// margins 0 (they cannot be edited and are not applied), the shared colour
// choice, no print requested yet.
PrintSettings MultiGraphPrintPreset(const PrintSettings &shared);
// After the dialog: only the colour choice goes back into the shared
// settings, printed or not; the margins the single-record windows use stay.
void StoreMultiGraphPrintChoice(PrintSettings &shared, const PrintSettings &dialogResult);

}  // namespace vt27
