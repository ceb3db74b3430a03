#pragma once
// Irradiance-relationship graphs: Voc, Isc, Pmax or FF of the selected
// records against their irradiance, one dot each.

#include "data/DataIndex.h"
#include "surface/Surface.h"
#include "common/AppTables.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace vt27 {

// Kind of the graph: the option ticked.
enum IrrKind : int { kIrrVoc = 0, kIrrIsc = 1, kIrrPmax = 2, kIrrFF = 3 };

// What the graph reads from one data list entry (the list's own texts).
struct IrrIndexEntry {
    QString FileName;   // empty ends the list
    bool Selected = false;
    QString TimeText;
    QString IrradianceText;
    QString VocText;
    QString IscText;
    QString PmaxText;
    QString FFText;
};

struct IrrPoint {
    QString Time;
    double Irradiance = 0, Voc = 0, Isc = 0, Pmax = 0, FF = 0;
    double value(int kind) const;
};

struct IrrPointSet {
    std::vector<IrrPoint> points;   // every selected entry kept, however many
    double MaxIrradiance = 0, MaxVoc = 0, MaxIsc = 0, MaxPmax = 0, MaxFF = 0;
    double maxValue(int kind) const;
};

// The texts of a data list entry (irradiance Er, Voc, Isc, Pm, FF).
IrrIndexEntry IrrEntryFrom(const DataIndexEntry &entry, bool selected);

// Walks the entries in order up to the first without a file name, keeping
// the selected ones; with includeLow false an entry whose irradiance is at
// most the threshold is left out.
IrrPointSet CollectIrrPoints(const std::vector<IrrIndexEntry> &entries, bool includeLow, double threshold);

struct IrrGraphInput {
    IrrPointSet points;
    int kind = kIrrVoc;
    QString dateText;   // the date text of the list's first row
    CurveColourTable colours = kDefaultCurveColors;
};

void DrawIrrGraph(Surface &surface, const IrrGraphInput &input, bool screen, std::int16_t leftOffset,
                  std::int16_t topOffset);

}  // namespace vt27
