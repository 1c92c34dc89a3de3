#include "xml/xml_document.h"

#include "core/input_file.h"
#include "core/safe_write.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libexslt/exslt.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <cstring>
#include <strings.h>
#include <limits>
#include <mutex>

namespace xml {

namespace {

const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

QString fromX(const xmlChar *s) {
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

// Errors are reported through exceptions; nothing is printed by the library.
void silentStructuredError(void *, xmlErrorPtr) {}
void silentGenericError(void *, const char *, ...) {}

QString cleanMessage(const char *msg) {
    QString m = QString::fromUtf8(msg ? msg : "").trimmed();
    return m.isEmpty() ? QStringLiteral("unknown error") : m;
}

struct ParseReport;
void installReaderRules(xmlParserCtxtPtr ctxt, ParseReport *report);
void dropDocumentType(xmlDocPtr doc);
xmlDocPtr safeDocumentLoader(const xmlChar *uri, xmlDictPtr dict, int options, void *, xsltLoadType);

} // namespace

void ensureInitialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetStructuredErrorFunc(nullptr, silentStructuredError);
        xmlSetGenericErrorFunc(nullptr, silentGenericError);
        xsltSetGenericErrorFunc(nullptr, silentGenericError);
        exsltRegisterAll();
        // Stylesheets may read local documents but never write files or use the network.
        xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetDefaultSecurityPrefs(prefs);
        xsltSetLoaderFunc(safeDocumentLoader);
    });
}

// ------------------------------------------------------------------ Node

bool Node::isElement() const { return FNode && FNode->type == XML_ELEMENT_NODE; }

QString Node::name() const { return FNode ? fromX(FNode->name) : QString(); }

bool Node::nameIs(const char *name, bool ignoreCase) const {
    if (!FNode || !FNode->name)
        return false;
    const char *own = reinterpret_cast<const char *>(FNode->name);
    return ignoreCase ? strcasecmp(own, name) == 0 : std::strcmp(own, name) == 0;
}

int Node::line() const { return FNode ? static_cast<int>(xmlGetLineNo(FNode)) : 0; }

bool Node::hasAttribute(const char *name) const {
    return FNode && xmlHasProp(FNode, X(name)) != nullptr;
}

const char *Node::attributeUtf8(const char *name) const {
    if (!FNode || FNode->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr a = FNode->properties; a; a = a->next) {
        if (a->ns == nullptr && std::strcmp(reinterpret_cast<const char *>(a->name), name) == 0) {
            if (a->children && a->children->type == XML_TEXT_NODE && a->children->next == nullptr)
                return a->children->content ? reinterpret_cast<const char *>(a->children->content) : "";
            return a->children ? nullptr : "";
        }
    }
    return nullptr;
}

QString Node::attribute(const char *name, const QString &fallback) const {
    if (!FNode)
        return fallback;
    if (const char *fast = attributeUtf8(name))
        return QString::fromUtf8(fast);
    xmlChar *v = xmlGetNoNsProp(FNode, X(name));
    if (!v)
        return fallback;
    QString result = fromX(v);
    xmlFree(v);
    return result;
}

QString Node::attribute(const QString &name, const QString &fallback) const {
    return attribute(name.toUtf8().constData(), fallback);
}

void Node::setAttribute(const char *name, const QString &value) {
    if (FNode)
        xmlSetProp(FNode, X(name), X(value.toUtf8().constData()));
}

void Node::setAttribute(const QString &name, const QString &value) {
    setAttribute(name.toUtf8().constData(), value);
}

void Node::removeAttribute(const char *name) {
    if (!FNode)
        return;
    if (xmlAttrPtr a = xmlHasProp(FNode, X(name)))
        xmlRemoveProp(a);
}

std::vector<std::pair<QString, QString>> Node::attributes() const {
    std::vector<std::pair<QString, QString>> result;
    if (!FNode || FNode->type != XML_ELEMENT_NODE)
        return result;
    for (xmlAttrPtr a = FNode->properties; a; a = a->next) {
        xmlChar *v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
        result.emplace_back(fromX(a->name), fromX(v));
        xmlFree(v);
    }
    return result;
}

Node Node::parent() const {
    if (!FNode || !FNode->parent || FNode->parent->type != XML_ELEMENT_NODE)
        return Node();
    return Node(FNode->parent);
}

static xmlNodePtr nextElement(xmlNodePtr n, const char *name) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (!name || std::strcmp(reinterpret_cast<const char *>(n->name), name) == 0)
            return n;
    }
    return nullptr;
}

