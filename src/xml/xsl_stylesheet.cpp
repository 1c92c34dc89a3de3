/*
 * Compiles XSLT documents into libxslt stylesheets and runs them, turning every processor failure
 * into an EXmlError that names the stylesheet. Compiling first rejects a 1.0 stylesheet holding an
 * xsl: element outside the known list, then hands a clone of the document to libxslt, which owns
 * that clone once it returns a stylesheet. While a compile or a transform runs, an ErrorCollector
 * gathers the processor's generic error messages into the text of the exception. The transform
 * quotes the string parameters onto a fresh transform context, and its result is either wrapped in
 * a Document by apply or serialised and freed by applyToBytes.
 */
#include "xml/xsl_stylesheet.h"

#include <libxml/tree.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <mutex>
#include <utility>
#include <vector>

namespace xml {

namespace {

// Collects the processor's messages while one compile or transform runs.
struct ErrorCollector {
    QString text;
    // Each message is formatted into a 1024-byte buffer, so a longer one is cut short by
    // vsnprintf; messages from one run are appended in the order they arrive.
    static void handler(void *ctx, const char *fmt, ...) {
        auto *self = static_cast<ErrorCollector *>(ctx);
        char buf[1024];
        va_list args;
        va_start(args, fmt);
        vsnprintf(buf, sizeof buf, fmt, args);
        va_end(args);
        self->text += QString::fromUtf8(buf);
    }
    // Installs this object as the generic error sink for its lifetime; the destructor installs a
    // handler that drops messages, so messages arriving outside a compile or transform are
    // discarded and never reach a collector that is gone.
    ErrorCollector() { xsltSetGenericErrorFunc(this, &ErrorCollector::handler); }
    static void silent(void *, const char *, ...) {}
    ~ErrorCollector() { xsltSetGenericErrorFunc(nullptr, &ErrorCollector::silent); }
    // Falls back to a fixed text when the processor failed without writing anything, so an
    // exception never carries an empty message.
    QString message() const {
        const QString m = text.trimmed();
        return m.isEmpty() ? QStringLiteral("unknown error") : m;
    }
};

const xmlChar *const kXsltNamespace = reinterpret_cast<const xmlChar *>("http://www.w3.org/1999/XSL/Transform");

bool isXsltElement(xmlNodePtr n) {
    // A non-element node, or an element without a namespace, gives false.
    return n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, kXsltNamespace);
}

// The XSLT 1.0 instructions and declarations, and xsl:document which the
// processor also knows.
bool isKnownXsltName(const xmlChar *name) {
    static const char *const known[] = {
        "apply-imports", "apply-templates", "attribute", "attribute-set", "call-template", "choose", "comment",
        "copy", "copy-of", "decimal-format", "document", "element", "fallback", "for-each", "if", "import",
        "include", "key", "message", "namespace-alias", "number", "otherwise", "output", "param",
        "preserve-space", "processing-instruction", "sort", "strip-space", "stylesheet", "template", "text",
        "transform", "value-of", "variable", "when", "with-param",
    };
    // A linear scan; it runs only for xsl: elements found in strictly checked (1.0) scope.
    for (const char *k : known)
        if (xmlStrEqual(name, reinterpret_cast<const xmlChar *>(k)))
            return true;
    return false;
}

// The version an element asks for: `version` on xsl:stylesheet, `xsl:version`
// on a literal result element; null when it sets none.
xmlChar *declaredVersion(xmlNodePtr n) {
    const xmlChar *version = reinterpret_cast<const xmlChar *>("version");
    // On a literal result element the version is the namespaced xsl:version; on xsl:stylesheet or
    // xsl:transform it is the plain version attribute.
    if (!isXsltElement(n))
        return xmlGetNsProp(n, version, kXsltNamespace);
    if (xmlStrEqual(n->name, reinterpret_cast<const xmlChar *>("stylesheet")) ||
        xmlStrEqual(n->name, reinterpret_cast<const xmlChar *>("transform")))
        return xmlGetNoNsProp(n, version);
    return nullptr; // xsl:output's version is the output's, not the stylesheet's
}

// The processor only warns about an unknown xsl: element and then skips it
// when run; a 1.0 stylesheet with one is in error. Elements under a version
// other than 1.0 are in forwards-compatible mode and may use later ones.
xmlNodePtr findUnknownXsltElement(xmlNodePtr n, bool forwardsCompatible) {
    // Depth-first over siblings and their children, so the first unknown element in document order
    // is the one reported.
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        // Example: with a root xsl:stylesheet version="2.0", fc is true for the whole tree, unless
        // a literal result element below sets xsl:version="1.0", which turns strict checking back
        // on for its own subtree.
        bool fc = forwardsCompatible;
        if (xmlChar *v = declaredVersion(n)) {
            // The comparison is on the exact string, so any value other than "1.0" (including "1"
            // or "1.00") counts as forwards-compatible.
            fc = !xmlStrEqual(v, reinterpret_cast<const xmlChar *>("1.0"));
            // The attribute getters return an allocated copy, freed here.
            xmlFree(v);
        }
        if (!fc && isXsltElement(n) && !isKnownXsltName(n->name))
            return n;
        if (xmlNodePtr found = findUnknownXsltElement(n->children, fc))
            return found;
    }
    return nullptr;
}

