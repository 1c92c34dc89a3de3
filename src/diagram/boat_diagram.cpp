/*
 * Reads a flat diagram document into TBoatDiagram's public fields through one name table, where
 * each entry pairs a field name with a pointer to member or the foretriangle marker. The text
 * setter and the JSON export both dispatch on that variant with std::visit. load walks the table
 * in order and reads the attribute-backed names together with their elements, so table order
 * matters: mdl1Print falls back on mdl1, which has to be read first, and mizm is refilled from the
 * record right after tly. Parse failures are thrown as the local EConvertError, and Converted
 * rewraps them as EDiagramError naming the element.
 */
#include "diagram/boat_diagram.h"

#include "core/text_format.h"
#include "record/dat_record.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <variant>

namespace {

// What a text that does not convert raises inside the setter; the setter
// reports it as "element: message [EConvertError]".
class EConvertError : public ERavError {
public:
    using ERavError::ERavError;
};
// The class name that goes in the brackets of a rewrapped conversion message. It is a literal, so
// the text stays fixed whatever the type is called.
constexpr const char *kConvertErrorClass = "EConvertError";

// An empty marker alternative. SetField reaches its final branch with it and throws "unhandled
// data type", load sends it to ReadForetriangles, and FieldsJson exports the vector in its place.
struct TForetriangleList {};   // the one field the setter cannot fill from a text

using TMember = std::variant<double TBoatDiagram::*, int TBoatDiagram::*, QString TBoatDiagram::*,
                             bool TBoatDiagram::*, TForetriangleList>;

struct TFieldEntry {
    const char *name;
    TMember member;
};

// Stringizing the identifier keeps each table name equal to its member name. The member's declared
// type picks the variant alternative, so &TBoatDiagram::ib becomes int TBoatDiagram::* and
// have_girths_jib becomes the bool alternative.
#define RAV_FIELD(name) {#name, &TBoatDiagram::name}

// Every field by name, in the order `load` reads them.
const std::vector<TFieldEntry> &FieldTable() {
    // A function-local static, built once on first use. Its order is both the read order of load
    // and the order FieldNames returns.
    static const std::vector<TFieldEntry> table = {
        RAV_FIELD(width), RAV_FIELD(height), RAV_FIELD(yachtName), RAV_FIELD(sailNumber), RAV_FIELD(loa),
        RAV_FIELD(sffp), RAV_FIELD(safp), RAV_FIELD(oh_fwd), RAV_FIELD(oh_aft), RAV_FIELD(loay), RAV_FIELD(hbi),
        RAV_FIELD(ib), RAV_FIELD(ic), RAV_FIELD(iib), RAV_FIELD(jl), RAV_FIELD(jl0), RAV_FIELD(ff), RAV_FIELD(fa),
        RAV_FIELD(trnsm), RAV_FIELD(sfj), RAV_FIELD(j), RAV_FIELD(jz), RAV_FIELD(mdl1), RAV_FIELD(mdl1Print),
        RAV_FIELD(mdt1), RAV_FIELD(mdl2), RAV_FIELD(mdt2), RAV_FIELD(tl), RAV_FIELD(bas), RAV_FIELD(p),
        RAV_FIELD(e), RAV_FIELD(bdm), RAV_FIELD(ig), RAV_FIELD(spr), RAV_FIELD(fsta), RAV_FIELD(furl),
        RAV_FIELD(cmast), RAV_FIELD(mfrl), RAV_FIELD(artsprit), RAV_FIELD(inf), RAV_FIELD(jmp), RAV_FIELD(nobs),
        RAV_FIELD(headfoil), RAV_FIELD(spn), RAV_FIELD(j1), RAV_FIELD(ig1), RAV_FIELD(mgl), RAV_FIELD(mgl_measured),
        RAV_FIELD(mgm), RAV_FIELD(mgm_measured), RAV_FIELD(mgu), RAV_FIELD(mgu_measured), RAV_FIELD(mgt),
        RAV_FIELD(mgt_measured), RAV_FIELD(hb), RAV_FIELD(hb_measured), RAV_FIELD(mgl_height),
        RAV_FIELD(mgm_height), RAV_FIELD(mgu_height), RAV_FIELD(mgt_height), RAV_FIELD(lpg), RAV_FIELD(lpg0),
        RAV_FIELD(j0), RAV_FIELD(jz0), RAV_FIELD(ig0), RAV_FIELD(jgm), RAV_FIELD(eb), RAV_FIELD(basy),
        RAV_FIELD(py), RAV_FIELD(ey), RAV_FIELD(iy), RAV_FIELD(bdmy), RAV_FIELD(mdl1y), RAV_FIELD(mdl1yPrint),
        RAV_FIELD(mdt1y), RAV_FIELD(mdl2y), RAV_FIELD(mdt2y), RAV_FIELD(tly), RAV_FIELD(mgly_height),
        RAV_FIELD(mgmy_height), RAV_FIELD(mguy_height), RAV_FIELD(mgty_height), RAV_FIELD(sps), RAV_FIELD(spl),
        RAV_FIELD(isp), RAV_FIELD(tps), RAV_FIELD(sf), RAV_FIELD(smw), RAV_FIELD(sl), RAV_FIELD(asf),
        RAV_FIELD(amg), RAV_FIELD(asl), RAV_FIELD(area_jib), RAV_FIELD(area_jib_unit), RAV_FIELD(area_sym),
        RAV_FIELD(area_sym_unit), RAV_FIELD(area_asym), RAV_FIELD(area_asym_unit), RAV_FIELD(area_main),
        RAV_FIELD(area_main_unit), RAV_FIELD(area_mizzen), RAV_FIELD(area_mizzen_unit), RAV_FIELD(area_code0),
        RAV_FIELD(area_code0_unit), RAV_FIELD(area_code0_color), RAV_FIELD(have_girths_jib),
        {"foretriangles", TForetriangleList{}},
    };
    return table;
}

#undef RAV_FIELD

// Linear, case-sensitive exact match; the first entry with the name wins. nullptr makes SetField
// throw "unknown field".
const TFieldEntry *FindEntry(const QString &name) {
    for (const TFieldEntry &e : FieldTable())
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

// Floating values: empty or "NaN" give 0, "." is the decimal separator.
double ParseFloat(const QString &text) {
    const QString t = text.trimmed();
    // "nan" in any case gives 0 like an empty text. Other non-finite results are rejected by the
    // isfinite check even when the parser accepts them.
    if (t.isEmpty() || t.compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0)
        return 0;
    double v = 0;
    if (!textformat::ParseInvariantFloat(t, v) || !std::isfinite(v))
        throw EConvertError(QStringLiteral("\"%1\" is not a valid floating point value").arg(t));
    return v;
}

// Integer values: empty gives 0; "true" and "false" (any case) give 1 and 0,
// as a stylesheet writes a boolean.
int ParseInteger(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    // Base-10 parsing fails on decimals and on values outside int, so "12.0" or "99999999999"
    // throw rather than truncate.
    const int v = t.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" is not a valid integer value").arg(t));
    return v;
}

