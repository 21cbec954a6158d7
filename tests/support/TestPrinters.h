/*
 * GoogleTest finds these PrintTo overloads by argument type and writes a failed comparison's
 * values through them.
 */
#pragma once
// Readable values in test failure messages.
#include "core/Decimal.h"

#include <QDate>
#include <QString>

#include <ostream>

inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString().toStdString(); }
inline void PrintTo(const DecimalSum& d, std::ostream* os) { *os << d.toString().toStdString(); }
// The quotes make empty text and outer spaces visible.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }
