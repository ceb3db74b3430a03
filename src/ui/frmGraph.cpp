/*
 * Draws one record's graph in the shared graph frame from the window's own copy of its input.
 */
#include "ui/frmGraph.h"

namespace vt27 {

frmGraph::frmGraph(QWidget *owner, SingleGraphInput input, const PrintSettings &print)
    : frmGraphFrame(owner, print, 240), m_input(std::move(input))
{
    draw();
}

void frmGraph::drawGraph(Surface &surface, bool screen, std::int16_t left, std::int16_t top)
{
    const SingleGraphLayout layout = DrawGraph(surface, m_input, screen, left, top);
    // Only the screen drawing's layout is kept; printing leaves it unchanged.
    if (screen)
        m_layout = layout;
}

}  // namespace vt27
