#include "diagram/diagram_document.h"

#include "fields/custom_zan_record.h"
#include "fields/zan_dat_field.h"
#include "record/dat_record.h"
#include "xml/xsl_stylesheet.h"

#include <QHash>
#include <QSet>
#include <map>
#include <mutex>

namespace diagram {

namespace {

struct TCompiledDiagramSheet {
    TXmlDocumentPtr source;   // the catalogue document it was compiled from
    std::shared_ptr<const xml::Stylesheet> stylesheet;
};

std::mutex gSheetMutex;
std::map<TZANXMLResourceEnum, TCompiledDiagramSheet> gSheets;
int gCompileCount = 0;

// The compiled stylesheet of a catalogue value: compiled on first use and
// again only when the catalogue hands out another document (an override file
// placed, changed or removed).
std::shared_ptr<const xml::Stylesheet> Compiled(TZANXMLResourceEnum which) {
    TXmlDocumentPtr doc = TResourceDM::Instance().Get(which);
    std::lock_guard lock(gSheetMutex);
    TCompiledDiagramSheet &entry = gSheets[which];
    if (!entry.stylesheet || entry.source != doc) {
        entry.stylesheet =
            std::make_shared<const xml::Stylesheet>(xml::Stylesheet::compile(*doc, resources::FileName(which)));
        entry.source = std::move(doc);
        ++gCompileCount;
    }
    return entry.stylesheet;
}

// The record's performance features as their legacy rig fields (rating year
// 0), written over those fields in the INPUT of the source document. The
// conversion runs on a scratch record of the same definitions, so the caller's
// record keeps its values; every field the conversion sets is written, also
// when it sets the value the field already had.
void WriteLegacyRigFields(const TZanDatRecord &record, xml::Node input) {
    TCustomZanRecord scratch(record.DefinitionsPtr());
    QSet<int> set;
    for (int i = 0; i < scratch.FieldCount(); ++i)
        scratch.DatFields(i)->OnValidate = [&set, i](TCustomModernField &, TFieldValue &) { set.insert(i); };
    record.PerformanceFeatures.PerformanceFeaturesToLegacy(scratch, 0);
    if (set.isEmpty())
        return;
    QHash<QString, int> byName;
    for (int i : set)
        byName.insert(scratch.DatFields(i)->FieldName(), i);
    for (xml::Node field : xml::Children(input, "FIELD")) {
        const auto it = byName.constFind(field.attribute("fieldname"));
        if (it == byName.constEnd())
            continue;
        xml::ElementWriter writer(field.raw());
        scratch.DatFields(*it)->WriteXML(writer);
        writer.finish();
        byName.erase(it);
    }
}

} // namespace

TZANXMLResourceEnum StylesheetFor(TCertFamily family) {
    switch (family) {
    case TCertFamily::famSY:
        return TZANXMLResourceEnum::xsl_SYDrawing;
    case TCertFamily::famMu:
        return TZANXMLResourceEnum::xsl_MHDrawing;
    default:
        return TZANXMLResourceEnum::xsl_BoatDrawing;
    }
}

xml::Document SourceDocument(TZanDatRecord &record) {
    xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
    xml::Node root = doc.root();
    // Writing stamps the current data version on the record; the record keeps
    // the version it was loaded with.
    const double version = record.Version;
    try {
        record.SaveToXML(root);
    } catch (...) {
        record.Version = version;
        throw;
    }
    record.Version = version;
    WriteLegacyRigFields(record, root.firstChildElement("INPUT"));
    if (const xml::Node output = record.OutputNode())
        root.appendCopy(output);
    record.Greater_Sails_Dimensions(root);
    return doc;
}

void ApplySide(xml::Document &diagram, int side) {
    if (side <= 0)
        return;
    xml::Node root = diagram.root();
    if (root.isNull())
        return;
    for (const char *name : {"width", "height"}) {
        xml::Node n = root.firstChildElement(name);
        if (n.isNull())
            n = root.appendChild(name);
        n.setText(QString::number(side));
    }
}

xml::Document TransformSource(const xml::Document &source, TCertFamily family) {
    const TZANXMLResourceEnum which = StylesheetFor(family);
    xml::Document result = Compiled(which)->apply(source);
    if (result.root().isNull())
        throw xml::EXmlError(QStringLiteral("Error applying stylesheet \"%1\": the result has no root element")
                                 .arg(resources::FileName(which)));
    return result;
}

xml::Document DiagramDocument(TZanDatRecord &record, int side) {
    // compiled before the source is written: a stylesheet that does not load
    // fails before any work on the record
    Compiled(StylesheetFor(record.Family()));
    xml::Document result = TransformSource(SourceDocument(record), record.Family());
    ApplySide(result, side);
    return result;
}

QString DiagramDocumentXml(TZanDatRecord &record, int side) {
    return QString::fromUtf8(DiagramDocument(record, side).toBytes());
}

std::unique_ptr<TBoatDiagram> CreateDiagramData(TZanDatRecord &record, int side) {
    const xml::Document doc = DiagramDocument(record, side);
    auto diagram = std::make_unique<TBoatDiagram>(record);
    diagram->load(doc);
    if (diagram->CertType() != TCertType::crtLight)
        diagram->Offset = record.OffsetFile;
    const double loa = record.Field_LOA->AsFloat();
    if (loa > 0)
        diagram->loa = loa;
    return diagram;
}

QJsonObject DiagramFieldsJson(const TBoatDiagram &diagram) { return diagram.FieldsJson(); }

int DiagramStylesheetCompileCount() {
    std::lock_guard lock(gSheetMutex);
    return gCompileCount;
}

} // namespace diagram
