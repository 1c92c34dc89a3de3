#include "record/migration.h"

#include "resources/resource_catalogue.h"
#include "xml/xsl_stylesheet.h"

#include <QSet>

#include <libxml/tree.h>

#include <memory>
#include <mutex>
#include <vector>

namespace migration {

namespace {

const char *const kInput = "INPUT";
const char *const kInventory = "INVENTORY";
// Values the program passes to the stylesheets that declare them as
// top-level parameters; a stylesheet run on its own finds them itself.
const QString kVppVersionParam = QStringLiteral("vppversion");          // DATAFIELDSMIGRATE
const QString kInvActiveParam = QStringLiteral("invactivevalue");       // INVENTORYMIGRATE
const QString kJParam = QStringLiteral("jvalue");                       // INVENTORYMIGRATE

const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

// A compiled stylesheet together with the catalogue document it was compiled
// from; holding the document keeps its address from being reused by another.
struct TCompiledStylesheet {
    TXmlDocumentPtr source;
    std::shared_ptr<const xml::Stylesheet> stylesheet;
    // The top-level parameters the stylesheet declares; only those are
    // passed (a stylesheet may use such a name for a variable of its own).
    QSet<QString> params;
    // Whether the stylesheet leaves the document it runs on as it is. A
    // stylesheet that strips whitespace does so in its input, and one that
    // imports or includes others may; those run on a copy.
    bool readsOnly = false;
};

std::mutex gCacheMutex;
TCompiledStylesheet gDataFields;
TCompiledStylesheet gInventory;
int gCompileCount = 0;

bool IsXslElement(xmlNodePtr n, const char *name) {
    return n->type == XML_ELEMENT_NODE && n->ns &&
           xmlStrEqual(n->ns->href, X("http://www.w3.org/1999/XSL/Transform")) && xmlStrEqual(n->name, X(name));
}

void InspectTopLevel(const xml::Document &doc, TCompiledStylesheet &entry) {
    entry.params.clear();
    entry.readsOnly = true;
    const xml::Node root = doc.root();
    if (root.isNull())
        return;
    for (xmlNodePtr n = root.raw()->children; n; n = n->next) {
        if (IsXslElement(n, "strip-space") || IsXslElement(n, "import") || IsXslElement(n, "include"))
            entry.readsOnly = false;
        else if (IsXslElement(n, "param"))
            entry.params.insert(xml::Node(n).attribute("name"));
    }
}

TCompiledStylesheet Compiled(TZANXMLResourceEnum value) {
    TXmlDocumentPtr doc = TResourceDM::Instance().Get(value);
    std::lock_guard lock(gCacheMutex);
    TCompiledStylesheet &entry = value == TZANXMLResourceEnum::xsl_DataFieldsMigrate ? gDataFields : gInventory;
    if (!entry.stylesheet || entry.source != doc) {
        entry.stylesheet =
            std::make_shared<const xml::Stylesheet>(xml::Stylesheet::compile(*doc, resources::ResourceName(value)));
        InspectTopLevel(*doc, entry);
        entry.source = std::move(doc);
        ++gCompileCount;
    }
    return entry;
}

// The root element of a transform's result; a result without one is an error.
xmlNodePtr ResultRoot(const xml::Document &result, TZANXMLResourceEnum value) {
    const xml::Node root = result.root();
    if (root.isNull())
        throw xml::EXmlError(QStringLiteral("Error applying stylesheet \"%1\": the result has no root element")
                                 .arg(resources::ResourceName(value)));
    return root.raw();
}

xmlNodePtr FirstChildElement(xmlNodePtr parent, const char *name) {
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, X(name)))
            return c;
    return nullptr;
}

