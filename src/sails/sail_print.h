#pragma once
// The sail figures of the print document: while a record prints, every sail
// row's `RECORD` gets an `svg` child holding that sail's figure (drawn without
// a canvas). A row whose figure fails keeps what was drawn and gets `error`
// with the message; the other rows and the document go on.

class TSailRecord;
namespace xml {
class Node;
}

namespace sails {

// Makes the print documents of this process carry the sail figures. Calling it
// again changes nothing.
void InstallPrintHook();

// What the hook does for one row: the `svg` child of `record` with the figure of
// the row the table is reading. Raises the figure's error (the `svg` then holds
// what was drawn before it).
void PrintSailFigure(const TSailRecord &table, int row, xml::Node record);

} // namespace sails
