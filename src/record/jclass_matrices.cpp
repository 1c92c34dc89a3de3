/*
 * Reads and writes the JCLASS element of a record: a tmult value and two multiplier matrices, each
 * stored as speed and angle key lists plus one element per cell. Loading keeps only the cells
 * whose speed and angle appear in the key lists. A later cell with the same keys replaces an
 * earlier one. Writing replaces the cells of an earlier save. TJClassCustomData loads into copies
 * and assigns them only after everything has been read, and the Modified flags are cleared after
 * each load and write.
 */
#include "record/jclass_matrices.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <QStringList>
#include <algorithm>

namespace {

const char *const kJClassTag = "JCLASS";
const char *const kElementTag = "element";

// "JCLASS/rtmult" or "JCLASS/rtmult/element (line 12)" for messages.
QString ElementPath(const xml::Node &node) {
    QStringList names;
    // Walks up the tree and stops after JCLASS or at the first node that is not an element.
    for (xml::Node n = node; n && n.isElement(); n = n.parent()) {
        names.prepend(n.name());
        if (n.name() == QLatin1String(kJClassTag))
            break;
    }
    QString path = names.join('/');
    if (node.line() > 0)
        path += QStringLiteral(" (line %1)").arg(node.line());
    return path;
}

[[noreturn]] void NotANumber(const xml::Node &node, const char *attribute, const QString &text) {
    throw EFileError(QStringLiteral("%1: \"%2\" in attribute \"%3\" is not a number")
                         .arg(ElementPath(node), text, QString::fromLatin1(attribute)));
}

// A decimal attribute; missing or blank reads 0.
double ReadDecimal(const xml::Node &node, const char *attribute) {
    // Blanks around the number are ignored, and text that does not parse throws with the element's
    // path.
    const QString text = node.attribute(attribute).trimmed();
    if (text.isEmpty())
        return 0;
    double v = 0;
    if (!textformat::ParseInvariantFloat(text, v))
        NotANumber(node, attribute, text);
    return v;
}

// A comma list of decimals appended to `out`; a missing or blank attribute adds nothing.
void ReadDecimalList(const xml::Node &node, const char *attribute, std::vector<double> &out) {
    const QString text = node.attribute(attribute);
    if (text.trimmed().isEmpty())
        return;
    // "1, 2.5,3" gives 1, 2.5 and 3. Each part is trimmed, and the first part that fails to parse
    // throws; the values already read stay in out.
    for (const QString &part : text.split(',')) {
        double v = 0;
        if (!textformat::ParseInvariantFloat(part.trimmed(), v))
            NotANumber(node, attribute, part.trimmed());
        out.push_back(v);
    }
}

QString DecimalList(const std::vector<double> &values) {
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(values.size()));
    for (double v : values)
        parts << textformat::FloatToInvariant(v);
    return parts.join(',');
}

bool Contains(const std::vector<double> &keys, double v) {
    // Exact comparison of doubles: a cell matches a key only when both parse to the same value.
    return std::find(keys.begin(), keys.end(), v) != keys.end();
}

} // namespace

// ---------------------------------------------------------------- TMDMMatrix

void TMDMMatrix::Add(const TMaxDraftMultiplier &m) {
    // A cell whose speed or angle is not among the keys is dropped silently.
    if (!Contains(Speeds, m.Speed) || !Contains(Angles, m.Angle))
        return;
    for (TMaxDraftMultiplier &existing : Multis)
        if (existing.Speed == m.Speed && existing.Angle == m.Angle) {
            // A repeated cell overwrites the multiplier and marks the matrix modified only when
            // the value differs.
            if (existing.Multiplier != m.Multiplier) {
                existing.Multiplier = m.Multiplier;
                Modified = true;
            }
            return;
        }
    Multis.push_back(m);
    Modified = true;
}

const TMaxDraftMultiplier *TMDMMatrix::Find(double speed, double angle) const {
    for (const TMaxDraftMultiplier &m : Multis)
        if (m.Speed == speed && m.Angle == angle)
            return &m;
    return nullptr;
}

void TMDMMatrix::Clear() {
    Speeds.clear();
    Angles.clear();
    Multis.clear();
}

