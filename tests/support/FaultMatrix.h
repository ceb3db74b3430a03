#pragma once
// The fault matrix: each row is a fault injected into an operation, what
// must follow (within a time limit, with the specified message, no crash,
// no earlier file changed) and what did. Suites add their rows as test
// parameters; every row run is also appended as a Markdown table row to the
// file named by VT27_FAULT_MATRIX, from which the README's table is made.

#include <QString>

namespace vt27::test {

struct FaultMatrixRow {
    QString fault;       // what goes wrong: "office stopped (SIGSTOP)"
    QString operation;   // during what: "report run, record 2 of 3"
    QString expected;    // the specified outcome
    QString observed;    // what the run did (filled by the test)
    double seconds = 0;  // how long it took to end
    double limitSeconds = 0;
    bool passed = false;
};

// Appends the row when VT27_FAULT_MATRIX names a file (writing the header
// first when the file is new).
void RecordFaultMatrixRow(const FaultMatrixRow &row);

}  // namespace vt27::test
