/*
 * Groups cell writes into rectangles in two passes. First, duplicates collapse to their last value
 * in a map keyed by column, then row; the cells, walked in that order, extend vertical runs of
 * consecutive rows. Second, runs over the same row span in adjacent columns merge into one block.
 * Refused cells go to singles unchanged.
 */
#include "report/CellBlocks.h"

#include <map>
#include <utility>

namespace vt27 {

CellWritePlan PlanCellWrites(const std::vector<PlacedValue> &cells,
                             const std::function<bool(const PlacedValue &)> &blockable)
{
    // Column-major order, so that a column's cells come out as runs of rows.
    std::map<std::pair<int, int>, int> last;
    for (const PlacedValue &c : cells)
        last[{c.column, c.row}] = c.value;

    CellWritePlan plan;
    struct Run {
        int column, firstRow, lastRow;
        std::vector<int> values;
    };
    std::vector<Run> runs;
    for (const auto &[position, value] : last) {
        const PlacedValue cell{position.first, position.second, value};
        // An empty blockable accepts every cell.
        if (blockable && !blockable(cell)) {
            plan.singles.push_back(cell);
            continue;
        }
        // A run grows only when the cell lies directly below its last row in the same column; a
        // gap or a new column starts a new run.
        if (!runs.empty() && runs.back().column == cell.column && runs.back().lastRow + 1 == cell.row) {
            runs.back().lastRow = cell.row;
            runs.back().values.push_back(value);
        } else {
            runs.push_back({cell.column, cell.row, cell.row, {value}});
        }
    }

    // Runs over the same rows in neighbouring columns make one rectangle.
    std::map<std::pair<int, int>, size_t> open;   // row span -> block whose last column is the previous one
    for (const Run &run : runs) {
        const std::pair<int, int> span{run.firstRow, run.lastRow};
        const auto found = open.find(span);
        if (found != open.end() &&
            plan.blocks[found->second].column + plan.blocks[found->second].columns == run.column) {
            ValueBlock &block = plan.blocks[found->second];
            std::vector<int> merged;
            merged.reserve(block.values.size() + run.values.size());
            // Rebuilds the values row by row with the new column appended to each row: a
            // one-column block [a,b] plus the run [c,d] becomes [a,c,b,d] with columns 2.
            for (int r = 0; r < block.rows; ++r) {
                merged.insert(merged.end(), block.values.begin() + r * block.columns,
                              block.values.begin() + (r + 1) * block.columns);
                merged.push_back(run.values[static_cast<size_t>(r)]);
            }
            block.values = std::move(merged);
            ++block.columns;
        } else {
            plan.blocks.push_back({run.column, run.firstRow, 1, run.lastRow - run.firstRow + 1, run.values});
            // A newer block over the same span replaces the older one in open, so only the
            // rightmost block of a span can keep growing.
            open[span] = plan.blocks.size() - 1;
        }
    }
    return plan;
}

}  // namespace vt27
