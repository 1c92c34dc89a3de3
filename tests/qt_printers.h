#pragma once
// Readable Qt values in test failure messages, and the message of an error
// raised by a piece of test code.

#include "core/errors.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <functional>
#include <ostream>
#include <string>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }

// A number as the shortest text that reads back the same ("2.000005", not "2"),
// for the names of value-parameterised test cases.
inline std::string NumberText(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest).toStdString();
}

// The message of the error `f` raises (an ERavError unless the test names a
// narrower kind), or "<no error>".
template <class TError = ERavError>
QString ErrorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const TError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}
