/*
 * Appends one Markdown table row to the file named by VT27_FAULT_MATRIX, and does nothing when the
 * variable is unset or the file cannot be opened. The header is written only when the file did not
 * exist before this call.
 */
#include "support/FaultMatrix.h"

#include <QFile>
#include <QFileInfo>

namespace vt27::test {

void RecordFaultMatrixRow(const FaultMatrixRow &row)
{
    const QString path = qEnvironmentVariable("VT27_FAULT_MATRIX");
    if (path.isEmpty())
        return;
    const bool fresh = !QFileInfo::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    if (fresh)
        file.write("| Fault | During | Expected | Observed | Ended after (s) | Limit (s) | Result |\n"
                   "|---|---|---|---|---|---|---|\n");
    // Pipes are escaped and newlines become spaces, so each text stays inside one cell of one row.
    const auto cell = [](QString text) { return text.replace(u'|', QStringLiteral("\\|")).replace(u'\n', u' '); };
    // Seconds are printed with one decimal and the limit with none.
    file.write(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n")
                   .arg(cell(row.fault), cell(row.operation), cell(row.expected), cell(row.observed))
                   .arg(row.seconds, 0, 'f', 1)
                   .arg(row.limitSeconds, 0, 'f', 0)
                   .arg(row.passed ? QStringLiteral("pass") : QStringLiteral("FAIL"))
                   .toUtf8());
}

}  // namespace vt27::test
