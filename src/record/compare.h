#pragma once
// The differences between two measurement records, one line each.

#include <QStringList>

class TZanDatRecord;

// Compares the comparable fields, the areas of the largest sails of the main
// kinds and the inventory tables of `a` (the active record) and `b`. Appends
// one line per difference to `lines`; true when nothing differs. Both records
// must come from the same field definitions.
bool CompareRecords(const TZanDatRecord &a, const TZanDatRecord &b, QStringList &lines);