Node Node::firstChildElement() const { return Node(FNode ? nextElement(FNode->children, nullptr) : nullptr); }

Node Node::firstChildElement(const char *name) const {
    return Node(FNode ? nextElement(FNode->children, name) : nullptr);
}

Node Node::nextSiblingElement() const { return Node(FNode ? nextElement(FNode->next, nullptr) : nullptr); }

Node Node::nextSiblingElement(const char *name) const {
    return Node(FNode ? nextElement(FNode->next, name) : nullptr);
}

std::vector<Node> Node::childElements() const {
    std::vector<Node> result;
    for (Node n : Children(*this))
        result.push_back(n);
    return result;
}

std::vector<Node> Node::childElements(const char *name) const {
    std::vector<Node> result;
    for (Node n : Children(*this, name))
        result.push_back(n);
    return result;
}

QString Node::text() const {
    if (!FNode)
        return QString();
    xmlChar *c = xmlNodeGetContent(FNode);
    QString result = fromX(c);
    xmlFree(c);
    return result;
}

void Node::setText(const QString &text) {
    if (!FNode)
        return;
    xmlChar *escaped = xmlEncodeSpecialChars(FNode->doc, X(text.toUtf8().constData()));
    xmlNodeSetContent(FNode, escaped);
    xmlFree(escaped);
}

Node Node::appendChild(const char *name) {
    if (!FNode)
        return Node();
    return Node(xmlNewChild(FNode, nullptr, X(name), nullptr));
}

Node Node::appendChild(const QString &name) { return appendChild(name.toUtf8().constData()); }

Node Node::appendCopy(const Node &other) {
    if (!FNode || !other.FNode)
        return Node();
    xmlNodePtr copy = xmlDocCopyNode(other.FNode, FNode->doc, 1);
    if (!copy)
        return Node();
    return Node(xmlAddChild(FNode, copy));
}

void Node::remove() {
    if (!FNode)
        return;
    xmlUnlinkNode(FNode);
    xmlFreeNode(FNode);
    FNode = nullptr;
}

Node Node::selectSingleNode(const QString &xpath) const {
    if (!FNode || !FNode->doc)
        return Node();
    ensureInitialised();
    xmlXPathContextPtr ctx = xmlXPathNewContext(FNode->doc);
    if (!ctx)
        throw EXmlError(QStringLiteral("Out of memory evaluating \"%1\"").arg(xpath));
    ctx->node = FNode;
    xmlXPathObjectPtr obj = xmlXPathEvalExpression(X(xpath.toUtf8().constData()), ctx);
    Node result;
    if (!obj) {
        xmlErrorPtr err = xmlGetLastError();
        QString msg = cleanMessage(err ? err->message : nullptr);
        xmlXPathFreeContext(ctx);
        throw EXmlError(QStringLiteral("Invalid XPath expression \"%1\": %2").arg(xpath, msg));
    }
    // Namespace nodes in a result are copies freed with it: never hand them out.
    if (obj->type == XPATH_NODESET && obj->nodesetval) {
        for (int i = 0; i < obj->nodesetval->nodeNr; ++i) {
            xmlNodePtr n = obj->nodesetval->nodeTab[i];
            if (n && n->type != XML_NAMESPACE_DECL) {
                result = Node(n);
                break;
            }
        }
    }
    xmlXPathFreeObject(obj);
    xmlXPathFreeContext(ctx);
    return result;
}

// ------------------------------------------------------------------ Document

Document::~Document() {
    if (FDoc)
        xmlFreeDoc(FDoc);
}

Document &Document::operator=(Document &&other) noexcept {
    if (this != &other) {
        if (FDoc)
            xmlFreeDoc(FDoc);
        FDoc = std::exchange(other.FDoc, nullptr);
    }
    return *this;
}

Document Document::create(const QString &rootName) {
    ensureInitialised();
    Document d(xmlNewDoc(X("1.0")));
    d.setRoot(rootName);
    return d;
}

