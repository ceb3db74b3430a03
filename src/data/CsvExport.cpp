#include "data/CsvExport.h"
namespace vt27 {
QString CsvPlainNumber(double) { return {}; }
QString CsvFixedNumber(double) { return {}; }
QString CsvOutputFolder(const QString &, const QString &) { return {}; }
QStringList RecordCsvLines(const MeasurementRecord &) { return {}; }
QString WriteRecordCsv(const MeasurementRecord &, const QString &, const QString &, const QString &) { return {}; }
QString ParameterListHeader() { return {}; }
QString ParameterListRow(const MeasurementRecord &) { return {}; }
bool WriteParameterListCsv(const QString &, bool, const MeasurementRecord &) { return false; }
QStringList TesterHeaders() { return {}; }
const std::array<int, kTesterColumns> kTesterColumnWidths{};
std::vector<QStringList> TesterGridRows(const std::vector<TesterRecord> &) { return {}; }
QStringList TesterCsvHeader(const QStringList &) { return {}; }
bool WriteTesterCsv(const QString &, const std::vector<QStringList> &) { return false; }
bool WriteTextFileAtomically(const QString &, const QStringList &) { return false; }
}  // namespace vt27
