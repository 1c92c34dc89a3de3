#pragma once
// The busy cursor for the lifetime of the object, restored on every way out
// (also when the work in between raises).

#include <QCursor>
#include <QGuiApplication>

namespace editor {

class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

} // namespace editor