// node-set() also answers in the namespace older stylesheets declare for it
// (msxsl:node-set), so that they run unchanged.
void registerCompatibilityFunctions() {
    // The registration is process-wide, so it is done once however many stylesheets are compiled,
    // also when threads compile at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        xsltRegisterExtModuleFunction(reinterpret_cast<const xmlChar *>("node-set"),
                                      reinterpret_cast<const xmlChar *>("urn:schemas-microsoft-com:xslt"),
                                      xsltFunctionNodeSet);
    });
}

} // namespace

Stylesheet::~Stylesheet() {
    if (FStyle)
        xsltFreeStylesheet(FStyle);
}

Stylesheet::Stylesheet(Stylesheet &&other) noexcept
    : FStyle(std::exchange(other.FStyle, nullptr)), FSourceName(std::move(other.FSourceName)) {}

Stylesheet &Stylesheet::operator=(Stylesheet &&other) noexcept {
    if (this != &other) {
        if (FStyle)
            xsltFreeStylesheet(FStyle);
        FStyle = std::exchange(other.FStyle, nullptr);
        FSourceName = std::move(other.FSourceName);
    }
    return *this;
}

Stylesheet Stylesheet::compile(const Document &doc, const QString &sourceName) {
    ensureInitialised();
    registerCompatibilityFunctions();
    // Checked before root() is taken, since the unknown-element scan reads the root's raw node.
    if (doc.isNull())
        throw EXmlError(QStringLiteral("Error compiling stylesheet \"%1\": empty document").arg(sourceName));
    // The scan starts in strict mode, so a root that declares no version is checked as 1.0.
    if (xmlNodePtr unknown = findUnknownXsltElement(doc.root().raw(), false))
        throw EXmlError(QStringLiteral("Error compiling stylesheet \"%1\", line %2: unknown element xsl:%3")
                            .arg(sourceName)
                            .arg(xmlGetLineNo(unknown))
                            .arg(QString::fromUtf8(reinterpret_cast<const char *>(unknown->name))));
    // The clone is what the processor gets, because it takes the document over on success; the
    // caller's document stays unchanged and usable.
    Document copy = doc.clone();
    // The processor names the stylesheet by its document's address in its
    // messages ("file ... line ..."); a stylesheet parsed from memory has none.
    if (!copy.raw()->URL)
        copy.raw()->URL = xmlStrdup(reinterpret_cast<const xmlChar *>(sourceName.toUtf8().constData()));
    // Lives until the function returns, so it covers the parse and the error check below; the sink
    // is reset also when an exception unwinds.
    ErrorCollector errors;
    xsltStylesheetPtr style = xsltParseStylesheetDoc(copy.raw());
    if (!style) // the document stays with `copy` and is freed with it
        throw EXmlError(QStringLiteral("Error compiling stylesheet \"%1\": %2").arg(sourceName, errors.message()));
    copy.release(); // owned by the stylesheet from here on
    // The processor can return a stylesheet while counting errors in it; freeing the stylesheet
    // also frees the document released to it just above.
    if (style->errors > 0) {
        xsltFreeStylesheet(style);
        throw EXmlError(QStringLiteral("Error compiling stylesheet \"%1\": %2").arg(sourceName, errors.message()));
    }
    Stylesheet s;
    s.FStyle = style;
    s.FSourceName = sourceName;
    return s;
}

