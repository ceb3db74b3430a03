#pragma once
// The instrument's Main Unit as a simulator sees it: a parameter store, a
// clock, up to 300 stored records and 20 tester records, a new measurement on
// "M,1", uploads and erasures, and switchable faults. It answers one command
// line at a time; a front end (the vt27-sim program on a pseudo-terminal, or
// a test's scripted port) carries the bytes and their timing.

#include "device/Clock.h"
#include "sim/SimPvModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <random>

namespace vt27 {

struct SimFaults {
    bool silent = false;              // answers nothing
    bool ngHandshake = false;         // "J,1" refused with NG
    int refuseStatus = 0;             // "M,1" refused with these status bits when not 0
    bool disagreeingVersions = false; // every "V" gives another Main Unit version
    bool stallBlock = false;          // a block stops flowing half-way
    bool shortBlock = false;          // a block lacks curve lines but ends with End
    bool ngInBlock = false;           // an "NG," line inside a block
    bool badDate = false;             // a block whose date field is empty
    int clockOffsetSeconds = 0;       // "T" sets the clock this far off
    double noise = 0.0;               // chance of each reply character being garbled
    bool disconnectInBlock = false;   // the line goes away half-way through a block
};

// A day of scheduled measurements of one module whose true model may differ
// from the parameters the instrument holds (which the records carry).
struct SimDayOptions {
    int records = 0;                  // stored records of the day; 0: none
    double noise = 0.0;               // relative measurement noise of currents, voltages and irradiance
                                      // (temperature: 50 x noise degC)
    SimDevice module;                 // the true module; its counts follow the parameters
};

// What a record is measured on: with a true module the curve is that
// module's (else the parameters' device); with noise the readings carry it,
// drawn from noiseSeed.
struct SimTruth {
    const SimDevice *module = nullptr;
    double noise = 0.0;
    quint32 noiseSeed = 0;
};

struct SimOptions {
    quint32 seed = 1;
    int storedRecords = 5;            // generated records 1..n (ignored with a data folder)
    int testerRecords = 3;            // generated tester records 1..n
    QString dataFolder;               // records from the data files (*.VDF) of this folder
    double irradiance = 850.0;        // W/m^2 of a new measurement
    double temperature = 45.0;        // degC of the PV device
    double airTemperature = 22.0;     // degC
    qint64 sweepMs = 1000;            // time "M,1" takes before its reply
    QString mainVersion = QStringLiteral("Ver2.10");
    QString sensorVersion = QStringLiteral("Ver1.02");
    SimFaults faults;
    SimDayOptions day;                // with day.records > 0 instead of the generated records
};

struct SimChunk {
    qint64 delayMs = 0;               // before this chunk
    QByteArray bytes;
};

struct SimReply {
    QList<SimChunk> chunks;
    bool hangUp = false;              // drop the line after the chunks
    QByteArray text() const;
};

constexpr int kSimMaxRecords = 300;
constexpr int kSimMaxTesterRecords = 20;
constexpr int kSimMaxUploads = 120;
constexpr int kBlockLines = 441;

class SimInstrument {
public:
    SimInstrument(SimOptions options, const Clock &clock);

    // One command line without its CR LF.
    SimReply handle(const QString &command);

    // State, for tests and the front end.
    QString parameter(int number) const { return m_params.value(number); }
    QDateTime instrumentTime() const;
    QList<int> storedNumbers() const { return m_stored.keys(); }
    QStringList storedBlock(int number) const;
    QList<int> uploadedNumbers() const { return m_uploads.keys(); }
    QStringList uploadedLines(int number) const { return m_uploads.value(number); }
    const SimOptions &options() const { return m_options; }
    SimOptions &options() { return m_options; }

    // The 441 lines of a record (without line ends) measured at the given time
    // and conditions with the present parameters.
    QStringList makeBlock(int dataNumber, const QDateTime &when, double irradiance, double temperature,
                          double airTemperature) const;
    SimDevice device() const;
    static QStringList MakeBlock(const QMap<int, QString> &params, int dataNumber, const QDateTime &when,
                                 double irradiance, double temperature, double airTemperature,
                                 const SimTruth &truth = {});
    static SimDevice DeviceOf(const QMap<int, QString> &params);

    // A record kept as the conditions it was measured at, with the parameters
    // of that moment; its lines are made when first asked for.
    struct StoredRecord {
        QMap<int, QString> params;
        int dataNumber = 0;
        QDateTime when;
        double irradiance = 0, temperature = 0, airTemperature = 0;
        mutable QStringList lines;
        bool dayRecord = false;           // made from the day's true module
    };

private:
    SimReply reply(const QString &text);
    SimReply blockReply(const QStringList &lines);
    SimReply setParameter(const QString &command);
    SimReply readParameter(const QString &command);
    SimReply measure();
    SimReply testerRecord(const QString &command);
    SimReply sensors();
    SimReply setClock(const QString &command);
    SimReply upload(const QString &command);
    SimReply erase(const QString &command);
    void generateRecords();
    void generateDay();
    void loadRecords(const QString &folder);
    QByteArray garble(QByteArray bytes);

    SimOptions m_options;
    const Clock &m_clock;
    std::mt19937 m_random;
    QMap<int, QString> m_params;
    QMap<int, StoredRecord> m_stored;
    QStringList m_lastMeasurement;
    QMap<int, QString> m_testers;
    QStringList m_uploadBuffer;
    QMap<int, QStringList> m_uploads;
    qint64 m_clockOffsetMs = 0;
    int m_versionReads = 0;
};

}  // namespace vt27
