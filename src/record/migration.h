#pragma once
// Migration of data files written by older releases. The record's load calls
// MigrateInput on its INPUT element when the file's version is below the
// current data version, before any field is read.
//
// The rules live in two embedded XSLT 1.0 stylesheets served by the catalogue
// of embedded documents (an override file DataFieldsMigrate1.xsl or
// InventoryMigrate1.xsl next to the executable replaces them):
//
//  - DATAFIELDSMIGRATE brings the fields up to date (fields dropped and added,
//    the address lines, the performance features from the legacy rig fields);
//  - INVENTORYMIGRATE converts the old per-item inventory tables into the
//    current _ballast, _solid and _tank tables.
//
// How the stylesheets see the data: each is applied to a copy of the whole
// document the INPUT element lives in, and starts from the document's INPUT
// (the document element itself when it is named INPUT, otherwise the document
// element's first INPUT child). So DATAFIELDSMIGRATE finds the version of the
// VPP output kept in OUTPUT, and INVENTORYMIGRATE, which works on INPUT's
// INVENTORY, reaches the INPUT fields it needs (Inv_Active, J) through the
// parent axis (../FIELD[@fieldname='J']). No stylesheet parameters are passed.
// An INPUT that is not at that place in its document is migrated on a
// document holding a copy of it alone (no VPP output is seen then).
//
// The stylesheets are compiled once per process; a compiled stylesheet is
// kept with the catalogue document it came from and compiled again only when
// the catalogue hands out a different document (an override file placed,
// changed or removed).

#include "xml/xml_document.h"

namespace migration {

// True when a file of `fileVersion` has to pass through the migration to be
// read by a program whose data version is `currentVersion`.
bool NeedsMigration(double fileVersion, double currentVersion);

// Migrates the record's INPUT element in place:
//  1. transforms INPUT with DATAFIELDSMIGRATE, removes all children of INPUT
//     and appends deep copies of all children of the result's root element;
//  2. transforms INPUT's INVENTORY (created empty when missing) with
//     INVENTORYMIGRATE, removes the old INVENTORY from INPUT and appends a
//     deep copy of the result's root element.
// INPUT's attributes (its version) are left as they are. Both steps run on the
// working copy first, so INPUT is only changed when both succeed. A stylesheet
// that does not compile or fails while running raises xml::EXmlError naming
// the stylesheet.
void MigrateInput(xml::Node input);

// How many times the migration stylesheets have been compiled in this process
// (both stylesheets together).
int StylesheetCompileCount();

} // namespace migration
