/*
 * Defines the performance features, each with a fixed list of options carrying a weight and a
 * non-manual-power target, and TPerformanceFeatures, which holds one selected option index per
 * feature, -1 meaning none. SetSelected turns any index outside a feature's option list into -1,
 * and both the XML and the column loaders pass through it. Selections are written as a
 * performancefeatures element with cake and slice totals, as printable FIELD elements, and as
 * legacy record fields. Names and option lists are arrays indexed by the enum value, so their
 * order must follow TPerformanceFeature.
 */
#include "record/performance_features.h"

#include <libxml/tree.h>
#include <libxml/dict.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "core/text_format.h"
#include "fields/custom_zan_record.h"
#include "fields/zan_dat_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

using PF = TPerformanceFeature;

namespace {

constexpr TNMPTarget kNo = TNMPTarget::nmptNo;
constexpr TNMPTarget kRig = TNMPTarget::nmptRig;
constexpr TNMPTarget kSails = TNMPTarget::nmptSails;

// Indexed by enum value; these exact spellings are the names written to and matched in XML, and
// FeatureCaption derives display text from them.
const char *const kFeatureNames[kPerformanceFeatureCount] = {
    "pfBackstay",
    "pfForestay",
    "pfRunning_backstays",
    "pfCheckstays",
    "pfInner_forestay",
    "pfBase_of_mast",
    "pfNMP_boomvang",
    "pfNMP_halyards",
    "pfNMP_outhaul",
    "pfNMP_mainsail_cunningham",
    "pfNMP_headsail_cunningham",
    "pfNMP_main_traveller",
    "pfNMP_sheets",
    "pfSpinnaker_retriever",
    "pfNMP_tack_line",
    "pfNMP_jib_track",
};

using TOptionList = std::vector<TPerformanceFeatureOption>;

// Option 0 "No" drives nothing and weighs 0; option 1 "Yes" drives `target` with `weight`.
TOptionList NoYes(TNMPTarget target, double weight) {
    return {{QStringLiteral("No"), kNo, 0}, {QStringLiteral("Yes"), target, weight}};
}

const std::array<TOptionList, kPerformanceFeatureCount> &OptionTable() {
    // A position in each list is the option index stored in Selected and saved to files, so
    // reordering options changes what saved numbers mean; weights feed Cake and Slice, targets
    // feed PowerWinch.
    static const std::array<TOptionList, kPerformanceFeatureCount> table = {
        // pfBackstay
        TOptionList{{QStringLiteral("Not installed"), kNo, 0},
                    {QStringLiteral("Fixed"), kNo, 0},
                    {QStringLiteral("Adjustable"), kNo, 5},
                    {QStringLiteral("Adjustable (NMP)"), kRig, 8}},
        // pfForestay
        TOptionList{{QStringLiteral("Fixed"), kNo, 0},
                    {QStringLiteral("Adjustable (turnbuckle)"), kNo, 2},
                    {QStringLiteral("Adjustable"), kNo, 5},
                    {QStringLiteral("Adjustable (NMP)"), kRig, 8}},
        // pfRunning_backstays
        TOptionList{{QStringLiteral("No"), kNo, 0},
                    {QStringLiteral("Yes"), kNo, 5},
                    {QStringLiteral("Yes (NMP)"), kRig, 8}},
        // pfCheckstays
        TOptionList{{QStringLiteral("No"), kNo, 0},
                    {QStringLiteral("Yes"), kNo, 3},
                    {QStringLiteral("Yes (NMP)"), kRig, 4}},
        // pfInner_forestay
        TOptionList{{QStringLiteral("Not installed"), kNo, 0},
                    {QStringLiteral("Fixed"), kNo, 1},
                    {QStringLiteral("Adjustable"), kNo, 2},
                    {QStringLiteral("Adjustable (NMP)"), kRig, 3}},
        // pfBase_of_mast
        TOptionList{{QStringLiteral("Fixed"), kNo, 0},
                    {QStringLiteral("Adjustable"), kNo, 2},
                    {QStringLiteral("Adjustable (NMP)"), kRig, 4}},
        NoYes(kSails, 2),    // pfNMP_boomvang
        NoYes(kRig, 2),      // pfNMP_halyards
        NoYes(kSails, 1),    // pfNMP_outhaul
        NoYes(kSails, 1),    // pfNMP_mainsail_cunningham
        NoYes(kSails, 2),    // pfNMP_headsail_cunningham
        NoYes(kSails, 4),    // pfNMP_main_traveller
        NoYes(kSails, 4),    // pfNMP_sheets
        // pfSpinnaker_retriever
        TOptionList{{QStringLiteral("No"), kNo, 0},
                    {QStringLiteral("Yes (manual)"), kNo, 2},
                    {QStringLiteral("Yes (NMP)"), kSails, 4}},
        NoYes(kSails, 2),    // pfNMP_tack_line
        NoYes(kSails, 2),    // pfNMP_jib_track
    };
    return table;
}

int OptionCount(PF f) { return static_cast<int>(perffeatures::Options(f).size()); }

// An option text of the data file; -1 when it is no integer.
int ParseOptionText(const QString &text) {
    // Trimmed, then parsed as an integer: " 2 " gives 2, "2.5" and "" give -1, and "-7" gives -7,
    // which SetSelected later turns into -1.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : -1;
}

} // namespace

