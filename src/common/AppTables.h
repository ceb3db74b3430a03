#pragma once
// Application-wide tables and start values: the curve-kind names and colours,
// the status indicator colours and the print settings.

#include <QString>
#include <array>
#include <cstdint>

namespace vt27 {

// A colour as stored in the settings file: red + 256 x green + 65536 x blue.
using Colour = std::int32_t;
constexpr Colour Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
constexpr int RedOf(Colour c) { return c & 0xFF; }
constexpr int GreenOf(Colour c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(Colour c) { return (c >> 16) & 0xFF; }

constexpr int kCurveSlots = 13;
using CurveColourTable = std::array<Colour, kCurveSlots>;

// Names of the curve kinds, the keys of section Color. Slots 4 and 5 are
// named across the curves they colour ("I-T" colours the voltage-time curve).
extern const std::array<const char *, kCurveSlots> kCurveColorNames;
extern const CurveColourTable kDefaultCurveColors;

// Status indicator: text colours for DeviceState 0..3 in slots 0..3, slot 4
// unused, backgrounds for DeviceState s in slot s + 5.
extern const std::array<Colour, 9> kStatusColors;

struct PrintSettings {
    double PrintMarginTop = 0;
    double PrintMarginLeft = 0;
    double TwipsPerUnit = 1440.0;
    std::int16_t PrintInColour = 0;
    bool PrintRequested = false;
};

// Start values for the language: margins of 283.5 twips in millimetres
// (Japanese) or inches (English).
PrintSettings DefaultPrintSettings(bool japanese);

}  // namespace vt27
