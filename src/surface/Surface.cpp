/*
 * Draws box as four line calls, one per side, in the current pen width.
 */
#include "surface/Surface.h"

namespace vt27 {

void Surface::box(double x1, double y1, double x2, double y2, Colour colour)
{
    line(x1, y1, x2, y1, colour);
    line(x2, y1, x2, y2, colour);
    line(x2, y2, x1, y2, colour);
    line(x1, y2, x1, y1, colour);
}

}  // namespace vt27