// ---------------------------------------------------------------- feature table

namespace perffeatures {

const std::array<TPerformanceFeature, kPerformanceFeatureCount> &AllFeatures() {
    // Built once: every enum value from 0 to kPerformanceFeatureCount-1 in order, so range-for
    // loops can visit all features.
    static const std::array<TPerformanceFeature, kPerformanceFeatureCount> all = [] {
        std::array<TPerformanceFeature, kPerformanceFeatureCount> a{};
        for (int i = 0; i < kPerformanceFeatureCount; ++i)
            a[static_cast<size_t>(i)] = static_cast<TPerformanceFeature>(i);
        return a;
    }();
    return all;
}

// No range check: `f` must be a valid enum value.
QString FeatureName(TPerformanceFeature f) { return QString::fromLatin1(kFeatureNames[static_cast<size_t>(f)]); }

QString FeatureCaption(TPerformanceFeature f) {
    // Example: "pfNMP_main_traveller" loses "pf", becomes "NMP main traveller", drops the first
    // "NMP", is trimmed to "main traveller" and capitalised to "Main traveller".
    QString caption = FeatureName(f).mid(2);
    caption.replace('_', ' ');
    if (const int nmp = caption.indexOf(QLatin1String("NMP")); nmp >= 0)
        caption.remove(nmp, 3);
    caption = caption.trimmed();
    if (!caption.isEmpty())
        caption[0] = caption[0].toUpper();
    return caption;
}

bool FeatureFromName(const QString &name, TPerformanceFeature &f) {
    // Exact, case-sensitive match over all features; `f` is left untouched on failure.
    for (TPerformanceFeature candidate : AllFeatures())
        if (FeatureName(candidate) == name) {
            f = candidate;
            return true;
        }
    return false;
}

const std::vector<TPerformanceFeatureOption> &Options(TPerformanceFeature f) {
    return OptionTable()[static_cast<size_t>(f)];
}

double Cake() {
    // Sum of each feature's largest weight, computed once; with the table above:
    // 8+8+8+4+3+4+2+2+1+1+2+4+4+4+2+2 = 59.
    static const double cake = [] {
        double sum = 0;
        for (const TOptionList &options : OptionTable()) {
            double largest = 0;
            for (const TPerformanceFeatureOption &o : options)
                largest = std::max(largest, o.Weight);
            sum += largest;
        }
        return sum;
    }();
    return cake;
}

QString ColumnText(TPerformanceFeature f, const TFieldValue &value, bool displayText) {
    // Null gives empty text; other values map as in SelectionForColumn, so with displayText off an
    // unreadable value shows as "-1".
    if (value.isNull())
        return QString();
    const int index = TPerformanceFeatures::SelectionForColumn(value);
    if (!displayText)
        return QString::number(index);
    const auto &options = Options(f);
    // Any index outside the list, -1 included, displays as "No"; Boolean true on pfBackstay maps
    // to 1 and shows "Fixed".
    return index >= 0 && index < static_cast<int>(options.size()) ? options[static_cast<size_t>(index)].Name
                                                                   : QStringLiteral("No");
}

} // namespace perffeatures