// The value of the field `name` among the children of `input`: the first
// value attribute of the FIELD elements of that name, as the XPath
// string(FIELD[@fieldname = name]/@value); empty when there is none.
QString FieldValue(xmlNodePtr input, const char *name) {
    for (xmlNodePtr c = input->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || c->ns || !xmlStrEqual(c->name, X("FIELD")))
            continue;
        xmlAttrPtr fieldname = xmlHasNsProp(c, X("fieldname"), nullptr);
        if (!fieldname)
            continue;
        xmlChar *n = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(fieldname));
        const bool match = xmlStrEqual(n, X(name));
        xmlFree(n);
        if (!match)
            continue;
        if (xmlAttrPtr value = xmlHasNsProp(c, X("value"), nullptr)) {
            xmlChar *v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(value));
            const QString result = QString::fromUtf8(reinterpret_cast<const char *>(v));
            xmlFree(v);
            return result;
        }
    }
    return QString();
}

// The text of the first rav_xml_datafile/version element of the document in
// document order (the version of the VPP output kept with the file); empty
// when there is none. The same as the XPath string(//rav_xml_datafile/version).
QString VppVersionText(xmlDocPtr doc) {
    xmlNodePtr top = xmlDocGetRootElement(doc);
    xmlNodePtr n = top;
    while (n) {
        if (n->type == XML_ELEMENT_NODE && !n->ns && xmlStrEqual(n->name, X("version")) && n->parent &&
            n->parent->type == XML_ELEMENT_NODE && !n->parent->ns &&
            xmlStrEqual(n->parent->name, X("rav_xml_datafile"))) {
            xmlChar *text = xmlNodeGetContent(n);
            const QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
            xmlFree(text);
            return result;
        }
        // next node in document order below `top`
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && n != top && !n->next)
            n = n->parent;
        n = n && n != top ? n->next : nullptr;
    }
    return QString();
}

// The document DATAFIELDSMIGRATE runs on. That is the INPUT's own document
// when the INPUT is where the stylesheets look for it (the document element
// named INPUT, or the document element's first INPUT child) and the
// stylesheet only reads it; otherwise `scratch` made from a copy: of the
// whole document, or of the INPUT alone when it is somewhere else.
xmlDocPtr DocumentToTransform(const xml::Node &input, bool readsOnly, xml::Document &scratch) {
    xmlDocPtr owner = input.raw()->doc;
    const xml::Node root(owner ? xmlDocGetRootElement(owner) : nullptr);
    const bool isRoot = input == root && input.name() == QLatin1String(kInput);
    if (owner && (isRoot || input == root.firstChildElement(kInput))) {
        if (readsOnly)
            return owner;
        scratch = xml::Document(xmlCopyDoc(owner, 1));
        if (scratch.isNull())
            throw xml::EXmlError(QStringLiteral("Out of memory copying the data file for its migration"));
        return scratch.raw();
    }
    scratch = xml::Document::create(QStringLiteral("ZAN"));
    xml::Node copy = scratch.root().appendCopy(input);
    xmlNodeSetName(copy.raw(), X(kInput));
    return scratch.raw();
}

// The record's own document seen as an xml::Document for a stylesheet to read;
// it stays with its owner.
struct BorrowedDocument {
    explicit BorrowedDocument(xmlDocPtr d) : doc(d) {}
    ~BorrowedDocument() { doc.release(); }
    BorrowedDocument(const BorrowedDocument &) = delete;
    BorrowedDocument &operator=(const BorrowedDocument &) = delete;
    xml::Document doc;
};

// Calls `visit` for `node` and every element below it, in document order.
template <class Visit> void ForEachElement(xmlNodePtr node, Visit &&visit) {
    if (node->type != XML_ELEMENT_NODE)
        return;
    visit(node);
    for (xmlNodePtr n = node->children; n; n = n->next)
        ForEachElement(n, visit);
}

// Takes `node` out of its document into `doc` (names and texts move over to
// the strings of `doc`); the node is unlinked and has no parent afterwards.
// The elements keep their line numbers, which the moving itself clears: a
// value that does not read is reported with the line it came from.
void Adopt(xmlNodePtr node, xmlDocPtr doc, TZANXMLResourceEnum value) {
    std::vector<unsigned short> lines;
    ForEachElement(node, [&](xmlNodePtr e) { lines.push_back(e->line); });
    xmlUnlinkNode(node);
    if (xmlDOMWrapAdoptNode(nullptr, node->doc, node, doc, nullptr, 0) != 0)
        throw xml::EXmlError(QStringLiteral("Error applying stylesheet \"%1\": the result cannot be taken over")
                                 .arg(resources::ResourceName(value)));
    size_t i = 0;
    ForEachElement(node, [&](xmlNodePtr e) { e->line = i < lines.size() ? lines[i++] : 0; });
}

} // namespace

