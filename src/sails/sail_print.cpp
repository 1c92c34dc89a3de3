#include "sails/sail_print.h"

#include "record/sail_inventory.h"
#include "sails/sail_geometry.h"
#include "xml/xml_document.h"

namespace sails {

void PrintSailFigure(const TSailRecord &table, int /*row*/, xml::Node record) {
    // the table's fields read the row being printed
    std::unique_ptr<TCustomSail> sail = CreateSail(table);
    if (!sail)
        return;   // a table of unknown kind has no figure
    sail->SVG = record.appendChild("svg");
    sail->Draw();
}

void InstallPrintHook() { TSailRecord::SetPrintRowHook(PrintSailFigure); }

} // namespace sails