// Never throws, so string fields skip the Converted wrapper.
QString ParseString(const QString &text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t;
}

TFTfurlervalue ParseFurler(const QString &text) {
    // Integer rules apply first, so "true" gives 1 (ftfYes) and "" gives 0. "3" passes the integer
    // parse and then fails the range check.
    const int v = ParseInteger(text);
    if (v < 0 || v > 2)
        throw EConvertError(QStringLiteral("%1 is not a furler value (0 to 2)").arg(v));
    return static_cast<TFTfurlervalue>(v);
}

// Runs a conversion; its failure is re-raised as "element: message [class]".
template <class F>
auto Converted(const QString &element, F &&convert) -> decltype(convert()) {
    // Only EConvertError is caught; EDiagramError and any other exception pass through unchanged.
    // For element "loa" with text "abc" the result is: loa: "abc" is not a valid floating point
    // value [EConvertError].
    try {
        return convert();
    } catch (const EConvertError &e) {
        throw EDiagramError(QStringLiteral("%1: %2 [%3]").arg(element, e.Message(), QLatin1String(kConvertErrorClass)));
    }
}

// A null parent yields a null node, so lookups under a missing element need no separate check.
xml::Node Child(const xml::Node &parent, const char *name) {
    return parent.isNull() ? xml::Node() : parent.firstChildElement(name);
}

} // namespace