// ---------------------------------------------------------------- TPerformanceFeatures

TPerformanceFeatures::TPerformanceFeatures() {
    for (TPerformanceFeature f : perffeatures::AllFeatures())
        Rec(f) = {-1, f};
}

void TPerformanceFeatures::SetSelected(TPerformanceFeature f, int index) {
    // pfBackstay has four options, so 3 is kept while 4 or -2 become -1; the result fits the int8
    // field.
    Rec(f).Selected = static_cast<std::int8_t>(index >= 0 && index < OptionCount(f) ? index : -1);
}

void TPerformanceFeatures::Clear() {
    for (TPerformanceFeatureRec &r : FRecs)
        r.Selected = -1;
}

bool TPerformanceFeatures::operator==(const TPerformanceFeatures &other) const {
    // Only selections are compared; the Feature of each slot is fixed by the constructor.
    for (int i = 0; i < kPerformanceFeatureCount; ++i)
        if (FRecs[static_cast<size_t>(i)].Selected != other.FRecs[static_cast<size_t>(i)].Selected)
            return false;
    return true;
}

double TPerformanceFeatures::Slice() const {
    double slice = 0;
    for (const TPerformanceFeatureRec &r : FRecs)
        if (r.Selected > 0)
            slice += perffeatures::Options(r.Feature)[static_cast<size_t>(r.Selected)].Weight;
    return slice;
}

void TPerformanceFeatures::WriteXML(xml::ElementWriter &pf) const {
    char number[textformat::kInvariantFloatChars + 1];
    // FloatToInvariantChars returns the length written, which places the terminator in the buffer
    // sized kInvariantFloatChars plus one.
    number[textformat::FloatToInvariantChars(perffeatures::Cake(), number)] = '\0';
    pf.attribute("cake", number);
    number[textformat::FloatToInvariantChars(Slice(), number)] = '\0';
    pf.attribute("slice", number);
    pf.finish(true);
    // every child node replaced by one `feature` per feature; the elements of
    // the last save are kept where they already say the same
    xml::ChildWriter children(pf.node(), xml::ChildWriter::Others::Replace);
    for (const TPerformanceFeatureRec &r : FRecs) {
        xml::ElementWriter e(children, "feature");
        e.attribute("name", kFeatureNames[static_cast<size_t>(r.Feature)]);
        char option[8];
        // The option is written as the raw index, -1 for none.
        std::snprintf(option, sizeof option, "%d", static_cast<int>(r.Selected));
        e.attribute("option", option);
        // Unselected and option 0 both weigh 0, matching Slice.
        const double weight =
            r.Selected < 1 ? 0.0 : perffeatures::Options(r.Feature)[static_cast<size_t>(r.Selected)].Weight;
        number[textformat::FloatToInvariantChars(weight, number)] = '\0';
        e.attribute("weight", number);
        e.finish();
    }
    children.finish();
}

void TPerformanceFeatures::SaveToXML(xml::Node input) const {
    // An existing performancefeatures child is reused, so saving twice keeps a single element.
    xml::Node pf = input.firstChildElement("performancefeatures");
    if (!pf)
        pf = input.appendChild("performancefeatures");
    xml::ElementWriter writer(pf.raw());
    WriteXML(writer);
}

