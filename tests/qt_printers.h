#pragma once
// Readable Qt values in test failure messages, and the message of an error
// raised by a piece of test code.

#include "core/errors.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }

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