TBoatDiagram::TBoatDiagram() = default;

// The record is only referenced. Mast indices 0 and 1 select the sails stored in quad0 and quad1.
TBoatDiagram::TBoatDiagram(const TZanDatRecord &adat) : fdat(&adat), FCertType(adat.CertType()) {
    adat.Biggest_Quad(&quad0, 0);
    adat.Biggest_Quad(&quad1, 1);
}

TBoatDiagram::~TBoatDiagram() = default;

bool TBoatDiagram::multihull() const { return certtypes::Family(FCertType) == TCertFamily::famMu; }

bool TBoatDiagram::superyacht() const { return certtypes::Family(FCertType) == TCertFamily::famSY; }

bool TBoatDiagram::ShowMeasurements() const { return FCertType != TCertType::crtLight; }

QStringList TBoatDiagram::FieldNames() {
    QStringList names;
    for (const TFieldEntry &e : FieldTable())
        names.append(QLatin1String(e.name));
    return names;
}

void TBoatDiagram::SetField(const QString &name, const QString &text) { SetField(name, name, text); }

// element appears only in error messages; name alone selects the field, which lets element y fill
// loay.
void TBoatDiagram::SetField(const QString &element, const QString &name, const QString &text) {
    const TFieldEntry *entry = FindEntry(name);
    if (!entry)
        throw EDiagramError(QStringLiteral("unknown field \"%1\"").arg(name));
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            // Bool fields are true only for the integer value 1: "true" and "1" give true, while
            // "2" gives false.
            if constexpr (std::is_same_v<M, double TBoatDiagram::*>)
                this->*member = Converted(element, [&] { return ParseFloat(text); });
            else if constexpr (std::is_same_v<M, int TBoatDiagram::*>)
                this->*member = Converted(element, [&] { return ParseInteger(text); });
            else if constexpr (std::is_same_v<M, QString TBoatDiagram::*>)
                this->*member = ParseString(text);
            else if constexpr (std::is_same_v<M, bool TBoatDiagram::*>)
                this->*member = Converted(element, [&] { return ParseInteger(text); }) == 1;
            else
                throw EDiagramError(QStringLiteral("unhandled data type \"%1\"").arg(name));
        },
        entry->member);
}

void TBoatDiagram::load(const xml::Document &xml) { load(xml.root()); }

void TBoatDiagram::load(const xml::Node &boat) {
    // A missing element reads as an empty one: its field gets the default.
    const auto read = [&](const char *element, const char *field) {
        const xml::Node n = Child(boat, element);
        SetField(QLatin1String(element), QLatin1String(field), n.isNull() ? QString() : n.text());
        return n;
    };
    const auto attribute = [](const xml::Node &n, const char *name) {
        return n.isNull() ? QString() : n.attribute(name);
    };

    for (const TFieldEntry &e : FieldTable()) {
        const QByteArray name(e.name);
        // These fields have no element of their own; their values come from attributes of the
        // element handled below.
        if (name.endsWith("_measured") || name.endsWith("_unit") || name.endsWith("_color"))
            continue;   // attributes, read with their elements
        if (name == "loay") {
            read("y", "loay");
        } else if (name == "mdl1Print" || name == "mdl1yPrint") {
            // mdl1 and mdl1y precede their Print fields in the table, so the fallback copies
            // values already loaded from this document.
            const xml::Node n = Child(boat, e.name);
            if (n.isNull())
                this->*std::get<double TBoatDiagram::*>(e.member) = name == "mdl1Print" ? mdl1 : mdl1y;
            else
                SetField(QLatin1String(e.name), n.text());
        } else if (name == "have_girths_jib") {
            // A missing element keeps the flag true. A present one follows the bool rule, so an
            // empty element gives false.
            const xml::Node n = Child(boat, e.name);
            if (n.isNull())
                have_girths_jib = true;
            else
                SetField(QLatin1String(e.name), n.text());
        } else if (name == "foretriangles") {
            ReadForetriangles(Child(boat, e.name));
        } else {
            const xml::Node n = read(e.name, e.name);
            // A missing attribute reads as empty text and sets 0. area_code0 matches both the
            // "area_" branch and the check below, so it fills both unit and colour.
            if (name == "mgl" || name == "mgm" || name == "mgu" || name == "mgt" || name == "hb")
                SetField(QLatin1String(name + "_measured"), attribute(n, "measured"));
            else if (name.startsWith("area_"))
                SetField(QLatin1String(name + "_unit"), attribute(n, "units"));
            if (name == "area_code0")
                SetField(QStringLiteral("area_code0_color"), attribute(n, "color"));
            if (name == "tly") {
                // Reset before the optional refill, so a reload without a record does not keep an
                // earlier mizzen.
                mizm = TMainsailRec();
                if (fdat)
                    fdat->Biggest_Mizzen(&mizm);
            }
        }
    }
}

