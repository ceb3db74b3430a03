// How the values of a report are gathered into rectangles for the office:
// every cell gets exactly the value that writing them one by one in order
// would leave, and no rectangle reaches a cell outside the map.

#include "report/CellBlocks.h"
#include "report/ReportCells.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>

using namespace vt27;

namespace {

using Cell = std::pair<int, int>;   // column, row

// What the plan writes, cell by cell; a cell written twice is a fault.
std::map<Cell, int> Apply(const CellWritePlan &plan)
{
    std::map<Cell, int> written;
    for (const PlacedValue &c : plan.singles)
        EXPECT_TRUE(written.emplace(Cell{c.column, c.row}, c.value).second) << c.column << "," << c.row;
    for (const ValueBlock &b : plan.blocks) {
        EXPECT_EQ(b.values.size(), static_cast<size_t>(b.columns * b.rows));
        for (int r = 0; r < b.rows; ++r)
            for (int c = 0; c < b.columns; ++c)
                EXPECT_TRUE(written.emplace(Cell{b.column + c, b.row + r}, b.values[static_cast<size_t>(r * b.columns + c)]).second)
                    << b.column + c << "," << b.row + r;
    }
    return written;
}

std::map<Cell, int> WrittenInOrder(const std::vector<PlacedValue> &cells)
{
    std::map<Cell, int> last;
    for (const PlacedValue &c : cells)
        last[{c.column, c.row}] = c.value;
    return last;
}

TEST(ReportCellBlocks, TheShippedTemplateMapIsTwoBlocksAndTheName)
{
    // D3 date, D4 time, D5 name (text), D8:D16 measured, E8:E16 at STC.
    std::vector<PlacedValue> cells{{3, 2, 0}, {3, 3, 1}, {3, 4, 2}};
    for (int i = 0; i < 9; ++i) {
        cells.push_back({3, 7 + i, 3 + 2 * i});
        cells.push_back({4, 7 + i, 4 + 2 * i});
    }
    const CellWritePlan plan = PlanCellWrites(cells, [](const PlacedValue &c) { return c.value != 2; });

    ASSERT_EQ(plan.singles.size(), 1u);
    EXPECT_EQ(plan.singles[0].value, 2);
    ASSERT_EQ(plan.blocks.size(), 2u);
    EXPECT_EQ((std::vector<int>{plan.blocks[0].column, plan.blocks[0].row, plan.blocks[0].columns, plan.blocks[0].rows}),
              (std::vector<int>{3, 2, 1, 2}));
    EXPECT_EQ((std::vector<int>{plan.blocks[1].column, plan.blocks[1].row, plan.blocks[1].columns, plan.blocks[1].rows}),
              (std::vector<int>{3, 7, 2, 9}));
    // Row by row: measured beside STC.
    EXPECT_EQ(plan.blocks[1].values[0], 3);
    EXPECT_EQ(plan.blocks[1].values[1], 4);
    EXPECT_EQ(plan.blocks[1].values[17], 20);
    EXPECT_EQ(Apply(plan), WrittenInOrder(cells));
}

// A map whose STC addresses sit one row below the measured ones: C7 and D6
// name the same cell, and so on. Measured values go first, STC values after
// them, so every shared cell ends with the STC value.
TEST(ReportCellBlocks, OverlappingMapTargetsKeepTheStcValue)
{
    MeasurementRecord record;
    for (int i = 0; i < kCharacteristicCount; ++i)
        record.Characteristics[i] = {10.0 + i, 100.0 + i};
    record.MeasureDate = QDate(2014, 2, 11);
    record.MeasureTime = QTime(9, 30, 15);
    const std::vector<ReportCellValue> values = ReportCellValues(record);

    QStringList order;
    std::vector<PlacedValue> cells;
    for (size_t i = 0; i < values.size(); ++i) {
        const QString &define = values[i].defineCell;
        order << define;
        const int row = define.mid(1).toInt() - 1;
        // Column B; C6..C14 -> rows 6..14, D6..D14 -> rows 7..15 (one-based).
        cells.push_back({1, define.startsWith(u'D') ? row + 1 : row, static_cast<int>(i)});
    }
    EXPECT_EQ(order.join(u' ').toStdString(), "C3 C4 C5 C6 C7 C8 C9 C10 C11 C12 C13 C14 D6 D7 D8 D9 D10 D11 D12 D13 D14");

    const std::map<Cell, int> written = Apply(PlanCellWrites(cells, {}));
    const CharacteristicIndex rows[] = {Er, T, Voc, Isc, Pm, Vpm, Ipm, FF, Eta};
    EXPECT_EQ(values[static_cast<size_t>(written.at({1, 5}))].number, record.Characteristics[Er].Measured);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(values[static_cast<size_t>(written.at({1, 6 + i}))].number, record.Characteristics[rows[i]].Stc);
    }
}

TEST(ReportCellBlocks, ShapesThatAreNoRectangleAndRepeatedCells)
{
    struct Case {
        const char *name;
        std::vector<PlacedValue> cells;
        std::set<int> singles;   // values that must not go into a block
        size_t blocks;
    } cases[] = {
        {"an L never covers its open corner", {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}}, {}, 2},
        {"a gap in a column splits it", {{2, 0, 0}, {2, 1, 1}, {2, 3, 2}}, {}, 2},
        {"columns apart stay apart", {{0, 0, 0}, {2, 0, 1}}, {}, 2},
        {"neighbours over other rows stay apart", {{0, 0, 0}, {0, 1, 1}, {1, 1, 2}, {1, 2, 3}}, {}, 2},
        {"a cell named twice keeps the later value", {{0, 0, 0}, {0, 1, 1}, {0, 0, 2}}, {}, 1},
        {"a text written over a number leaves no number behind", {{0, 0, 0}, {0, 1, 1}, {0, 1, 9}}, {9}, 1},
        {"a number written over a text goes into the block", {{0, 0, 9}, {0, 1, 1}, {0, 0, 0}}, {9}, 1},
        {"nothing", {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CellWritePlan plan =
            PlanCellWrites(c.cells, [&](const PlacedValue &cell) { return !c.singles.count(cell.value); });
        EXPECT_EQ(plan.blocks.size(), c.blocks);
        EXPECT_EQ(Apply(plan), WrittenInOrder(c.cells));
        for (const ValueBlock &b : plan.blocks)
            for (int v : b.values)
                EXPECT_FALSE(c.singles.count(v)) << v;
    }
}

TEST(ReportCellBlocks, RandomMapsAreWrittenExactlyAsOneByOne)
{
    std::mt19937 random(27);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<PlacedValue> cells;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            cells.push_back({static_cast<int>(random() % 6), static_cast<int>(random() % 8), i});
        // Every fifth value plays a text that must stay a single write.
        const auto blockable = [](const PlacedValue &c) { return c.value % 5 != 0; };
        const CellWritePlan plan = PlanCellWrites(cells, blockable);
        EXPECT_EQ(Apply(plan), WrittenInOrder(cells));
        for (const PlacedValue &s : plan.singles)
            EXPECT_FALSE(blockable(s));
        for (const ValueBlock &b : plan.blocks)
            for (int v : b.values)
                EXPECT_TRUE(blockable(PlacedValue{0, 0, v}));
    }
}

}  // namespace
