#pragma once
// The graph of one record: the picture drawn by DrawGraph from the copies the
// window took when it opened, with Print and Close. Close ends the window.

#include "graph/SingleGraph.h"
#include "ui/frmGraphFrame.h"

namespace vt27 {

class frmGraph : public frmGraphFrame {
    Q_OBJECT
public:
    // input and print: the copies of the current record, scale, curve flags,
    // colours and print settings the window works on.
    frmGraph(QWidget *owner, SingleGraphInput input, const PrintSettings &print);

    const SingleGraphInput &Input() const { return m_input; }
    SingleGraphLayout Layout() const { return m_layout; }

protected:
    void drawGraph(Surface &surface, bool screen, std::int16_t left, std::int16_t top) override;

private:
    SingleGraphInput m_input;
    SingleGraphLayout m_layout;
};

}  // namespace vt27
