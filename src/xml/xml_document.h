#pragma once
// A thin RAII layer over libxml2: documents own their tree, nodes are light
// handles into it. Parsing never touches the network and never substitutes
// external entities; saving writes UTF-8 with a declaration and two-blank
// indentation. Attribute order is kept as created.

#include "core/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace xml {

// Raised for unreadable or ill-formed XML; the message names the source and line.
class EXmlError : public EFileError {
public:
    using EFileError::EFileError;
};

class Document;

// A handle to an element (or other node) inside a Document. Valid while the
// document lives. A default-constructed node is null.
class Node {
public:
    Node() = default;
    explicit Node(_xmlNode *node) : FNode(node) {}

    bool isNull() const { return FNode == nullptr; }
    explicit operator bool() const { return FNode != nullptr; }
    bool operator==(const Node &other) const { return FNode == other.FNode; }

    bool isElement() const;
    QString name() const;
    // Compares the element name without building a string (ASCII case folding when asked).
    bool nameIs(const char *name, bool ignoreCase = false) const;
    int line() const;

    // Attributes -----------------------------------------------------------
    bool hasAttribute(const char *name) const;
    QString attribute(const char *name, const QString &fallback = QString()) const;
    QString attribute(const QString &name, const QString &fallback = QString()) const;
    // Fast access for hot paths: the raw UTF-8 value or nullptr when absent.
    const char *attributeUtf8(const char *name) const;
    void setAttribute(const char *name, const QString &value);
    void setAttribute(const QString &name, const QString &value);
    void removeAttribute(const char *name);
    // All attributes in document order.
    std::vector<std::pair<QString, QString>> attributes() const;

    // Navigation (elements only) ---------------------------------------------
    Node parent() const;
    Node firstChildElement() const;
    Node firstChildElement(const char *name) const;
    Node nextSiblingElement() const;
    Node nextSiblingElement(const char *name) const;
    std::vector<Node> childElements() const;
    std::vector<Node> childElements(const char *name) const;

    // Content ------------------------------------------------------------------
    QString text() const;            // concatenated text content
    void setText(const QString &text);

    // Building -----------------------------------------------------------------
    Node appendChild(const char *name);
    Node appendChild(const QString &name);
    // Deep copy of `other` (from any document) appended as the last child.
    Node appendCopy(const Node &other);
    void remove();                   // unlink and free this node (handle becomes invalid)

    // XPath 1.0: the first node the expression selects, with this node as context.
    Node selectSingleNode(const QString &xpath) const;

    _xmlNode *raw() const { return FNode; }

private:
    _xmlNode *FNode = nullptr;
};

// Iterates child elements in document order: for (xml::Node n : xml::Children(parent)).
class Children {
public:
    explicit Children(const Node &parent, const char *name = nullptr) : FParent(parent), FName(name) {}
    class iterator {
    public:
        iterator(Node n, const char *name) : FNode(n), FName(name) {}
        Node operator*() const { return FNode; }
        iterator &operator++() {
            FNode = FName ? FNode.nextSiblingElement(FName) : FNode.nextSiblingElement();
            return *this;
        }
        bool operator!=(const iterator &o) const { return !(FNode == o.FNode); }
    private:
        Node FNode;
        const char *FName;
    };
    iterator begin() const {
        return iterator(FName ? FParent.firstChildElement(FName) : FParent.firstChildElement(), FName);
    }
    iterator end() const { return iterator(Node(), FName); }
private:
    Node FParent;
    const char *FName;
};

// An owned XML document. Move-only; copy explicitly with clone().
class Document {
public:
    Document() = default;
    explicit Document(_xmlDoc *doc) : FDoc(doc) {}
    ~Document();
    Document(Document &&other) noexcept : FDoc(std::exchange(other.FDoc, nullptr)) {}
    Document &operator=(Document &&other) noexcept;
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // A new document holding only a root element of the given name.
    static Document create(const QString &rootName);
    // Whitespace-only text between elements is dropped by default so that a
    // saved document is indented afresh; stylesheets keep it.
    enum class Blanks { Drop, Keep };
    // Parse from a file; errors name the file and the line.
    static Document parseFile(const QString &path, Blanks blanks = Blanks::Drop);
    // Parse from memory; `sourceName` is used in error messages.
    static Document parseText(const QByteArray &text, const QString &sourceName = QStringLiteral("(text)"),
                              Blanks blanks = Blanks::Drop);

    bool isNull() const { return FDoc == nullptr; }
    Document clone() const;
    Node root() const;
    Node setRoot(const QString &name);   // replaces any existing root

    Node selectSingleNode(const QString &xpath) const;

    // UTF-8 with declaration and two-blank indentation.
    QByteArray toBytes() const;
    // Writes through the safe writer (core/safe_write.h), without backup: a
    // complete old or new file under `path` at every moment.
    void save(const QString &path) const;

    _xmlDoc *raw() const { return FDoc; }
    _xmlDoc *release() { return std::exchange(FDoc, nullptr); }

private:
    _xmlDoc *FDoc = nullptr;
};

// Initialises libxml2/libxslt/libexslt once per process (called by every entry point).
void ensureInitialised();

} // namespace xml
