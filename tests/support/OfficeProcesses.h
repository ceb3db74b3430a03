#pragma once
// The office processes a program started, told by the private profile on
// their command line (which names the owning program's process id).

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vt27::test {

// Processes (not zombies) whose command line holds `needle`.
QList<qint64> ProcessesWith(const QString &needle);

// Office processes whose private profile belongs to process `owner`.
QList<qint64> OfficesOf(qint64 owner);

// Waits up to `ms` for the offices of `owner` to be gone; true when they are.
bool OfficesGoneWithin(qint64 owner, int ms);

// Stops (SIGSTOP) every office process of `owner`: a hung office.
void StopOfficesOf(qint64 owner);

// An office program that starts the installed one but stops its own process
// group (as a hung office) once the file `trigger` exists. Written into
// `folder`; returns its path.
QString WriteStoppingOffice(const QString &folder, const QString &trigger);

}  // namespace vt27::test