namespace {

// The feature named by the UTF-8 text `name` (exact spelling); false when there is none.
bool FeatureFromUtf8(const char *name, TPerformanceFeature &f) {
    // A null name or one not starting with "pf" is rejected before any full comparison.
    if (!name || name[0] != 'p' || name[1] != 'f')
        return false;
    for (int i = 0; i < kPerformanceFeatureCount; ++i)
        if (std::strcmp(kFeatureNames[i], name) == 0) {
            f = static_cast<TPerformanceFeature>(i);
            return true;
        }
    return false;
}

// A name compared with the names of one document: the names read from a file
// are held once in the document's dictionary, so comparing addresses settles
// most comparisons without reading the text.
class TDocumentName {
public:
    // FInterned is the dictionary's own copy of `name` when the document already holds that text,
    // else null; without a dictionary, Is compares text with strcmp.
    TDocumentName(const xmlDoc *doc, const char *name)
        : FName(name), FDict(doc ? doc->dict : nullptr),
          FInterned(FDict ? xmlDictExists(FDict, reinterpret_cast<const xmlChar *>(name), -1) : nullptr) {}
    bool Is(const xmlChar *candidate) const {
        if (candidate == FInterned)
            return true;
        // another text of the dictionary is another name
        if (FDict && xmlDictOwns(FDict, candidate) == 1)
            return false;
        return std::strcmp(reinterpret_cast<const char *>(candidate), FName) == 0;
    }

private:
    const char *FName;
    xmlDictPtr FDict;
    const xmlChar *FInterned;
};

// The text of the attribute `name` (no namespace) when it is one plain text, as
// xml::Node::attributeUtf8 reads it.
const char *AttributeText(const xmlNode *n, const TDocumentName &name) {
    for (const xmlAttr *a = n->properties; a; a = a->next)
        if (a->ns == nullptr && name.Is(a->name)) {
            if (a->children && a->children->type == XML_TEXT_NODE && a->children->next == nullptr)
                return a->children->content ? reinterpret_cast<const char *>(a->children->content) : "";
            return a->children ? nullptr : "";
        }
    return nullptr;
}

const xmlNode *NextElement(const xmlNode *n) {
    // Skips text, comments and other non-elements; null when no element follows.
    while (n && n->type != XML_ELEMENT_NODE)
        n = n->next;
    return n;
}

} // namespace

