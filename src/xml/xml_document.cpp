#include "xml/xml_document.h"

#include "core/safe_write.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libexslt/exslt.h>
#include <libxml/parser.h>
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

// Documents a stylesheet reads (document(), xsl:import, xsl:include) are
// parsed like every other document here: external entities stay unexpanded,
// no external DTD is loaded and nothing comes over the network. The
// processor's own options would expand entities and load DTDs.
xsltDocLoaderFunc gProcessorLoader = nullptr;

xmlDocPtr safeDocumentLoader(const xmlChar *uri, xmlDictPtr dict, int options, void *ctxt, xsltLoadType type) {
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE);
    options |= XML_PARSE_NONET;
    return gProcessorLoader(uri, dict, options, ctxt, type);
}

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
        gProcessorLoader = xsltDocDefaultLoader;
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

// The first error of a parse. The parser goes on after a fatal error and its
// "last error" then points at some later symptom, often lines further down.
struct FirstParseError {
    bool set = false;
    int line = 0;
    QString message;
};

void recordFirstParseError(void *userData, xmlErrorPtr err) {
    auto *ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto *first = ctxt ? static_cast<FirstParseError *>(ctxt->_private) : nullptr;
    if (!first || !err || first->set || err->level < XML_ERR_ERROR)
        return;
    first->set = true;
    first->line = err->line;
    first->message = cleanMessage(err->message);
}

} // namespace

// The parser keeps an attribute value that refers to an entity declared in
// the document as a list of text and entity references. Such a value is made
// one text node, the form attributeUtf8 reads. A reference to an entity
// declared nowhere in reach (an unread external DTD) is left as it is.
static bool allReferencesDeclared(xmlDocPtr doc, xmlNodePtr list) {
    for (xmlNodePtr c = list; c; c = c->next)
        if (c->type == XML_ENTITY_REF_NODE && !xmlGetDocEntity(doc, c->name))
            return false;
    return true;
}

static void flattenAttributeValues(xmlNodePtr n) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            if (!a->children || (a->children->type == XML_TEXT_NODE && !a->children->next) ||
                !allReferencesDeclared(n->doc, a->children))
                continue;
            xmlChar *value = xmlNodeListGetString(n->doc, a->children, 1);
            xmlSetNsProp(n, a->ns, a->name, value ? value : X(""));
            xmlFree(value);
        }
        flattenAttributeValues(n->children);
    }
}

// `baseUrl` (may be null) is the document's own address, against which the
// relative references of a stylesheet (xsl:include, document()) resolve.
static Document parseWith(const char *data, int size, const QString &sourceName, Document::Blanks blanks,
                          const char *baseUrl = nullptr) {
    ensureInitialised();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw EXmlError(QStringLiteral("Out of memory parsing \"%1\"").arg(sourceName));
    FirstParseError firstError;
    ctxt->_private = &firstError;
    ctxt->sax->serror = recordFirstParseError;
    // No network, no entity substitution, no DTD loading; blanks dropped so the
    // saved form is indented afresh.
    int options = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT;
    if (blanks == Document::Blanks::Drop)
        options |= XML_PARSE_NOBLANKS;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, data, size, baseUrl, nullptr, options);
    if (!doc || !ctxt->wellFormed) {
        xmlErrorPtr err = xmlCtxtGetLastError(ctxt);
        const int line = firstError.set ? firstError.line : err ? err->line : 0;
        const QString msg = firstError.set ? firstError.message : cleanMessage(err ? err->message : nullptr);
        if (doc)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        throw EXmlError(QStringLiteral("Error reading XML \"%1\", line %2: %3").arg(sourceName).arg(line).arg(msg));
    }
    xmlFreeParserCtxt(ctxt);
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        throw EXmlError(QStringLiteral("Error reading XML \"%1\", line 1: no root element").arg(sourceName));
    }
    if (doc->intSubset && doc->intSubset->entities)
        flattenAttributeValues(xmlDocGetRootElement(doc));
    return Document(doc);
}

Document Document::parseFile(const QString &path, Blanks blanks) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EXmlError(QStringLiteral("Cannot open \"%1\": %2").arg(path, f.errorString()));
    const QByteArray data = f.readAll();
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
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf)
        throw EXmlError(QStringLiteral("Out of memory writing the document"));
    // The buffer's default growth adds only what each write needs: a large
    // document would be copied over and over while it is written.
    xmlBufferSetAllocationScheme(buf, XML_BUFFER_ALLOC_DOUBLEIT);
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_FORMAT);
    xmlSaveDoc(save, FDoc);
    xmlSaveClose(save);
    QByteArray result(reinterpret_cast<const char *>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return result;
}

void Document::save(const QString &path) const { safewrite::WriteFile(path, toBytes()); }

} // namespace xml