namespace {

// What a parse found worth reporting: the first error, or a refusal of the
// document's own making (a declared entity) that stopped the parser.
struct ParseReport {
    bool set = false;
    int line = 0;
    QString message;
};

ParseReport *reportOf(void *userData) {
    auto *ctxt = static_cast<xmlParserCtxtPtr>(userData);
    return ctxt ? static_cast<ParseReport *>(ctxt->_private) : nullptr;
}

// The parser goes on after a fatal error and its "last error" then points at
// some later symptom, often lines further down: keep the first.
void recordFirstParseError(void *userData, xmlErrorPtr err) {
    ParseReport *report = reportOf(userData);
    if (!report || !err || report->set)
        return;
    // A reference to an entity declared nowhere (only possible beside an external
    // DTD, which is never read) is a warning to the parser; no file read here may
    // hold one, and a saved document would no longer be well-formed.
    if (err->level < XML_ERR_ERROR && err->code != XML_WAR_UNDECLARED_ENTITY)
        return;
    report->set = true;
    report->line = err->line;
    report->message = cleanMessage(err->message);
}

// No document this program reads needs an entity beyond the predefined ones
// (&lt; &gt; &amp; &quot; &apos;) and character references. A declaration is
// refused the moment the parser has read it, before any reference to it can be
// expanded: in element content or in attribute values, where a small entity
// referenced many times costs time and memory out of all proportion.
void refuseEntityDeclaration(void *userData, const xmlChar *name, int type, const xmlChar *, const xmlChar *,
                             xmlChar *) {
    auto *ctxt = static_cast<xmlParserCtxtPtr>(userData);
    ParseReport *report = reportOf(userData);
    if (report && !report->set) {
        const bool parameter = type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
        report->set = true;
        report->line = ctxt && ctxt->input ? ctxt->input->line : 0;
        report->message = QStringLiteral("the document declares the %1entity \"%2\"; entity declarations are not accepted")
                              .arg(parameter ? QStringLiteral("parameter ") : QString(), fromX(name));
    }
    if (ctxt)
        xmlStopParser(ctxt);
}

// The parser asks for every entity it meets other than the predefined ones.
// With declarations refused there is none to give; the reference is an error.
xmlEntityPtr refuseEntityReference(void *userData, const xmlChar *name) {
    auto *ctxt = static_cast<xmlParserCtxtPtr>(userData);
    ParseReport *report = reportOf(userData);
    if (report && !report->set) {
        report->set = true;
        report->line = ctxt && ctxt->input ? ctxt->input->line : 0;
        report->message = QStringLiteral("reference to the undeclared entity \"%1\"").arg(fromX(name));
    }
    if (ctxt)
        xmlStopParser(ctxt);
    return nullptr;
}

void installReaderRules(xmlParserCtxtPtr ctxt, ParseReport *report) {
    ctxt->_private = report;
    ctxt->sax->serror = recordFirstParseError;
    ctxt->sax->entityDecl = refuseEntityDeclaration;
    ctxt->sax->unparsedEntityDecl = [](void *userData, const xmlChar *name, const xmlChar *, const xmlChar *,
                                       const xmlChar *) {
        refuseEntityDeclaration(userData, name, XML_EXTERNAL_GENERAL_UNPARSED_ENTITY, nullptr, nullptr, nullptr);
    };
    ctxt->sax->getEntity = refuseEntityReference;
    ctxt->sax->getParameterEntity = refuseEntityReference;
}

// A document keeps no document type: nothing read from one is used, and a
// document written out again must not carry a DTD reference or declarations
// from the file it was read from.
void dropDocumentType(xmlDocPtr doc) {
    for (xmlDtdPtr dtd : {doc->intSubset, doc->extSubset}) {
        if (!dtd)
            continue;
        if (doc->intSubset == dtd)
            doc->intSubset = nullptr;
        if (doc->extSubset == dtd)
            doc->extSubset = nullptr;
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
        xmlFreeDtd(dtd);
    }
}

// Documents a stylesheet reads (document(), xsl:import, xsl:include) are
// parsed by the same rules as every other document here: no declared
// entities, no external DTD, nothing over the network. The processor's own
// options would expand entities and load DTDs; its security preferences are
// checked before it calls this loader.
xmlDocPtr safeDocumentLoader(const xmlChar *uri, xmlDictPtr dict, int options, void *, xsltLoadType) {
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE);
    options |= XML_PARSE_NONET;
    xmlParserCtxtPtr pctxt = xmlNewParserCtxt();
    if (!pctxt)
        return nullptr;
    if (dict) {
        if (pctxt->dict)
            xmlDictFree(pctxt->dict);
        pctxt->dict = dict;
        xmlDictReference(dict);
    }
    xmlCtxtUseOptions(pctxt, options);
    ParseReport report;
    installReaderRules(pctxt, &report);
    xmlParserInputPtr input = xmlLoadExternalEntity(reinterpret_cast<const char *>(uri), nullptr, pctxt);
    if (!input) {
        xmlFreeParserCtxt(pctxt);
        return nullptr;
    }
    inputPush(pctxt, input);
    if (!pctxt->directory)
        pctxt->directory = xmlParserGetDirectory(reinterpret_cast<const char *>(uri));
    xmlParseDocument(pctxt);
    xmlDocPtr doc = pctxt->myDoc;
    pctxt->myDoc = nullptr;
    if (doc && (!pctxt->wellFormed || report.set)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(pctxt);
    if (doc)
        dropDocumentType(doc);
    return doc;
}

} // namespace