bool NeedsMigration(double fileVersion, double currentVersion) { return fileVersion < currentVersion; }

int StylesheetCompileCount() {
    std::lock_guard lock(gCacheMutex);
    return gCompileCount;
}

void MigrateInput(xml::Node input) {
    if (input.isNull() || !input.isElement())
        throw xml::EXmlError(QStringLiteral("Data file migration: no INPUT element"));

    // 1. The fields. The result's root element stands in for INPUT from here
    //    on: it is renamed INPUT and takes INPUT's attributes, so the inventory
    //    stylesheet finds the migrated fields next to the INVENTORY it works on.
    const TCompiledStylesheet fieldsSheet = Compiled(TZANXMLResourceEnum::xsl_DataFieldsMigrate);
    xml::Document scratch;
    const xmlDocPtr source = DocumentToTransform(input, fieldsSheet.readsOnly, scratch);
    xml::StylesheetParams fieldsParams;
    if (fieldsSheet.params.contains(kVppVersionParam))
        fieldsParams.append({kVppVersionParam, VppVersionText(source)});
    xml::Document fields;
    if (source == scratch.raw()) {
        fields = fieldsSheet.stylesheet->apply(scratch, fieldsParams);
        scratch = xml::Document();
    } else {
        const BorrowedDocument record(source);
        fields = fieldsSheet.stylesheet->apply(record.doc, fieldsParams);
    }
    const xmlNodePtr migrated = ResultRoot(fields, TZANXMLResourceEnum::xsl_DataFieldsMigrate);
    xmlNodeSetName(migrated, X(kInput));
    for (xmlAttrPtr a = input.raw()->properties; a; a = a->next)
        if (!a->ns) {
            xmlChar *v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
            xmlSetProp(migrated, a->name, v);
            xmlFree(v);
        }

    // 2. The inventory, read together with the migrated fields.
    xmlNodePtr oldInventory = FirstChildElement(migrated, kInventory);
    if (!oldInventory)
        oldInventory = xmlNewChild(migrated, nullptr, X(kInventory), nullptr);
    const TCompiledStylesheet inventorySheet = Compiled(TZANXMLResourceEnum::xsl_InventoryMigrate);
    xml::StylesheetParams inventoryParams;
    if (inventorySheet.params.contains(kInvActiveParam))
        inventoryParams.append({kInvActiveParam, FieldValue(migrated, "Inv_Active")});
    if (inventorySheet.params.contains(kJParam))
        inventoryParams.append({kJParam, FieldValue(migrated, "J")});
    xml::Document inventory = inventorySheet.stylesheet->apply(fields, inventoryParams);
    const xmlNodePtr newInventory = ResultRoot(inventory, TZANXMLResourceEnum::xsl_InventoryMigrate);

    // 3. Both stylesheets succeeded: the migrated children replace those of
    //    INPUT. The nodes move over rather than being copied.
    xmlDocPtr target = input.raw()->doc;
    xmlUnlinkNode(oldInventory);
    xmlFreeNode(oldInventory);
    Adopt(migrated, target, TZANXMLResourceEnum::xsl_DataFieldsMigrate);
    std::unique_ptr<xmlNode, void (*)(xmlNodePtr)> holder(migrated, xmlFreeNode);
    Adopt(newInventory, target, TZANXMLResourceEnum::xsl_InventoryMigrate);
    xmlAddChild(migrated, newInventory);

    xmlNodePtr child = input.raw()->children;
    while (child) {
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        child = next;
    }
    while (xmlNodePtr c = migrated->children) {
        xmlUnlinkNode(c);
        xmlAddChild(input.raw(), c);
    }
}

} // namespace migration
