#pragma once
// A compiled XSLT 1.0 stylesheet (libxslt). Compile once, apply many times.
// exsl:node-set and the other EXSLT functions are available to every stylesheet;
// node-set also in the msxsl namespace (urn:schemas-microsoft-com:xslt).
// Parameters are passed as strings (quoted for the processor, never evaluated).

#include "xml/xml_document.h"

#include <QList>
#include <QPair>

struct _xsltStylesheet;

namespace xml {

using StylesheetParams = QList<QPair<QString, QString>>;

class Stylesheet {
public:
    Stylesheet() = default;
    ~Stylesheet();
    Stylesheet(Stylesheet &&other) noexcept;
    Stylesheet &operator=(Stylesheet &&other) noexcept;
    Stylesheet(const Stylesheet &) = delete;
    Stylesheet &operator=(const Stylesheet &) = delete;

    // Compiles a stylesheet from a parsed document (the document is copied).
    static Stylesheet compile(const Document &doc, const QString &sourceName);
    static Stylesheet compile(const QByteArray &text, const QString &sourceName);

    bool isNull() const { return FStyle == nullptr; }
    // The compiled stylesheet (benchmarks compare against the bare processor).
    _xsltStylesheet *raw() const { return FStyle; }

    // Applies the stylesheet; top-level parameters are string values.
    Document apply(const Document &input, const StylesheetParams &params = {}) const;
    // Applies and serialises the result with the stylesheet's xsl:output settings.
    QByteArray applyToBytes(const Document &input, const StylesheetParams &params = {}) const;

private:
    _xmlDoc *transform(const Document &input, const StylesheetParams &params) const;

    _xsltStylesheet *FStyle = nullptr;
    QString FSourceName;
};

} // namespace xml
