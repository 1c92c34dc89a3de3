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
// How the stylesheets see the data: DATAFIELDSMIGRATE reads the record's
// document itself (a copy only when the stylesheet strips whitespace, imports
// or includes, since those may change what they read) and starts from the
// document's INPUT (the document element itself when it is named INPUT,
// otherwise the document element's first INPUT child), so it finds the
// version of the VPP output kept in OUTPUT. Its result, renamed INPUT and
// given INPUT's attributes, is the document INVENTORYMIGRATE runs on: it
// holds the migrated fields next to the INVENTORY. An INPUT that is not at
// that place in its document is migrated on a document holding a copy of it
// alone (no VPP output is seen then).
//
// Values a stylesheet would otherwise search for are passed as top-level
// string parameters, to a stylesheet that declares them only: vppversion (the
// text of the first rav_xml_datafile/version) to DATAFIELDSMIGRATE,
// invactivevalue and jvalue (the values of the fields Inv_Active and J) to
// INVENTORYMIGRATE. Run on its own, each stylesheet finds them itself.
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
// INPUT's attributes (its version) are left as they are. INPUT is only changed
// when both steps succeed; the results then move into it (not copied), with
// their line numbers. A stylesheet
// that does not compile or fails while running raises xml::EXmlError naming
// the stylesheet.
void MigrateInput(xml::Node input);

// How many times the migration stylesheets have been compiled in this process
// (both stylesheets together).
int StylesheetCompileCount();

} // namespace migration