// `baseUrl` (may be null) is the document's own address, against which the
// relative references of a stylesheet (xsl:include, document()) resolve.
namespace {

// One parser context per thread and blank mode, kept between documents: a new
// context builds a new name dictionary, and on a heap just freed of the last
// tree that costs as much as a tenth of a small document's parse. The options
// of a read change the context's handlers (dropping blanks installs one), so
// each mode keeps its own. A context whose read failed is not used again, and
// the shared dictionary is renewed once it has grown past what ordinary files
// hold, so that a long batch of unusual files does not keep their names.
class ReusedContext {
public:
    ~ReusedContext() { discard(); }
    xmlParserCtxtPtr take() {
        if (FCtxt && FCtxt->dict && xmlDictSize(FCtxt->dict) > kMaxNames)
            discard();
        if (!FCtxt)
            FCtxt = xmlNewParserCtxt();
        return FCtxt;
    }
    void discard() {
        if (FCtxt)
            xmlFreeParserCtxt(FCtxt);
        FCtxt = nullptr;
    }

private:
    static constexpr int kMaxNames = 20000;
    xmlParserCtxtPtr FCtxt = nullptr;
};

} // namespace

static Document parseWith(const char *data, int size, const QString &sourceName, Document::Blanks blanks,
                          const char *baseUrl = nullptr) {
    ensureInitialised();
    thread_local ReusedContext keepBlanks, dropBlanks;
    ReusedContext &reused = blanks == Document::Blanks::Drop ? dropBlanks : keepBlanks;
    xmlParserCtxtPtr ctxt = reused.take();
    if (!ctxt)
        throw EXmlError(QStringLiteral("Out of memory parsing \"%1\"").arg(sourceName));
    ParseReport report;
    installReaderRules(ctxt, &report);
    // No network, no entity substitution, no DTD loading; blanks dropped so the
    // saved form is indented afresh.
    int options = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT;
    if (blanks == Document::Blanks::Drop)
        options |= XML_PARSE_NOBLANKS;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, data, size, baseUrl, nullptr, options);
    ctxt->_private = nullptr;
    if (!doc || !ctxt->wellFormed || report.set) {
        xmlErrorPtr err = xmlCtxtGetLastError(ctxt);
        const int line = report.set ? report.line : err ? err->line : 0;
        const QString msg = report.set ? report.message : cleanMessage(err ? err->message : nullptr);
        if (doc)
            xmlFreeDoc(doc);
        reused.discard();
        throw EXmlError(QStringLiteral("Error reading XML \"%1\", line %2: %3").arg(sourceName).arg(line).arg(msg));
    }
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        throw EXmlError(QStringLiteral("Error reading XML \"%1\", line 1: no root element").arg(sourceName));
    }
    dropDocumentType(doc);
    return Document(doc);
}

Document Document::parseFile(const QString &path, Blanks blanks) {
    QByteArray data;
    try {
        data = inputfile::ReadInputFile(path);
    } catch (const EFileError &e) {
        throw EXmlError(e.Message());
    }
    if (data.size() > std::numeric_limits<int>::max())
        throw EXmlError(QStringLiteral("Error reading XML \"%1\": file too large").arg(path));
    const QByteArray url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    return parseWith(data.constData(), static_cast<int>(data.size()), path, blanks, url.constData());
}

Document Document::parseText(const QByteArray &text, const QString &sourceName, Blanks blanks) {
    if (text.size() > std::numeric_limits<int>::max())
        throw EXmlError(QStringLiteral("Error reading XML \"%1\": text too large").arg(sourceName));
    return parseWith(text.constData(), static_cast<int>(text.size()), sourceName, blanks);
}

Document Document::clone() const {
    if (!FDoc)
        return Document();
    return Document(xmlCopyDoc(FDoc, 1));
}

Node Document::root() const { return Node(FDoc ? xmlDocGetRootElement(FDoc) : nullptr); }

Node Document::setRoot(const QString &name) {
    ensureInitialised();
    if (!FDoc)
        FDoc = xmlNewDoc(X("1.0"));
    xmlNodePtr n = xmlNewDocNode(FDoc, nullptr, X(name.toUtf8().constData()), nullptr);
    xmlNodePtr old = xmlDocSetRootElement(FDoc, n);
    if (old)
        xmlFreeNode(old);
    return Node(n);
}

