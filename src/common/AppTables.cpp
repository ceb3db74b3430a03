/*
 * Defines the colour, name and print-default tables declared in the header; every colour is packed
 * with Rgb, so a 0 entry is black.
 */
#include "common/AppTables.h"

namespace vt27 {

const std::array<const char *, kCurveSlots> kCurveColorNames = {
    "I-V(Raw)", "P-V(Raw)", "I-V(Cnv)", "P-V(Cnv)", "I-T",      "V-T", "Diff",
    "",         "Irr-Voc",  "Irr-Isc",  "Irr-Pmax", "Irr-FF",   "",
};

const CurveColourTable kDefaultCurveColors = {
    Rgb(0, 0, 0),     Rgb(0, 255, 0), Rgb(255, 255, 0), Rgb(255, 0, 0), Rgb(0, 255, 255),
    Rgb(255, 0, 255), Rgb(0, 0, 255), Rgb(0, 0, 0),     Rgb(0, 0, 0),   Rgb(0, 255, 0),
    Rgb(255, 255, 0), Rgb(255, 0, 0), 0,
};

const std::array<Colour, 9> kStatusColors = {
    Rgb(255, 0, 0), Rgb(0, 255, 255), Rgb(0, 255, 0), Rgb(255, 255, 0), 0, 0, 0, 0, 0,
};

PrintSettings DefaultPrintSettings(bool japanese)
{
    PrintSettings p;
    // 56.7 twips per millimetre or 1440 per inch, so the 283.5-twip margins become 5 mm (Japanese)
    // or about 0.197 inch (English).
    p.TwipsPerUnit = japanese ? 56.7 : 1440.0;
    p.PrintMarginTop = 283.5 / p.TwipsPerUnit;
    p.PrintMarginLeft = 283.5 / p.TwipsPerUnit;
    p.PrintInColour = 0;
    p.PrintRequested = false;
    return p;
}

}  // namespace vt27
