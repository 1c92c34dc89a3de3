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

struct _xmlAttr;

namespace xml {

// Rewriting the children of an element in place, for writers that put the
// same structure into a document again and again (a record saved into the
// document it was loaded from or last saved to). The result is the same as
// removing the children and appending new ones, but an existing child that
// is already what would be written at its place is kept: an element of the
// written name, without namespace, whose attributes start with the written
// ones; a changed attribute value is replaced in its text node. From the
// first place where the existing children differ, they are removed and new
// ones appended.
//
// Attribute values are UTF-8 bytes up to a terminating zero, stored as they
// are (the document's writer escapes them).
class ElementWriter;

class ChildWriter {
public:
    // Where the old children go: `KeepOthers` leaves comments, texts and other
    // non-element children in their order ahead of the written elements (as
    // removing only the element children and appending would), `Replace`
    // removes them.
    enum class Others { KeepOthers, Replace };
    explicit ChildWriter(Node parent, Others others = Others::Replace);
    ChildWriter(const ChildWriter &) = delete;
    ChildWriter &operator=(const ChildWriter &) = delete;
    // The next child element, named `name` (a name written in the code).
    _xmlNode *next(const char *name);
    // Removes the old children after the last one written.
    void finish();

private:
    _xmlNode *FParent;
    _xmlNode *FCursor;   // the next old child to reuse, or nullptr
};

class ElementWriter {
public:
    explicit ElementWriter(_xmlNode *element);
    ElementWriter(ChildWriter &parent, const char *name) : ElementWriter(parent.next(name)) {}
    ElementWriter(const ElementWriter &) = delete;
    ElementWriter &operator=(const ElementWriter &) = delete;
    // The next attribute, in the order written.
    void attribute(const char *name, const char *value);
    // Removes the old attributes after the last one written; the element's
    // children are removed unless `keepChildren` (they were written through a
    // ChildWriter of their own).
    void finish(bool keepChildren = false);
    Node node() const { return Node(FElement); }

private:
    _xmlNode *FElement;
    _xmlAttr *FCursor;
};

} // namespace xml