Node Document::selectSingleNode(const QString &xpath) const {
    if (!FDoc)
        return Node();
    xmlNodePtr ctxNode = reinterpret_cast<xmlNodePtr>(FDoc);
    return Node(ctxNode).selectSingleNode(xpath);
}

QByteArray Document::toBytes() const {
    if (!FDoc)
        return QByteArray();
    ensureInitialised();
    // Written in one memory buffer, indented, as UTF-8 with its declaration.
    xmlChar *text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(FDoc, &text, &size, "UTF-8", 1);
    if (!text)
        throw EXmlError(QStringLiteral("Out of memory writing the document"));
    QByteArray result(reinterpret_cast<const char *>(text), size);
    xmlFree(text);
    return result;
}

void Document::save(const QString &path) const { safewrite::WriteFile(path, toBytes()); }

} // namespace xml

namespace xml {

namespace {

// Frees `first` and the siblings after it.
void freeFrom(xmlNodePtr first) {
    while (first) {
        xmlNodePtr next = first->next;
        xmlUnlinkNode(first);
        xmlFreeNode(first);
        first = next;
    }
}

bool isPlainElement(xmlNodePtr n, const char *name) {
    return n->type == XML_ELEMENT_NODE && n->ns == nullptr && n->nsDef == nullptr &&
           std::strcmp(reinterpret_cast<const char *>(n->name), name) == 0;
}

} // namespace

ChildWriter::ChildWriter(Node parent, Others others) : FParent(parent.raw()), FCursor(nullptr) {
    if (!FParent)
        throw EXmlError(QStringLiteral("Writing into a missing element"));
    if (others == Others::Replace) {
        for (xmlNodePtr c = FParent->children; c;) {
            xmlNodePtr next = c->next;
            if (c->type != XML_ELEMENT_NODE) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            }
            c = next;
        }
    } else {
        // the other children move ahead of the first element, in their order
        xmlNodePtr firstElement = nullptr;
        for (xmlNodePtr c = FParent->children; c;) {
            xmlNodePtr next = c->next;
            if (c->type == XML_ELEMENT_NODE) {
                if (!firstElement)
                    firstElement = c;
            } else if (firstElement) {
                xmlUnlinkNode(c);
                xmlAddPrevSibling(firstElement, c);
            }
            c = next;
        }
    }
    for (xmlNodePtr c = FParent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) {
            FCursor = c;
            break;
        }
}

xmlNodePtr ChildWriter::next(const char *name) {
    if (FCursor) {
        if (isPlainElement(FCursor, name)) {
            xmlNodePtr reused = FCursor;
            FCursor = FCursor->next;
            return reused;
        }
        freeFrom(FCursor);
        FCursor = nullptr;
    }
    xmlNodePtr n = xmlNewChild(FParent, nullptr, X(name), nullptr);
    if (!n)
        throw EXmlError(QStringLiteral("Out of memory writing the document"));
    return n;
}

void ChildWriter::finish() {
    freeFrom(FCursor);
    FCursor = nullptr;
}

ElementWriter::ElementWriter(xmlNodePtr element) : FElement(element), FCursor(element ? element->properties : nullptr) {
    if (!FElement)
        throw EXmlError(QStringLiteral("Writing into a missing element"));
}

void ElementWriter::attribute(const char *name, const char *value) {
    if (FCursor) {
        xmlAttrPtr a = FCursor;
        xmlNodePtr text = a->children;
        if (a->ns == nullptr && std::strcmp(reinterpret_cast<const char *>(a->name), name) == 0 && text &&
            text->type == XML_TEXT_NODE && text->next == nullptr && text->children == nullptr) {
            const char *old = reinterpret_cast<const char *>(text->content);
            if (!old || std::strcmp(old, value) != 0)
                xmlNodeSetContentLen(text, X(value), static_cast<int>(std::strlen(value)));
            FCursor = a->next;
            return;
        }
        // from here on the attributes are written anew
        while (FCursor) {
            xmlAttrPtr next = FCursor->next;
            xmlRemoveProp(FCursor);
            FCursor = next;
        }
    }
    if (!xmlNewProp(FElement, X(name), X(value)))
        throw EXmlError(QStringLiteral("Out of memory writing the document"));
}

void ElementWriter::finish(bool keepChildren) {
    while (FCursor) {
        xmlAttrPtr next = FCursor->next;
        xmlRemoveProp(FCursor);
        FCursor = next;
    }
    if (!keepChildren && FElement->children) {
        freeFrom(FElement->children);
    }
}

} // namespace xml