void TPerformanceFeatures::LoadFromXML(const xml::Node &anyNode) {
    // Equivalent to asking, per feature, for the first match in document order
    // of "//performancefeatures/feature[@name=...]" and then of
    // "//FIELD[@fieldname=...]", done in one walk over the whole document.
    std::array<std::optional<QString>, kPerformanceFeatureCount> fromFeature, fromField;
    const xmlNode *root = anyNode.raw();
    if (!root)
        return;
    // Climbs to the topmost element so any node of the document starts the same full walk.
    while (root->parent && root->parent->type == XML_ELEMENT_NODE)
        root = root->parent;
    // Looked up once per call, so most name tests in the walk are address comparisons.
    const TDocumentName feature(root->doc, "feature"), features(root->doc, "performancefeatures"),
        fieldElement(root->doc, "FIELD"), fieldName(root->doc, "fieldname");
    const xmlNode *n = root;
    while (n) {
        if (feature.Is(n->name)) {
            // A feature element counts only directly under performancefeatures.
            if (n->parent && n->parent->type == XML_ELEMENT_NODE && features.Is(n->parent->name)) {
                const xml::Node feature(const_cast<xmlNode *>(n));
                TPerformanceFeature f;
                // The first match in document order wins: a later duplicate finds its slot already
                // filled.
                if (FeatureFromUtf8(feature.attributeUtf8("name"), f) && !fromFeature[static_cast<size_t>(f)])
                    fromFeature[static_cast<size_t>(f)] = feature.attribute("option");
                else if (!feature.attributeUtf8("name") && feature.hasAttribute("name")
                         && perffeatures::FeatureFromName(feature.attribute("name"), f)
                         && !fromFeature[static_cast<size_t>(f)])
                    // a name held in more than one text node
                    fromFeature[static_cast<size_t>(f)] = feature.attribute("option");
            }
        } else if (fieldElement.Is(n->name)) {
            TPerformanceFeature f;
            // FIELD names are read only as single plain text; the value attribute becomes the
            // candidate option.
            if (FeatureFromUtf8(AttributeText(n, fieldName), f) && !fromField[static_cast<size_t>(f)])
                fromField[static_cast<size_t>(f)] = xml::Node(const_cast<xmlNode *>(n)).attribute("value");
        }
        // next element in document order
        if (const xmlNode *child = NextElement(n->children)) {
            n = child;
            continue;
        }
        // With no child element, climb until an ancestor below `root` has a following element
        // sibling; reaching root or a non-element parent ends the walk.
        while (n && n != root && !NextElement(n->next))
            n = (n->parent && n->parent->type == XML_ELEMENT_NODE) ? n->parent : nullptr;
        n = (!n || n == root) ? nullptr : NextElement(n->next);
    }
    for (TPerformanceFeature f : perffeatures::AllFeatures()) {
        const size_t i = static_cast<size_t>(f);
        // Feature entries override FIELD entries; a feature found in neither keeps its current
        // selection, and an option text that is no integer clears it to -1.
        if (fromFeature[i])
            SetSelected(f, ParseOptionText(*fromFeature[i]));
        else if (fromField[i])
            SetSelected(f, ParseOptionText(*fromField[i]));
    }
}

void TPerformanceFeatures::SaveToPrintXML(xml::Node parent, bool includeOptions, bool excludeNull) const {
    for (const TPerformanceFeatureRec &r : FRecs) {
        // With excludeNull, unselected features produce no FIELD.
        if (excludeNull && r.Selected < 0)
            continue;
        const auto &options = perffeatures::Options(r.Feature);
        xml::Node field = parent.appendChild("FIELD");
        field.setAttribute("fieldname", perffeatures::FeatureName(r.Feature));
        field.setAttribute("displaylabel", perffeatures::FeatureCaption(r.Feature));
        // Unselected gives an empty value, while the text falls back to option 0's name through
        // max(-1, 0).
        field.setAttribute("value", r.Selected < 0 ? QString() : QString::number(r.Selected));
        field.setAttribute("fieldtype", QStringLiteral("Integer"));
        field.setText(options[static_cast<size_t>(std::max<int>(r.Selected, 0))].Name);
        // With includeOptions, every option is listed with its index as value.
        if (includeOptions)
            for (size_t i = 0; i < options.size(); ++i) {
                xml::Node option = field.appendChild("option");
                option.setAttribute("value", QString::number(i));
                option.setText(options[i].Name);
            }
    }
}