Stylesheet Stylesheet::compile(const QByteArray &text, const QString &sourceName) {
    // Whitespace is kept when parsing, and ill-formed text already fails in parseText with an
    // error naming sourceName.
    return compile(Document::parseText(text, sourceName, Document::Blanks::Keep), sourceName);
}

xmlDocPtr Stylesheet::transform(const Document &input, const StylesheetParams &params) const {
    if (!FStyle)
        throw EXmlError(QStringLiteral("Stylesheet not compiled"));
    if (input.isNull())
        throw EXmlError(QStringLiteral("Error applying stylesheet \"%1\": empty input").arg(FSourceName));
    ErrorCollector errors;
    // Room is reserved for the name and the value of every parameter, so the vector does not grow
    // while pointers into its elements are being taken.
    std::vector<QByteArray> storage;
    storage.reserve(params.size() * 2);
    // A flat name, value, name, value list ending in nullptr, in the form the processor reads its
    // parameters.
    std::vector<const char *> argv;
    for (const auto &p : params) {
        storage.push_back(p.first.toUtf8());
        argv.push_back(storage.back().constData());
        storage.push_back(p.second.toUtf8());
        argv.push_back(storage.back().constData());
    }
    argv.push_back(nullptr);

    xsltTransformContextPtr ctxt = xsltNewTransformContext(FStyle, input.raw());
    if (!ctxt)
        throw EXmlError(QStringLiteral("Error applying stylesheet \"%1\": out of memory").arg(FSourceName));
    // The parameters are put on the context before applying, which is why the context is made here
    // and the apply call below gets no parameter list of its own.
    xsltQuoteUserParams(ctxt, argv.data());
    xmlDocPtr result = xsltApplyStylesheetUser(FStyle, input.raw(), nullptr, nullptr, nullptr, ctxt);
    // Read before the context is freed: a run can end in the error or stopped state and still
    // return a document, which is then discarded below.
    const bool failed = ctxt->state == XSLT_STATE_ERROR || ctxt->state == XSLT_STATE_STOPPED;
    xsltFreeTransformContext(ctxt);
    if (!result || failed) {
        if (result)
            xmlFreeDoc(result);
        throw EXmlError(QStringLiteral("Error applying stylesheet \"%1\": %2").arg(FSourceName, errors.message()));
    }
    return result;
}

Document Stylesheet::apply(const Document &input, const StylesheetParams &params) const {
    // The Document takes ownership of the result tree and frees it.
    return Document(transform(input, params));
}

QByteArray Stylesheet::applyToBytes(const Document &input, const StylesheetParams &params) const {
    Document result(transform(input, params));
    xmlChar *buf = nullptr;
    int len = 0;
    // Serialises with the stylesheet's output settings; a nonzero return is a failure, and
    // `result` frees the tree on both the throw and the return.
    if (xsltSaveResultToString(&buf, &len, result.raw(), FStyle) != 0)
        throw EXmlError(QStringLiteral("Error writing the result of stylesheet \"%1\"").arg(FSourceName));
    QByteArray bytes(reinterpret_cast<const char *>(buf), len);
    xmlFree(buf);
    return bytes;
}

} // namespace xml
