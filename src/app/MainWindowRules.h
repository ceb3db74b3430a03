#pragma once
// The main window's rules that need no window: the status indicator's look,
// the busy state of the Measure tab's controls, the tab rule while busy, the
// version label and the manual graph scale boxes.

#include "device/DeviceState.h"
#include "common/AppTables.h"

#include <QString>
#include <array>
#include <optional>

namespace vt27 {

constexpr int kStatusTextBaseId = 190;

struct StatusLook {
    QString text;
    int pointSize = 22;
    Colour foreground = 0;
    Colour background = 0;
};

// Text 190 + state; 14 points for "Communicating" in English, else 22.
StatusLook StatusLookFor(DeviceState state, bool japanese, const std::array<Colour, 9> &statusColors);

// Redraws only on a change; the first call always draws.
class StatusIndicatorState {
public:
    std::optional<StatusLook> Update(DeviceState state, bool japanese, const std::array<Colour, 9> &statusColors);
    int LastShownState() const { return m_lastShown; }

private:
    int m_lastShown = 999;
};

// What SetControlsEnabled gives each group of controls.
struct MeasureTabEnables {
    bool loadAndStart = true;      // Command2, Command3
    bool stop = false;             // Command4
    bool settingsButtons = true;   // Command5..Command10
    bool checkBoxes = true;        // Check1, Check2, chkSensor, chkCSV, Check3
    bool rangeLists = true;        // Combo1, Combo2
    bool graphCheck = true;        // chkGRAPH(0)
    bool scaleBoxes = true;        // TextB(0), TextB(1)
    bool otherButtons = true;      // btnGRAPH(0), btnUPLOAD(0/1), Command11, btnTESTER, Command12
};
MeasureTabEnables EnablesFor(bool enabled, bool manualRangeTicked, bool manualScaleTicked);

// The tab a click leaves current: tab 0 while busy.
int TabAfterClick(int requestedTab, bool busy);

inline const QString kVersionLabelText = QStringLiteral("Ver.01.001");

// A manual graph scale box losing the focus: the value rounded half to even,
// within 1..9999 (voltage boxes, even index) or 1..99 (current boxes).
QString NormalizeScaleBoxText(int boxIndex, const QString &text);

}  // namespace vt27