void TPerformanceFeatures::PerformanceFeaturesToLegacy(TCustomZanRecord &record, int /*ratingYear*/) const {
    auto isSelected = [this](PF f) { return Selected(f) >= 0; };
    auto above0 = [this](PF f) { return Selected(f) > 0; };
    // Fields the record lacks are skipped silently; only fields it has are set.
    auto setInteger = [&record](const char *name, int v) {
        if (TZanDatField *field = record.FindDatField(name))
            field->SetAsInteger(v);
    };
    auto setBoolean = [&record](const char *name, bool v) {
        if (TZanDatField *field = record.FindDatField(name))
            field->SetAsBoolean(v);
    };

    // 1. What the selected options drive by non-manual power.
    bool nmpRig = false, nmpSails = false;
    for (const TPerformanceFeatureRec &r : FRecs)
        if (r.Selected >= 0) {
            // Only a selected option's own target counts: pfBackstay at 3 sets nmpRig, at 2
            // nothing.
            const TNMPTarget t = perffeatures::Options(r.Feature)[static_cast<size_t>(r.Selected)].NMP;
            nmpRig = nmpRig || t == TNMPTarget::nmptRig;
            nmpSails = nmpSails || t == TNMPTarget::nmptSails;
        }

    // 2. No backstay only when it is explicitly "Not installed".
    if (Selected(PF::pfBackstay) == 0)
        setBoolean("NOBS", true);

    // 3. Stay adjustment: 0 Aft, 1 Forward, 2 Fixed, 3 Aft & Forward.
    int fsta = 2;
    if (isSelected(PF::pfBackstay) || isSelected(PF::pfForestay)) {
        const int backstay = Selected(PF::pfBackstay);
        const bool forestay = above0(PF::pfForestay);
        // Backstay 2 or 3 (adjustable) means aft, any forestay option above 0 means forward:
        // backstay 3 with forestay 1 gives 3, backstay 1 with forestay 0 stays 2.
        if (backstay > 1 && forestay)
            fsta = 3;
        else if (backstay > 1)
            fsta = 0;
        else if (forestay)
            fsta = 1;
    }
    setInteger("FSTA", fsta);

    // 4./5. Running backstays and checkstays.
    setInteger("IB", above0(PF::pfRunning_backstays) ? 1 : 0);
    setInteger("IC", above0(PF::pfCheckstays) ? 1 : 0);

    // 6. Inner forestay: 0 Adjustable, 1 Fixed, 2 None Fitted.
    int inf = 2;
    // Unselected or "Not installed" keep 2; "Fixed" is 1; both adjustable options give 0.
    switch (Selected(PF::pfInner_forestay)) {
    case 1:
        inf = 1;
        break;
    case 2:
    case 3:
        inf = 0;
        break;
    default:
        break;
    }
    setInteger("INF", inf);

    // 7. Adjustable mast foot.
    setBoolean("MastFoot", above0(PF::pfBase_of_mast));

    // 8. Powered winches: 0 No, 1 Yes (rig and sails), 2 Rig, 3 Sails.
    setInteger("PowerWinch", nmpRig && nmpSails ? 1 : nmpSails ? 3 : nmpRig ? 2 : 0);
}

TFieldValue TPerformanceFeatures::ColumnValue(TPerformanceFeature f, bool booleanColumn) const {
    const int index = Selected(f);
    if (index < 0)
        return TFieldValue::Null();
    // A Boolean column shows any option above 0 as true, so on pfBackstay "Fixed" and "Adjustable"
    // both read true.
    return booleanColumn ? TFieldValue::Boolean(index > 0) : TFieldValue::Integer(index);
}

int TPerformanceFeatures::SelectionForColumn(const TFieldValue &value) {
    constexpr auto kMax = std::numeric_limits<int>::max();
    // Maps any column value to an option index without checking the feature's list; SetSelected
    // does that.
    switch (value.kind()) {
    case TFieldValue::Kind::Integer:
        // Integers outside -1..INT_MAX give -1; Boolean maps to 0 or 1.
        return value.integer() >= -1 && value.integer() <= kMax ? static_cast<int>(value.integer()) : -1;
    case TFieldValue::Kind::Boolean:
        return value.boolean() ? 1 : 0;
    case TFieldValue::Kind::Real: {
        // Reals are rounded first: 2.6 gives 3, and NaN, infinity or out-of-range values give -1.
        const double v = std::round(value.real());
        return std::isfinite(v) && v >= -1 && v <= kMax ? static_cast<int>(v) : -1;
    }
    case TFieldValue::Kind::Text:
        return ParseOptionText(value.text());
    default:
        return -1;
    }
}

void TPerformanceFeatures::SetFromColumnValue(TPerformanceFeature f, const TFieldValue &value) {
    // E.g. Text "7" on pfCheckstays, which has three options, ends as -1.
    SetSelected(f, SelectionForColumn(value));
}
