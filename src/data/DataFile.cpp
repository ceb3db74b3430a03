#include "data/DataFile.h"

namespace vt27 {

struct DataLineReader::Impl {};
DataLineReader::DataLineReader() : d(std::make_unique<Impl>()) {}
DataLineReader::~DataLineReader() = default;
bool DataLineReader::open(const QString &) { return false; }
bool DataLineReader::openHead(const QString &, int) { return false; }
void DataLineReader::setBytes(const QByteArray &) {}
bool DataLineReader::readLine(QString &) { return false; }
bool DataLineReader::atEnd() const { return true; }

QString BuildDataFileBaseName(const QStringList &) { return {}; }
bool IsValidDataFileBaseName(const QString &) { return false; }
DataWriteResult WriteDataFile(const QStringList &, bool, bool, const DataWriteContext &, MeasurementRecord &) { return {}; }
QString HeaderValueOf(QStringView) { return {}; }
QString ReadHeaderValue(DataLineReader &) { return {}; }
QString SensorTypeFromFlags(int) { return {}; }
double RecomputedFillFactor(double, double, double) { return 0; }
bool LoadDataFile(const QString &, MeasurementRecord &) { return false; }

}  // namespace vt27