void TMDMMatrix::LoadFromXML(const xml::Node &jclass) {
    // Clear leaves TagName and AngleName in place. Without a child element of that tag the matrix
    // stays empty.
    Clear();
    const QByteArray tag = TagName.toUtf8();
    if (const xml::Node node = jclass ? jclass.firstChildElement(tag.constData()) : xml::Node()) {
        ReadDecimalList(node, "rows", Speeds);
        ReadDecimalList(node, "cols", Angles);
        for (const xml::Node e : xml::Children(node, kElementTag))
            Add({ReadDecimal(e, "row"), ReadDecimal(e, "col"), ReadDecimal(e, "multiplier")});
    }
    // Filling the matrix through Add set Modified, so it is reset here.
    Modified = false;
}

void TMDMMatrix::WriteXML(xml::ChildWriter &jclassChildren) {
    const QByteArray tag = TagName.toUtf8();
    xml::ElementWriter node(jclassChildren, tag.constData());
    node.attribute("rows", DecimalList(Speeds).toUtf8().constData());
    node.attribute("cols", DecimalList(Angles).toUtf8().constData());
    node.finish(true);
    // one element per cell, the cells of an earlier save replaced
    xml::ChildWriter cells(node.node(), xml::ChildWriter::Others::Replace);
    for (const TMaxDraftMultiplier &m : Multis) {
        xml::ElementWriter e(cells, kElementTag);
        char text[textformat::kInvariantFloatChars + 1];
        for (const auto &[name, value] : {std::pair{"row", m.Speed}, {"col", m.Angle}, {"multiplier", m.Multiplier}}) {
            // One buffer serves all three attributes; the returned length places each terminator.
            text[textformat::FloatToInvariantChars(value, text)] = '\0';
            e.attribute(name, text);
        }
        e.finish();
    }
    cells.finish();
    Modified = false;
}

// ---------------------------------------------------------------- TJClassCustomData

TJClassCustomData::TJClassCustomData() {
    // The tag names select the child elements to read and write.
    rtmult.TagName = QStringLiteral("rtmult");
    rtmult.AngleName = QStringLiteral("Fn");
    hdmult.TagName = QStringLiteral("hdragmult");
    hdmult.AngleName = QStringLiteral("heel");
}

void TJClassCustomData::SetModified(bool value) {
    FModified = value;
    // Clearing also clears both matrices; setting true leaves their flags as they are.
    if (!value) {
        rtmult.Modified = false;
        hdmult.Modified = false;
    }
}

void TJClassCustomData::LoadFromXML(const xml::Node &input) {
    const xml::Node jclass = input ? input.firstChildElement(kJClassTag) : xml::Node();
    // Read everything before touching the members so that a bad file leaves them as they were.
    TMDMMatrix rt = rtmult, hd = hdmult;
    rt.LoadFromXML(jclass);
    hd.LoadFromXML(jclass);
    // Without a JCLASS element both matrices end up empty and tmult is 0.
    const double t = jclass ? ReadDecimal(jclass, "tmult") : 0.0;
    rtmult = std::move(rt);
    hdmult = std::move(hd);
    tmult = t;
    SetModified(false);
}

void TJClassCustomData::WriteXML(xml::ElementWriter &jclass) {
    char text[textformat::kInvariantFloatChars + 1];
    text[textformat::FloatToInvariantChars(tmult, text)] = '\0';
    jclass.attribute("tmult", text);
    jclass.finish(true);
    // tmult is written first, then both matrices replace the child elements of an earlier save.
    xml::ChildWriter children(jclass.node(), xml::ChildWriter::Others::Replace);
    rtmult.WriteXML(children);
    hdmult.WriteXML(children);
    children.finish();
    SetModified(false);
}

void TJClassCustomData::SaveToXML(xml::Node input) {
    xml::Node jclass = input.firstChildElement(kJClassTag);
    // The JCLASS element is created when the input node has none.
    if (!jclass)
        jclass = input.appendChild(kJClassTag);
    xml::ElementWriter writer(jclass.raw());
    WriteXML(writer);
}
