#include "record/migration.h"

#include "resources/resource_catalogue.h"
#include "xml/xsl_stylesheet.h"

#include <libxml/tree.h>

#include <memory>
#include <mutex>

namespace migration {

namespace {

const char *const kInput = "INPUT";
const char *const kInventory = "INVENTORY";

// A compiled stylesheet together with the catalogue document it was compiled
// from; holding the document keeps its address from being reused by another.
struct TCompiledStylesheet {
    TXmlDocumentPtr source;
    std::shared_ptr<const xml::Stylesheet> stylesheet;
};

std::mutex gCacheMutex;
TCompiledStylesheet gDataFields;
TCompiledStylesheet gInventory;
int gCompileCount = 0;

std::shared_ptr<const xml::Stylesheet> Compiled(TZANXMLResourceEnum value) {
    TXmlDocumentPtr doc = TResourceDM::Instance().Get(value);
    std::lock_guard lock(gCacheMutex);
    TCompiledStylesheet &entry = value == TZANXMLResourceEnum::xsl_DataFieldsMigrate ? gDataFields : gInventory;
    if (!entry.stylesheet || entry.source != doc) {
        entry.stylesheet =
            std::make_shared<const xml::Stylesheet>(xml::Stylesheet::compile(*doc, resources::ResourceName(value)));
        entry.source = std::move(doc);
        ++gCompileCount;
    }
    return entry.stylesheet;
}

// The root element of a transform's result; a result without one is an error.
xml::Node ResultRoot(const xml::Document &result, TZANXMLResourceEnum value) {
    const xml::Node root = result.root();
    if (root.isNull())
        throw xml::EXmlError(QStringLiteral("Error applying stylesheet \"%1\": the result has no root element")
                                 .arg(resources::ResourceName(value)));
    return root;
}

xml::Node Transform(TZANXMLResourceEnum value, const xml::Document &work, xml::Document &result) {
    result = Compiled(value)->apply(work);
    return ResultRoot(result, value);
}

void RemoveAllChildren(xml::Node node) {
    xmlNodePtr child = node.raw()->children;
    while (child) {
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        child = next;
    }
}

// Deep copies of all children of `from` (elements and any other nodes) appended to `to`.
void AppendCopiesOfChildren(xml::Node to, const xml::Node &from) {
    for (xmlNodePtr child = from.raw()->children; child; child = child->next)
        to.appendCopy(xml::Node(child));
}

// The document the stylesheets run on and, inside it, the INPUT they start
// from (see the header): a copy of the whole document when `input` is the
// document's INPUT, otherwise a document holding a copy of `input` alone.
xml::Node WorkingCopy(const xml::Node &input, xml::Document &work) {
    xmlDocPtr owner = input.raw()->doc;
    const xml::Node root(owner ? xmlDocGetRootElement(owner) : nullptr);
    const bool isRoot = input == root && input.name() == QLatin1String(kInput);
    if (owner && (isRoot || input == root.firstChildElement(kInput))) {
        work = xml::Document(xmlCopyDoc(owner, 1));
        if (work.isNull())
            throw xml::EXmlError(QStringLiteral("Out of memory copying the data file for its migration"));
        return isRoot ? work.root() : work.root().firstChildElement(kInput);
    }
    work = xml::Document::create(QStringLiteral("ZAN"));
    xml::Node copy = work.root().appendCopy(input);
    xmlNodeSetName(copy.raw(), reinterpret_cast<const xmlChar *>(kInput));
    return copy;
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

    xml::Document work;
    xml::Node workInput = WorkingCopy(input, work);

    // The fields: the children of the result's root replace those of INPUT.
    xml::Document fieldsResult;
    const xml::Node temp = Transform(TZANXMLResourceEnum::xsl_DataFieldsMigrate, work, fieldsResult);
    RemoveAllChildren(workInput);
    AppendCopiesOfChildren(workInput, temp);

    // The inventory, read together with the migrated fields.
    xml::Node inventory = workInput.firstChildElement(kInventory);
    if (inventory.isNull())
        inventory = workInput.appendChild(kInventory);
    xml::Document inventoryResult;
    const xml::Node newInventory = Transform(TZANXMLResourceEnum::xsl_InventoryMigrate, work, inventoryResult);
    inventory.remove();
    workInput.appendCopy(newInventory);

    RemoveAllChildren(input);
    AppendCopiesOfChildren(input, workInput);
}

} // namespace migration
