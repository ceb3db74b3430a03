/*
 * GoogleTest picks up these PrintTo overloads when an assertion fails: strings and byte arrays are
 * shown quoted, dates in ISO form and times in ISO form with milliseconds.
 */
#pragma once
// Readable GoogleTest output for Qt values.

#include <QDate>
#include <QString>
#include <QTime>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate &d, std::ostream *os) { *os << d.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QTime &t, std::ostream *os) { *os << t.toString(Qt::ISODateWithMs).toStdString(); }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }
