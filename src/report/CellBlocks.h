#pragma once
// Which cells a report writes in one go. Every cell write is a round trip to
// the office; the values of a template's map mostly sit in a few tidy
// columns, and a rectangle of them can be written with one call.
//
// Plain data, no office types: the report plugin compiles this file too.

#include <functional>
#include <vector>

namespace vt27 {

// One cell to write (zero-based column and row) and the index of its value
// in the caller's list.
struct PlacedValue {
    int column = 0;
    int row = 0;
    int value = 0;
};

// A rectangle in which every cell is written: `values` row by row.
struct ValueBlock {
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    std::vector<int> values;
};

struct CellWritePlan {
    std::vector<PlacedValue> singles;   // written one by one
    std::vector<ValueBlock> blocks;
};

// A cell named more than once keeps its last value, as writing them in
// order would leave it. Cells that `blockable` refuses stay singles; the
// rest are gathered into rectangles that hold nothing but such cells, so a
// block never touches a cell outside the map.
CellWritePlan PlanCellWrites(const std::vector<PlacedValue> &cells,
                             const std::function<bool(const PlacedValue &)> &blockable);

}  // namespace vt27
