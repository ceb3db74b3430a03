/*
 * Works out main-window display decisions as plain values: the status indicator's text, size and
 * colours, the enabled state of each Measure tab control group, the tab kept while busy, and the
 * normalized scale box text. StatusIndicatorState remembers the last state it drew, so the caller
 * repaints only when the state changes.
 */
#include "app/MainWindowRules.h"

#include "common/Conventions.h"
#include "graph/GraphTypes.h"
#include "common/UiText.h"

#include <algorithm>

namespace vt27 {

StatusLook StatusLookFor(DeviceState state, bool japanese, const std::array<Colour, 9> &colors)
{
    // The state is clamped to 0..3. The foreground comes from colour slot s and the background
    // from slot s + 5, so state 2 uses slots 2 and 7.
    const int s = std::clamp(static_cast<int>(state), 0, 3);
    StatusLook look;
    look.text = UiText(kStatusTextBaseId + s);
    look.pointSize = (!japanese && state == DeviceState::Communicating) ? 14 : 22;
    look.foreground = colors[std::size_t(s)];
    look.background = colors[std::size_t(s + 5)];
    return look;
}

std::optional<StatusLook> StatusIndicatorState::Update(DeviceState state, bool japanese,
                                                       const std::array<Colour, 9> &colors)
{
    // The initial 999 matches no state, so the first Update always returns a look.
    if (static_cast<int>(state) == m_lastShown)
        return std::nullopt;
    m_lastShown = static_cast<int>(state);
    return StatusLookFor(state, japanese, colors);
}

MeasureTabEnables EnablesFor(bool enabled, bool manualRangeTicked, bool manualScaleTicked)
{
    MeasureTabEnables e;
    e.loadAndStart = enabled;
    e.stop = !enabled;
    e.settingsButtons = enabled;
    e.checkBoxes = enabled;
    // Range lists and scale boxes also need their manual box ticked, so they stay disabled when it
    // is not, even while not busy.
    e.rangeLists = enabled && manualRangeTicked;
    e.graphCheck = enabled;
    e.scaleBoxes = enabled && manualScaleTicked;
    e.otherButtons = enabled;
    return e;
}

int TabAfterClick(int requestedTab, bool busy)
{
    return busy ? 0 : requestedTab;
}

QString NormalizeScaleBoxText(int boxIndex, const QString &text)
{
    const double v = NumericValue(text);
    // An even box index is a voltage box and an odd index is a current box; box 1, for example, is
    // limited by LimitManualCurrent.
    return QString::number(boxIndex % 2 == 0 ? LimitManualVoltage(v) : LimitManualCurrent(v));
}

}  // namespace vt27
