#include "xml/xsl_stylesheet.h"

#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <utility>
#include <vector>

namespace xml {

namespace {

// Collects the processor's messages while one compile or transform runs.
struct ErrorCollector {
    QString text;
    static void handler(void *ctx, const char *fmt, ...) {
        auto *self = static_cast<ErrorCollector *>(ctx);
        char buf[1024];
        va_list args;
        va_start(args, fmt);
        vsnprintf(buf, sizeof buf, fmt, args);
        va_end(args);
        self->text += QString::fromUtf8(buf);
    }
    ErrorCollector() { xsltSetGenericErrorFunc(this, &ErrorCollector::handler); }
    static void silent(void *, const char *, ...) {}
    ~ErrorCollector() { xsltSetGenericErrorFunc(nullptr, &ErrorCollector::silent); }
    QString message() const {
        const QString m = text.trimmed();
        return m.isEmpty() ? QStringLiteral("unknown error") : m;
    }
};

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
    if (doc.isNull())
        throw EXmlError(QStringLiteral("Error compiling stylesheet \"%1\": empty document").arg(sourceName));
    Document copy = doc.clone();
    ErrorCollector errors;
    xsltStylesheetPtr style = xsltParseStylesheetDoc(copy.raw());
    if (!style) // the document stays with `copy` and is freed with it
        throw EXmlError(QStringLiteral("Error compiling stylesheet \"%1\": %2").arg(sourceName, errors.message()));
    copy.release(); // owned by the stylesheet from here on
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
    return compile(Document::parseText(text, sourceName, Document::Blanks::Keep), sourceName);
}

xmlDocPtr Stylesheet::transform(const Document &input, const StylesheetParams &params) const {
    if (!FStyle)
        throw EXmlError(QStringLiteral("Stylesheet not compiled"));
    if (input.isNull())
        throw EXmlError(QStringLiteral("Error applying stylesheet \"%1\": empty input").arg(FSourceName));
    ErrorCollector errors;
    std::vector<QByteArray> storage;
    storage.reserve(params.size() * 2);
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
    xsltQuoteUserParams(ctxt, argv.data());
    xmlDocPtr result = xsltApplyStylesheetUser(FStyle, input.raw(), nullptr, nullptr, nullptr, ctxt);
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
    return Document(transform(input, params));
}

QByteArray Stylesheet::applyToBytes(const Document &input, const StylesheetParams &params) const {
    Document result(transform(input, params));
    xmlChar *buf = nullptr;
    int len = 0;
    if (xsltSaveResultToString(&buf, &len, result.raw(), FStyle) != 0)
        throw EXmlError(QStringLiteral("Error writing the result of stylesheet \"%1\"").arg(FSourceName));
    QByteArray bytes(reinterpret_cast<const char *>(buf), len);
    xmlFree(buf);
    return bytes;
}

} // namespace xml
