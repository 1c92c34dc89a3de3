#pragma once
// Legacy data files (.dat): fixed-column lines followed by a free-form block of
// sails, inventory rows and option groups. TZanDatRecord::LoadDat_Legacy reads
// one into a record; ImportDat turns one into an XML data file (.dxt).

#include <QString>

// The data file an import writes by default: the legacy file's name with the
// extension ".dxt" (added when the name has none).
QString ImportTargetName(const QString &datPath);

// Imports the legacy file `datPath` and saves it as `target` (empty: the
// default name above), without keeping a backup. An existing target is only
// replaced when `overwrite` is set; otherwise "Data file "%s" already exists".
// The target is written through a temporary file, so a failed import or save
// never leaves a half-written data file. Returns the name of the file written.
QString ImportDat(const QString &datPath, const QString &target = {}, bool overwrite = false);