void TBoatDiagram::ReadForetriangles(const xml::Node &element) {
    // Cleared first, so a missing element leaves an empty list, not the previous entries.
    foretriangles.clear();
    if (element.isNull())
        return;
    for (xml::Node ft : xml::Children(element)) {
        // Other child elements are skipped without error.
        if (!ft.nameIs("ft", true))
            continue;
        const auto text = [&ft](const char *name) {
            const xml::Node n = ft.firstChildElement(name);
            return n.isNull() ? QString() : n.text();
        };
        TMuForetriangle entry;
        // A missing child gives empty text, which yields 0, ftfNo or false. Conversion errors name
        // the child, for example "i: …".
        entry.ftid = ParseString(text("ftid"));
        entry.i = Converted(QStringLiteral("i"), [&] { return ParseFloat(text("i")); });
        entry.j = Converted(QStringLiteral("j"), [&] { return ParseFloat(text("j")); });
        entry.jz = Converted(QStringLiteral("jz"), [&] { return ParseFloat(text("jz")); });
        entry.furler = Converted(QStringLiteral("furler"), [&] { return ParseFurler(text("furler")); });
        // Any nonzero value hides the entry, unlike the table's bool fields, which need exactly 1.
        entry.Hide = Converted(QStringLiteral("hide"), [&] { return ParseInteger(text("hide")); }) != 0;
        foretriangles.push_back(std::move(entry));
    }
}

QJsonObject TBoatDiagram::FieldsJson() const {
    QJsonObject fields;
    for (const TFieldEntry &e : FieldTable()) {
        const QString name = QLatin1String(e.name);
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, TForetriangleList>) {
                    QJsonArray list;
                    for (const TMuForetriangle &ft : foretriangles)
                        list.append(QJsonObject{{QStringLiteral("ftid"), ft.ftid},
                                                {QStringLiteral("i"), ft.i},
                                                {QStringLiteral("j"), ft.j},
                                                {QStringLiteral("jz"), ft.jz},
                                                {QStringLiteral("furler"), static_cast<int>(ft.furler)},
                                                {QStringLiteral("hide"), ft.Hide}});
                    fields.insert(name, list);
                } else {
                    // Each alternative converts to a JSON number, string or boolean, so int fields
                    // such as spr come out as numbers.
                    fields.insert(name, this->*member);
                }
            },
            e.member);
    }
    // mizm is not in the field table, so its rig and girths are added here under their own keys.
    fields.insert(QStringLiteral("mizm"), QJsonObject{{QStringLiteral("P"), mizm.Rig.P},
                                                      {QStringLiteral("E"), mizm.Rig.E},
                                                      {QStringLiteral("MGL"), mizm.Data.MGL},
                                                      {QStringLiteral("MGM"), mizm.Data.MGM},
                                                      {QStringLiteral("MGU"), mizm.Data.MGU},
                                                      {QStringLiteral("MGT"), mizm.Data.MGT},
                                                      {QStringLiteral("HB"), mizm.Data.HB}});
    return fields;
}
