/*
 * Reads the XML field definitions into a shared, read-only TFieldDefinitions: the record fields,
 * the sail and inventory tables with their columns, the option groups, the editor groups and the
 * strut drives. Parse walks the METADATA element and turns each FIELD element into a TFieldDef
 * through ReadFieldDef. ReadFieldDef reads every attribute through Attr, so definition texts are
 * trimmed and line feeds become carriage returns. A bad number or date, an unknown code or a
 * duplicate field raises EFieldError. Names resolve to positions through TFieldIndex, which tries
 * the exact spelling first and the folded one second. Current parses the definitions resource
 * once, and parses again only when the resource manager hands back a different document.
 */
#include "fields/field_definitions.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "resources/resource_catalogue.h"

#include <QDate>
#include <mutex>

namespace fieldtext {

QString InvalidInteger(const QString &text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }
QString InvalidFloat(const QString &text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}
QString InvalidDate(const QString &text) { return QStringLiteral("'%1' is not a valid date").arg(text); }

// A backslash followed by three decimal digits becomes the character with that decimal code, so
// "x\065y" reads "xAy". Any other backslash is copied as it is, and a text without a backslash is
// returned unchanged.
QString DecodeLegacyEscapes(const QString &text) {
    if (!text.contains('\\'))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        auto digit = [&](int j) { return text[j] >= QLatin1Char('0') && text[j] <= QLatin1Char('9'); };
        // The test i + 3 < size makes sure all three digit positions exist before they are read.
        if (text[i] == QLatin1Char('\\') && i + 3 < text.size() && digit(i + 1) && digit(i + 2) && digit(i + 3)) {
            const int code = text.mid(i + 1, 3).toInt();
            out += QChar(code);
            // Together with the loop's ++i, this steps past the backslash and all three digits.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace fieldtext

namespace fielddefs {

namespace {

// Definition texts are trimmed and a line feed becomes a carriage return.
QString Attr(const xml::Node &n, const char *name) {
    // Takes the raw UTF-8 text when it is available. Otherwise it reads the attribute as a QString
    // if the attribute is present, and gives a null QString if it is not.
    const char *raw = n.attributeUtf8(name);
    if (!raw)
        return n.hasAttribute(name) ? n.attribute(name).trimmed().replace('\n', '\r') : QString();
    if (!*raw)
        return QString();
    QString s = QString::fromUtf8(raw).trimmed();
    if (s.contains('\n'))
        s.replace('\n', '\r');
    return s;
}

// Only "true", in any case, counts; "1", "yes" and an empty text are all false.
bool IsTrue(const QString &text) { return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

[[noreturn]] void InvalidValue(const QString &field, const char *attribute, const QString &text,
                               const QString &error) {
    // The message names the field and the attribute, then the rejected text, then the converter's
    // own message after a carriage return.
    throw EFieldError(QStringLiteral("Field \"%1\", attribute \"%2\": Invalid value \"%3\", message was\r%4")
                          .arg(field, QString::fromLatin1(attribute), text, error));
}

std::uint16_t ReadWord(const xml::Node &n, const QString &field, const char *attribute, std::uint16_t fallback) {
    const QString text = Attr(n, attribute);
    // A missing or empty attribute gives the fallback. That is how an absent "size" takes the
    // width, and an absent "width" gives 0.
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const uint v = text.toUInt(&ok);
    // toUInt rejects signs and non-digits, and anything above 65535 is refused so the value fits
    // 16 bits; "70000" raises.
    if (!ok || v > 65535)
        InvalidValue(field, attribute, text, fieldtext::InvalidInteger(text));
    return static_cast<std::uint16_t>(v);
}

int ReadInt(const xml::Node &n, const QString &field, const char *attribute, int fallback) {
    const QString text = Attr(n, attribute);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        InvalidValue(field, attribute, text, fieldtext::InvalidInteger(text));
    return v;
}

TValidChars ValidCharsFromText(const QString &text) {
    TValidChars set;
    // "ascii", in any case, allows every printable character from space to tilde (95 codes). Any
    // other text allows exactly its own characters, except those with codes of 256 and above,
    // which are left out.
    if (text.compare(QLatin1String("ascii"), Qt::CaseInsensitive) == 0) {
        for (int c = ' '; c <= '~'; ++c)
            set.set(static_cast<size_t>(c));
        return set;
    }
    for (QChar c : text)
        if (c.unicode() < 256)
            set.set(c.unicode());
    return set;
}

// Parts that are empty after trimming are dropped, so "a, ,b," gives ["a", "b"].
QStringList SplitList(const QString &text) {
    QStringList items;
    for (const QString &part : text.split(',', Qt::KeepEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            items << t;
    }
    return items;
}

// The running application's key in DISPLAYOPTIONS `product`.
const QLatin1String kProductKey("RAVEDITOR");

// A DISPLAYOPTIONS element without `product` applies to every program. One with it applies only
// when its upper-cased text contains RAVEDITOR, so "raveditor,other" matches. All matching
// elements add their options, and a later font replaces an earlier one.
void ReadDisplayOptions(const xml::Node &element, TFieldDef &def) {
    for (xml::Node opt : xml::Children(element, "DISPLAYOPTIONS")) {
        const QString product = Attr(opt, "product");
        if (!product.isEmpty() && !product.toUpper().contains(kProductKey))
            continue;
        if (IsTrue(Attr(opt, "showbutton")))
            def.DisplayOptions.insert(TDisplayOption::doptShowButton);
        if (IsTrue(Attr(opt, "hidden")))
            def.DisplayOptions.insert(TDisplayOption::doptHidden);
        if (IsTrue(Attr(opt, "menubutton"))) {
            def.DisplayOptions.insert(TDisplayOption::doptLabelAsButton);
            // menuvalues is read only together with menubutton; on its own it is ignored.
            def.MenuValues = SplitList(Attr(opt, "menuvalues"));
        }
        const QString font = Attr(opt, "font");
        if (!font.isEmpty())
            def.FontStr = font;
    }
}

void ReadFlags(const xml::Node &element, TFieldDef &def) {
    // FLAG children on a field whose type is not a flag are an error, not ignored.
    const bool hasFlagChildren = !element.firstChildElement("FLAG").isNull();
    if (!def.IsFlag()) {
        if (hasFlagChildren)
            throw EFieldError(QStringLiteral("Field \"%1\" is not a flag").arg(def.FieldName));
        return;
    }
    def.HasFlags = true;
    // Two fields take built-in lists in place of their FLAG children: the record field Override
    // gets the certificate types, and the table field Flying gets the flying choices.
    if (def.IsRecordField && def.FieldName == QLatin1String("Override")) {
        def.Flags = CertificateTypeFlags();
        return;
    }
    if (!def.IsRecordField && def.FieldName == QLatin1String("Flying")) {
        def.Flags = FlyingFlags();
        return;
    }
    for (xml::Node flag : xml::Children(element, "FLAG")) {
        // Flags marked staffonly are left out of the list entirely.
        if (IsTrue(Attr(flag, "staffonly")))
            continue;
        def.Flags.push_back({Attr(flag, "value"), Attr(flag, "description")});
    }
}

} // namespace

// The match is case-insensitive and whole-word, so "UI2" gives ftUI2; an unknown or empty word
// gives ftUnknown.
TZanFieldType FieldTypeFromText(const QString &word) {
    static const struct {
        const char *word;
        TZanFieldType type;
    } table[] = {{"string", TZanFieldType::ftString}, {"memo", TZanFieldType::ftMemo},
                 {"graphic", TZanFieldType::ftGraphic}, {"r8", TZanFieldType::ftR8},
                 {"i4", TZanFieldType::ftI4},         {"ui2", TZanFieldType::ftUI2},
                 {"ui", TZanFieldType::ftUI},         {"boolean", TZanFieldType::ftBoolean},
                 {"date", TZanFieldType::ftDate},     {"datetime", TZanFieldType::ftDateTime}};
    for (const auto &e : table)
        if (word.compare(QLatin1String(e.word), Qt::CaseInsensitive) == 0)
            return e.type;
    return TZanFieldType::ftUnknown;
}

// Gives the lower-case word that FieldTypeFromText accepts for each known type, and "unknown"
// otherwise.
QString FieldTypeName(TZanFieldType t) {
    switch (t) {
    case TZanFieldType::ftString: return QStringLiteral("string");
    case TZanFieldType::ftMemo: return QStringLiteral("memo");
    case TZanFieldType::ftGraphic: return QStringLiteral("graphic");
    case TZanFieldType::ftR8: return QStringLiteral("r8");
    case TZanFieldType::ftI4: return QStringLiteral("i4");
    case TZanFieldType::ftUI2: return QStringLiteral("ui2");
    case TZanFieldType::ftUI: return QStringLiteral("ui");
    case TZanFieldType::ftBoolean: return QStringLiteral("boolean");
    case TZanFieldType::ftDate: return QStringLiteral("date");
    case TZanFieldType::ftDateTime: return QStringLiteral("datetime");
    case TZanFieldType::ftUnknown: break;
    }
    return QStringLiteral("unknown");
}

// Maps field types to dataset type names, for example ftUI to "Byte" and ftUI2 to "Word".
QString DataSetTypeName(TZanFieldType t) {
    switch (t) {
    case TZanFieldType::ftString: return QStringLiteral("String");
    case TZanFieldType::ftI4: return QStringLiteral("Integer");
    case TZanFieldType::ftUI2: return QStringLiteral("Word");
    case TZanFieldType::ftBoolean: return QStringLiteral("Boolean");
    case TZanFieldType::ftR8: return QStringLiteral("Float");
    case TZanFieldType::ftDate: return QStringLiteral("Date");
    case TZanFieldType::ftDateTime: return QStringLiteral("DateTime");
    case TZanFieldType::ftMemo: return QStringLiteral("Memo");
    case TZanFieldType::ftGraphic: return QStringLiteral("Graphic");
    case TZanFieldType::ftUI: return QStringLiteral("Byte");
    case TZanFieldType::ftUnknown: break;
    }
    return QStringLiteral("Unknown");
}

// ReadFieldDef marks a record field private when its exact name, compared case-sensitively, is in
// this list.
const QStringList &PrivateFieldNames() {
    static const QStringList names = {
        QStringLiteral("Owner"),         QStringLiteral("OEMail"),        QStringLiteral("SecAddress"),
        QStringLiteral("YR_VALID"),      QStringLiteral("Ratyp"),         QStringLiteral("Address"),
        QStringLiteral("TIV"),           QStringLiteral("InputRcv_Dt"),   QStringLiteral("CertMail_Dt"),
        QStringLiteral("MemberId"),      QStringLiteral("OfficeComment"), QStringLiteral("SYComment"),
        QStringLiteral("Filename_for_PDF"), QStringLiteral("Phone1"),     QStringLiteral("Phone2"),
        QStringLiteral("Expiry"),        QStringLiteral("SecAddress"),    QStringLiteral("MeasurerEmail"),
    };
    return names;
}

std::vector<TFlagItem> CertificateTypeFlags() {
    return {{QStringLiteral("RAV"), QStringLiteral("International")},
            {QStringLiteral("CLUB"), QStringLiteral("Club")},
            {QStringLiteral("DHIN"), QStringLiteral("DH International")},
            {QStringLiteral("DHCL"), QStringLiteral("DH Club")},
            {QStringLiteral("NSIN"), QStringLiteral("NS International")},
            {QStringLiteral("NSCL"), QStringLiteral("NS Club")},
            {QStringLiteral("SYIN"), QStringLiteral("SY Measured")},
            {QStringLiteral("SYCL"), QStringLiteral("SY Declared")},
            {QStringLiteral("SYCR"), QStringLiteral("SY Corinthian")}};
}

// When the _solid table's Kind column is a flag field, Parse puts this list in place of its own
// flags.
std::vector<TFlagItem> SolidItemFlags() {
    return {{QStringLiteral("0"), QStringLiteral("Miscellaneous")}, {QStringLiteral("1"), QStringLiteral("Anchor")},
            {QStringLiteral("2"), QStringLiteral("Chain")},         {QStringLiteral("3"), QStringLiteral("Tools")},
            {QStringLiteral("4"), QStringLiteral("Battery")},       {QStringLiteral("5"), QStringLiteral("Deck Gear")},
            {QStringLiteral("6"), QStringLiteral("Safety equipment")},
            {QStringLiteral("7"), QStringLiteral("Engine (IC)")},   {QStringLiteral("9"), QStringLiteral("Engine (E)")},
            {QStringLiteral("8"), QStringLiteral("Deductible")}};
}

std::vector<TFlagItem> FlyingFlags() {
    return {{QStringLiteral("0"), QStringLiteral("No")},
            {QStringLiteral("1"), QStringLiteral("Yes")},
            {QStringLiteral("2"), QStringLiteral("Inner")}};
}

// Converts a defaultvalue or initialvalue text by the field's type, so FieldType must already be
// set. An empty text gives an empty TFieldValue, and isToday is cleared first so it holds only for
// "today".
TFieldValue ConvertDefinitionValue(const TFieldDef &def, const char *attribute, const QString &text,
                                   bool &isToday) {
    isToday = false;
    if (text.isEmpty())
        return TFieldValue();
    switch (def.FieldType) {
    case TZanFieldType::ftI4:
    case TZanFieldType::ftUI2:
    case TZanFieldType::ftUI: {
        bool ok = false;
        // All three integer types are read as a 64-bit integer.
        const qlonglong v = text.toLongLong(&ok);
        if (!ok)
            InvalidValue(def.FieldName, attribute, text, fieldtext::InvalidInteger(text));
        return TFieldValue::Integer(v);
    }
    case TZanFieldType::ftBoolean:
        // Any text other than "true" is false, without an error.
        return TFieldValue::Boolean(IsTrue(text));
    case TZanFieldType::ftR8: {
        double v = 0;
        if (!textformat::ParseInvariantFloat(text, v))
            InvalidValue(def.FieldName, attribute, text,
                         fieldtext::InvalidFloat(text));
        return TFieldValue::Real(v);
    }
    case TZanFieldType::ftDate:
    case TZanFieldType::ftDateTime: {
        if (text.compare(QLatin1String("today"), Qt::CaseInsensitive) == 0) {
            isToday = true;
            // The value is the day number of the current date at the moment the definitions are
            // parsed; isToday records that the text was "today".
            return TFieldValue::DateTime(textformat::DateToDayNumber(QDate::currentDate()));
        }
        double day = 0;
        // The length is checked before parsing, so a 7- or 9-character text is rejected outright.
        if (text.size() != 8 || !textformat::ParseCompactDate(text, day))
            InvalidValue(def.FieldName, attribute, text, fieldtext::InvalidDate(text));
        return TFieldValue::DateTime(day);
    }
    default:
        // Strings, memos, graphics and unknown types keep the text as it is.
        return TFieldValue::Text(text);
    }
}

std::unique_ptr<TFieldDef> ReadFieldDef(const xml::Node &element, bool recordField) {
    auto def = std::make_unique<TFieldDef>();
    TFieldDef &d = *def;
    d.IsRecordField = recordField;
    d.FieldName = Attr(element, "fieldname");
    d.FieldNameUtf8 = d.FieldName.toUtf8();
    // A FIELD without a fieldname is refused, and the error quotes the element's line.
    if (d.FieldName.isEmpty())
        throw EFieldError(QStringLiteral("FIELD element at line %1 has no fieldname").arg(element.line()));
    d.XMLFieldType = Attr(element, "fieldtype");
    d.FieldType = FieldTypeFromText(d.XMLFieldType);
    d.EntityText = Attr(element, "entity");
    d.Entity = units::EntityFromText(d.EntityText);
    d.Width = ReadWord(element, d.FieldName, "width", 0);
    // Size defaults to the width, so width="10" without a size gives Size 10.
    d.Size = ReadWord(element, d.FieldName, "size", d.Width);
    d.Scale = ReadWord(element, d.FieldName, "scale", 0);
    d.DisplayFormat = Attr(element, "displayformat");
    d.Label = Attr(element, "label");
    d.Name = Attr(element, "name");
    d.SYFieldName = Attr(element, "syx");
    d.DisplayWidth = ReadInt(element, d.FieldName, "displaywidth", 0);
    d.Required = IsTrue(Attr(element, "required"));
    d.IgnoreInVPP = IsTrue(Attr(element, "ignoreinvpp"));
    {
        const QString visible = Attr(element, "visible");
        // A missing "visible" means visible; any text other than "true", such as "no", hides the
        // field.
        d.Visible = visible.isEmpty() || IsTrue(visible);
    }
    {
        // "true" makes the field calculated, "internal" an internal calculation and "aggregate" an
        // aggregate; any other text keeps the default kind.
        const QString calc = Attr(element, "calculated");
        if (IsTrue(calc))
            d.FieldKind = TModernFieldKind::fkCalculated;
        else if (calc.compare(QLatin1String("internal"), Qt::CaseInsensitive) == 0)
            d.FieldKind = TModernFieldKind::fkInternalCalc;
        else if (calc.compare(QLatin1String("aggregate"), Qt::CaseInsensitive) == 0)
            d.FieldKind = TModernFieldKind::fkAggregate;
    }
    d.Expression = Attr(element, "expression");
    d.Derived = IsTrue(Attr(element, "derived"));
    d.Obsolete = IsTrue(Attr(element, "obsolete"));
    // These conversions come after FieldType is set, because ConvertDefinitionValue chooses its
    // parser by type.
    d.DefaultValue = ConvertDefinitionValue(d, "defaultvalue", Attr(element, "defaultvalue"), d.DefaultIsToday);
    d.InitialValue = ConvertDefinitionValue(d, "initialvalue", Attr(element, "initialvalue"), d.InitialIsToday);
    ReadDisplayOptions(element, d);
    // ReadFlags relies on FieldType and IsRecordField already being set, so it must come after
    // them.
    ReadFlags(element, d);
    {
        const QString align = Attr(element, "alignment");
        // Any other alignment text leaves HasAlignment false and Alignment at its default.
        if (align.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0) {
            d.HasAlignment = true;
            d.Alignment = TFieldAlignment::taLeftJustify;
        } else if (align.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0) {
            d.HasAlignment = true;
            d.Alignment = TFieldAlignment::taRightJustify;
        } else if (align.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0) {
            d.HasAlignment = true;
            d.Alignment = TFieldAlignment::taCenter;
        }
    }
    {
        const QString chars = Attr(element, "validchars");
        if (!chars.isEmpty()) {
            d.ValidChars = ValidCharsFromText(chars);
            // HasValidChars stays false when no character survives, for example when validchars
            // holds only characters with codes of 256 and above.
            d.HasValidChars = d.ValidChars.any();
        }
    }
    // These attributes are read for record fields only; table fields keep the defaults.
    if (recordField) {
        d.NoOD = IsTrue(Attr(element, "nood"));
        d.Report = IsTrue(Attr(element, "report"));
        d.Comparable = IsTrue(Attr(element, "comparable"));
        d.Localize = IsTrue(Attr(element, "localize"));
    }
    d.Hint = Attr(element, "hint");
    d.Rule = Attr(element, "rule");
    if (recordField) {
        d.Row = ReadWord(element, d.FieldName, "row", 0);
        d.Column = ReadWord(element, d.FieldName, "column", 0);
        d.DataFormat = Attr(element, "format");
        // Group and SubGroup are stored in lower case.
        d.Group = Attr(element, "group").toLower();
        d.SubGroup = Attr(element, "subgroup").toLower();
        d.Modern = IsTrue(Attr(element, "modern"));
        d.IsPrivate = PrivateFieldNames().contains(d.FieldName);
    }
    return def;
}

} // namespace fielddefs

// ------------------------------------------------------------------ TFieldDefinitions

namespace {

// Parse accepts only these sail and inventory codes. The counts 7 and 6 passed to IsOneOf must
// match the lengths of these arrays.
const char *const kSailCodes[] = {"main", "jib", "sym_spin", "asym_spin", "quad", "mizzen", "mizss"};
const char *const kInvCodes[] = {"syinf", "syusails", "mhft", "_solid", "_ballast", "_tank"};

bool IsOneOf(const QString &code, const char *const *codes, int count) {
    for (int i = 0; i < count; ++i)
        if (code == QLatin1String(codes[i]))
            return true;
    return false;
}

QString TrimmedAttr(const xml::Node &n, const char *name) { return n.attribute(name).trimmed(); }

// A comma list of names, blanks after commas allowed.
QStringList SplitNames(const QString &text) {
    QStringList names;
    for (const QString &part : text.split(','))
        if (const QString t = part.trimmed(); !t.isEmpty())
            names << t;
    return names;
}

} // namespace

// Unlike Add, Build never refuses a repeated name: insert_or_assign lets the later position
// replace the earlier one for a key that is already present.
void TFieldIndex::Build(const std::vector<const TFieldDef *> &fields) {
    // a name repeated in another spelling: the exact spelling finds each, the
    // folded one the later field
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        Exact.insert_or_assign(fields[static_cast<size_t>(i)]->FieldName, i);
        Folded.insert_or_assign(fields[static_cast<size_t>(i)]->FieldName, i);
    }
}

bool TFieldIndex::Add(const QString &name, int index) {
    // A name already present in Folded is refused and both maps are left unchanged; Parse turns
    // the refusal into a "defined twice" error.
    if (!Folded.emplace(name, index).second)
        return false;
    Exact.emplace(name, index);
    return true;
}

// Tries the exact spelling first, then the folded one, and gives -1 when neither map knows the
// name.
template <class Name> static int LookUp(const TFieldIndex &index, const Name &name) {
    if (auto it = index.Exact.find(name); it != index.Exact.end())
        return it->second;
    auto it = index.Folded.find(name);
    return it == index.Folded.end() ? -1 : it->second;
}

int TFieldIndex::IndexOf(const QString &name) const { return LookUp(*this, name); }
int TFieldIndex::IndexOf(QLatin1String name) const { return LookUp(*this, name); }

int TFieldDefinitions::IndexOf(const QString &fieldName) const {
    return FIndex.IndexOf(fieldName);
}

int TFieldDefinitions::IndexOf(QLatin1String fieldName) const { return FIndex.IndexOf(fieldName); }

int TFieldIndex::IndexOfUtf8(const char *name) const {
    if (!name)
        return -1;
    // plain ASCII reads the same as Latin-1: looked up without building a string
    const char *p = name;
    // Stops at the first byte of 0x80 or more. An all-ASCII name is looked up as Latin-1 of its
    // own length; any other name is decoded as UTF-8.
    while (*p && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return *p ? IndexOf(QString::fromUtf8(name)) : IndexOf(QLatin1String(name, p - name));
}

int TFieldDefinitions::IndexOfUtf8(const char *fieldName) const { return FIndex.IndexOfUtf8(fieldName); }

const TFieldDef *TFieldDefinitions::Find(const QString &fieldName) const {
    const int i = IndexOf(fieldName);
    return i < 0 ? nullptr : FFields[static_cast<size_t>(i)].get();
}

std::shared_ptr<const TFieldDefinitions> TFieldDefinitions::Parse(const xml::Document &doc) {
    auto defs = std::make_shared<TFieldDefinitions>();
    TFieldDefinitions &D = *defs;
    const xml::Node root = doc.root();
    D.VersionText = root.attribute("version");
    D.Version = ReadDefinitionsVersion(doc);

    const xml::Node metadata = root.firstChildElement("METADATA");

    // Record fields
    for (xml::Node n : xml::Children(metadata.firstChildElement("FIELDS"), "FIELD")) {
        auto def = fielddefs::ReadFieldDef(n, true);
        // Index is the field's position in FFields, the same slot TCustomZanRecord gives that
        // field's value.
        def->Index = static_cast<int>(D.FFields.size());
        if (!D.FIndex.Add(def->FieldName, def->Index))
            throw EFieldError(QStringLiteral("Field \"%1\" is defined twice").arg(def->FieldName));
        // Hints and rules are keyed by the plain name for record fields, and by "code.name" for
        // table columns.
        D.FHints.insert(def->FieldName, def->Hint);
        D.FRules.insert(def->FieldName, def->Rule);
        D.FFields.push_back(std::move(def));
    }

    // Sail and inventory tables: walking the children of SAILS (INVENTORY) in
    // document order, every FIELD is a column of each table, and the table's own
    // SAIL (INVITEM) element contributes its FIELD children at that point.
    QHash<const void *, const TFieldDef *> shared;
    // A FIELD element that several tables list is read only once, keyed by its node. Every table
    // gets the same TFieldDef pointer, which FTableFields owns.
    auto sharedField = [&](const xml::Node &n) {
        if (const TFieldDef *known = shared.value(n.raw()))
            return known;
        auto def = fielddefs::ReadFieldDef(n, false);
        const TFieldDef *p = def.get();
        shared.insert(n.raw(), p);
        D.FTableFields.push_back(std::move(def));
        return p;
    };
    // Walks every child of SAILS or INVENTORY in document order. For FIELD, SAIL main, FIELD b,
    // the table main has the columns FIELD, then main's own fields, then b. Other tables' elements
    // add nothing here.
    auto tableFields = [&](const xml::Node &parent, const xml::Node &table, const QString &code) {
        std::vector<const TFieldDef *> fields;
        for (xml::Node n : xml::Children(parent)) {
            if (n.name() == QLatin1String("FIELD")) {
                fields.push_back(sharedField(n));
            } else if (n == table) {
                for (xml::Node f : xml::Children(table, "FIELD")) {
                    auto def = fielddefs::ReadFieldDef(f, false);
                    def->TableName = code;
                    // The _solid Kind flags are replaced only when the definition is already a
                    // flag field.
                    if (code == QLatin1String("_solid") && def->FieldName == QLatin1String("Kind") &&
                        def->HasFlags)
                        def->Flags = fielddefs::SolidItemFlags();
                    fields.push_back(def.get());
                    D.FTableFields.push_back(std::move(def));
                }
            }
        }
        for (const TFieldDef *f : fields) {
            // A table code of "main" and a field "Area" give the key "main.Area".
            const QString key = code + '.' + f->FieldName;
            D.FHints.insert(key, f->Hint);
            D.FRules.insert(key, f->Rule);
        }
        return fields;
    };

    const xml::Node sails = metadata.firstChildElement("SAILS");
    // sharedField caches each node, so these pointers are the same as those each SAIL table
    // receives from tableFields.
    for (xml::Node n : xml::Children(sails, "FIELD"))
        D.FSharedSailFields.push_back(sharedField(n));
    for (xml::Node sail : xml::Children(sails, "SAIL")) {
        TSailTableDef t;
        t.SailCode = TrimmedAttr(sail, "SailCode");
        // The code is trimmed and compared case-sensitively; any code outside kSailCodes raises.
        if (!IsOneOf(t.SailCode, kSailCodes, 7))
            throw EFieldError(QStringLiteral("Unknown sailcode \"%1\"").arg(t.SailCode));
        t.SailName = TrimmedAttr(sail, "SailName");
        t.FieldOrder = SplitNames(TrimmedAttr(sail, "fieldorder"));
        {
            bool ok = false;
            const int v = TrimmedAttr(sail, "limitvpp").toInt(&ok);
            // A missing or non-numeric limitvpp gives 9999.
            t.LimitVPP = ok ? v : 9999;
        }
        t.Fields = tableFields(sails, sail, t.SailCode);
        // The index is built after the column list, so its positions are positions in t.Fields.
        t.Index.Build(t.Fields);
        D.FSails.push_back(std::move(t));
    }

    const xml::Node inventory = metadata.firstChildElement("INVENTORY");
    for (xml::Node item : xml::Children(inventory, "INVITEM")) {
        TInvTableDef t;
        t.InvCode = TrimmedAttr(item, "InvCode");
        if (!IsOneOf(t.InvCode, kInvCodes, 6))
            throw EFieldError(QStringLiteral("%1 = Inventory WTF!").arg(t.InvCode));
        t.InvName = TrimmedAttr(item, "InvName");
        {
            bool ok = false;
            const int v = TrimmedAttr(item, "Limit").toInt(&ok);
            // A missing or non-numeric Limit gives 5.
            t.Limit = ok ? v : 5;
        }
        t.FieldOrder = SplitNames(TrimmedAttr(item, "fieldorder"));
        t.Fields = tableFields(inventory, item, t.InvCode);
        t.Index.Build(t.Fields);
        // Reads the "agreggate" children, spelled as written here, as name and expression pairs in
        // document order.
        for (xml::Node a : xml::Children(item, "agreggate"))
            t.Aggregates.push_back({TrimmedAttr(a, "name"), TrimmedAttr(a, "expression")});
        D.FInventory.push_back(std::move(t));
    }

    // Option groups
    for (xml::Node g : xml::Children(metadata.firstChildElement("MODERN"))) {
        TOptionGroupDef o;
        o.Name = g.name();
        o.Activation = TrimmedAttr(g, "activation");
        // The raw fieldorder text is kept next to its split list.
        o.FieldOrderText = g.attribute("fieldorder");
        o.FieldOrder = SplitNames(o.FieldOrderText);
        D.FModerns.push_back(std::move(o));
    }

    // Editor groups
    for (xml::Node g : xml::Children(root.firstChildElement("GROUPING"), "GROUP"))
        D.FGroups.push_back({g.attribute("name"), g.attribute("label")});

    // Standard strut drives
    for (xml::Node s : xml::Children(root.firstChildElement("STRUTS"), "STRUT")) {
        TStrutDef strut;
        strut.Name = s.attribute("name");
        const QString values = s.attribute("values");
        // Exactly four comma-separated numbers are required, so "1,2,3" and "1,2,x,4" both raise.
        // Parsing stops at the first bad value.
        const QStringList parts = values.split(',');
        bool good = parts.size() == 4;
        for (int i = 0; good && i < 4; ++i)
            good = textformat::ParseInvariantFloat(parts[i], strut.Values[static_cast<size_t>(i)]);
        if (!good)
            throw EFieldError(QStringLiteral("Strut \"%1\": Invalid value \"%2\"").arg(strut.Name, values));
        D.FStruts.push_back(std::move(strut));
    }
    return defs;
}

// Holds the last definitions together with the resource document they came from, under one mutex.
// The same document gives back the shared result. A different one is parsed again, while earlier
// holders keep their copy through the shared pointer. A parse error propagates and leaves the
// cached result unchanged, because the assignment happens only after Parse returns.
std::shared_ptr<const TFieldDefinitions> TFieldDefinitions::Current() {
    static std::mutex mutex;
    static TXmlDocumentPtr parsedFrom;
    static std::shared_ptr<const TFieldDefinitions> current;
    std::lock_guard lock(mutex);
    TXmlDocumentPtr doc = TResourceDM::Instance().Get(TZANXMLResourceEnum::xml_DatFields);
    if (!current || doc != parsedFrom) {
        current = Parse(*doc);
        parsedFrom = doc;
    }
    return current;
}
