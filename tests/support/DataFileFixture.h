#pragma once
// Builds valid instrument replies and data files with chosen values, for
// every suite that needs a record: tweak the values, or the returned lines
// (reply element k is data file line k + 2), then write or feed them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <utility>

namespace vt27::test {

struct RecordValues {
    int DataNumber = 7;
    QString Date = QStringLiteral("2013/05/21");
    QString Time = QStringLiteral("14:30:05");
    QString DeviceName = QStringLiteral("BATT No1");
    int VoltageRange = 100;
    int CurrentRange = 10;
    int SensorFlags = 0;
    int SweepTime = 120;
    double VoltageScale = 1000;   // as stored: the record holds it / 1000
    double CurrentScale = 1000;
    // Isc, Voc, Pm, Ipm, Vpm, Eta, FF, Er, T
    std::array<double, 9> Measured{5.123, 40.5, 150.25, 4.75, 31.63, 14.2, 0.724, 800, 45};
    std::array<double, 9> Stc{6.4, 37.6, 185.5, 5.9, 31.4, 15.1, 0.771, 1000, 25};
    double AirTemperature = 25.5;
    double SensorConstant = 7;
    double DeviceArea = 1.2;
    double Alpha = 0.002;
    double Beta = -0.1;
    double Rs = 0.5;
    double Kappa = 0.001;
    int SeriesCount = 1;
    int ParallelCount = 1;
    // Raw (unscaled) voltage and current of point i, 0..399.
    std::function<std::pair<double, double>(int)> Point;
    QString Location = QStringLiteral("Site A");
    QString DeviceType = QStringLiteral("Mono-Si");
};

// A plausible curve from (0, Isc) to (Voc, 0), values with three decimals.
std::pair<double, double> DefaultPoint(const RecordValues &values, int i);

// The 441 reply lines, data number line to "End".
QStringList MakeReplyLines(const RecordValues &values);
// The reply as the download splits it at CR LF: the 441 lines and the empty
// element after the last CR LF (442 elements).
QStringList MakeReplyElements(const RecordValues &values);
// A complete data file: header, the 441 lines, "Locate," and "Type," lines,
// CR LF line ends, UTF-8.
QByteArray MakeDataFileBytes(const RecordValues &values);
QByteArray DataFileBytesFromLines(const QStringList &replyLines, const QString &location, const QString &deviceType);
// "yyyymmddhhnnss" + data number with three digits + ".VDF"
QString DataFileNameFor(const RecordValues &values);
// Writes MakeDataFileBytes into `folder` under DataFileNameFor (or `name`);
// returns the full path.
QString WriteDataFileFixture(const QString &folder, const RecordValues &values, const QString &name = {});

}  // namespace vt27::test
