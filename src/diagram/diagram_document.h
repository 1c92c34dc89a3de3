#pragma once
// From a record to a loaded boat diagram.
//
//   source document   `ZAN`: the record's XML (INPUT with its fields, sail
//                     tables and inventories; OUTPUT as stored) with the
//                     performance features written as their legacy rig
//                     fields, and a fresh `gsd` (the largest sails);
//   diagram document  `boat`: the source transformed by the family's
//                     stylesheet (BoatDrawing.xsl, MHDrawing.xsl for
//                     multihulls, SYDrawing.xsl for superyachts), with `width`
//                     and `height` set to the requested side;
//   diagram           TBoatDiagram loaded from it, `loa` replaced by the
//                     record's LOA when that is positive.
//
// The record is only read: the legacy rig fields go into the source document,
// never into the record. The stylesheets are compiled once per process (again
// only when an override file next to the executable changes them).
//
// The picture itself is the renderer's (diagram/boat_renderer.h):
// CreateDiagram = CreateDiagramData + printMe.

#include "diagram/boat_diagram.h"
#include "record/cert_types.h"
#include "resources/resource_catalogue.h"
#include "xml/xml_document.h"

#include <QJsonObject>
#include <QString>
#include <memory>

class TZanDatRecord;

namespace diagram {

// The stylesheet of a certificate family.
TZANXMLResourceEnum StylesheetFor(TCertFamily family);

// The source document `ZAN` of the record.
xml::Document SourceDocument(TZanDatRecord &record);

// The diagram document of a source document, by the family's stylesheet
// (without the side applied).
xml::Document TransformSource(const xml::Document &source, TCertFamily family);

// Sets the top-level `width` and `height` of a diagram document to `side`
// when it is positive (creating them when missing).
void ApplySide(xml::Document &diagram, int side);

// The diagram document of the record (root `boat`); `side` > 0 sets width and height.
xml::Document DiagramDocument(TZanDatRecord &record, int side = 0);
// The same as UTF-8 XML text with declaration.
QString DiagramDocumentXml(TZanDatRecord &record, int side = 0);

// The diagram of the record loaded from its diagram document, with the record's
// offset-file slot (unless the certificate is a light one) and the LOA
// replacement. The record must outlive the diagram.
std::unique_ptr<TBoatDiagram> CreateDiagramData(TZanDatRecord &record, int side = 0);

// The `fields` object of `rav diagram --json`: every field `load` fills, by
// its field name, with the loaded value (numbers, booleans, strings;
// `foretriangles` as [{"ftid", "i", "j", "jz", "furler", "hide"}], `mizm` as
// the mizzen's girths and rig).
QJsonObject DiagramFieldsJson(const TBoatDiagram &diagram);

// How often a diagram stylesheet was compiled in this process (tests).
int DiagramStylesheetCompileCount();

} // namespace diagram
