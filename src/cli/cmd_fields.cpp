// rav fields [--json]: the parsed field definitions.

#include "cli/commands.h"
#include "core/text_format.h"
#include "fields/field_definitions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace cli {

namespace {

// Maps an alignment to its lowercase JSON name, one case per enumerator; a value outside the three
// cases falls through to an empty string.
QString AlignmentName(TFieldAlignment a) {
    switch (a) {
    case TFieldAlignment::taLeftJustify: return QStringLiteral("left");
    case TFieldAlignment::taRightJustify: return QStringLiteral("right");
    case TFieldAlignment::taCenter: return QStringLiteral("center");
    }
    return QString();
}

// Names a field kind for the "calculated" key; a value outside the four cases falls through to an
// empty string.
QString KindName(TModernFieldKind k) {
    switch (k) {
    case TModernFieldKind::fkData: return QStringLiteral("data");
    case TModernFieldKind::fkCalculated: return QStringLiteral("calculated");
    case TModernFieldKind::fkInternalCalc: return QStringLiteral("internal");
    case TModernFieldKind::fkAggregate: return QStringLiteral("aggregate");
    }
    return QString();
}

// The isToday flag wins over whatever the value holds, so a field whose default is today prints
// "today" whatever date or other kind v carries.
QJsonValue ValueToJson(const TFieldValue &v, bool isToday) {
    if (isToday)
        return QStringLiteral("today");
    switch (v.kind()) {
    case TFieldValue::Kind::Null: return QJsonValue::Null;
    case TFieldValue::Kind::Text: return v.text();
    case TFieldValue::Kind::Integer: return static_cast<qint64>(v.integer());
    case TFieldValue::Kind::Boolean: return v.boolean();
    case TFieldValue::Kind::Real: return v.real();
    // The day number becomes ISO text, and only its first 10 characters, the YYYY-MM-DD part, are
    // kept, so any time of day is dropped.
    case TFieldValue::Kind::DateTime: return textformat::DayNumberToIsoText(v.dateTime()).left(10);
    // Raw bytes are written as Base64 text, which is plain ASCII, so the Latin-1 conversion keeps
    // it unchanged.
    case TFieldValue::Kind::Bytes: return QString::fromLatin1(v.bytes().toBase64());
    }
    return QJsonValue::Null;
}

// Walks all 256 bit positions in code order and appends each set one as the character with that
// code, so the result is sorted and has no duplicates.
QString ValidCharsText(const TFieldDef &d) {
    QString s;
    // With HasValidChars false the result is empty, which is the same text a definition with an
    // empty set would give.
    if (!d.HasValidChars)
        return s;
    for (int c = 0; c < 256; ++c)
        if (d.ValidChars.test(static_cast<size_t>(c)))
            s += QChar(c);
    return s;
}

// Every key up to "displayoptions" is always present; "flags" appears only with HasFlags and the
// layout keys only for record fields, so readers must treat those as optional.
QJsonObject FieldToJson(const TFieldDef &d) {
    QJsonObject o;
    o["fieldname"] = d.FieldName;
    o["fieldtype"] = d.XMLFieldType;
    // An empty EntityText gives an empty name even when Entity is set; the next check can still
    // replace it.
    o["entity"] = d.EntityText.isEmpty() ? QString() : units::EntityName(d.Entity);
    // Runs after the line above and overrides it, so an undefined entity always reads "undefined",
    // even with an empty EntityText.
    if (d.Entity == TSaveEntityType::sentUndefined)
        o["entity"] = QStringLiteral("undefined");
    o["width"] = d.Width;
    o["size"] = d.Size;
    o["scale"] = d.Scale;
    o["displayformat"] = d.DisplayFormat;
    o["displaywidth"] = d.DisplayWidth;
    o["label"] = d.Label;
    o["name"] = d.Name;
    o["hint"] = d.Hint;
    o["rule"] = d.Rule;
    o["syx"] = d.SYFieldName;
    o["required"] = d.Required;
    o["visible"] = d.Visible;
    o["ignoreinvpp"] = d.IgnoreInVPP;
    o["calculated"] = KindName(d.FieldKind);
    o["expression"] = d.Expression;
    o["derived"] = d.Derived;
    o["obsolete"] = d.Obsolete;
    o["defaultvalue"] = ValueToJson(d.DefaultValue, d.DefaultIsToday);
    o["initialvalue"] = ValueToJson(d.InitialValue, d.InitialIsToday);
    // Without HasAlignment the key holds an empty string rather than the name of whatever
    // Alignment holds.
    o["alignment"] = d.HasAlignment ? AlignmentName(d.Alignment) : QString();
    o["validchars"] = ValidCharsText(d);
    QJsonObject options;
    // The three booleans only test membership in the option set; the menu values and the font sit
    // beside them in the same nested object.
    options["showbutton"] = d.DisplayOptions.contains(TDisplayOption::doptShowButton);
    options["hidden"] = d.DisplayOptions.contains(TDisplayOption::doptHidden);
    options["menubutton"] = d.DisplayOptions.contains(TDisplayOption::doptLabelAsButton);
    options["menuvalues"] = QJsonArray::fromStringList(d.MenuValues);
    options["font"] = d.FontStr;
    o["displayoptions"] = options;
    // The key is left out instead of holding an empty array, so an empty flag list and no flags
    // differ.
    if (d.HasFlags) {
        QJsonArray flags;
        for (const TFlagItem &f : d.Flags)
            flags.append(QJsonObject{{"value", f.Value}, {"description", f.Description}});
        o["flags"] = flags;
    }
    // Grid position, format, grouping and privacy keys exist only for record fields.
    if (d.IsRecordField) {
        o["nood"] = d.NoOD;
        o["report"] = d.Report;
        o["comparable"] = d.Comparable;
        o["localize"] = d.Localize;
        o["row"] = d.Row;
        o["column"] = d.Column;
        o["format"] = d.DataFormat;
        o["group"] = d.Group;
        o["subgroup"] = d.SubGroup;
        o["modern"] = d.Modern;
        o["private"] = d.IsPrivate;
    }
    return o;
}

// Each pointer is dereferenced, so the list must hold no null entries.
QJsonArray FieldsToJson(const std::vector<const TFieldDef *> &fields) {
    QJsonArray a;
    for (const TFieldDef *f : fields)
        a.append(FieldToJson(*f));
    return a;
}

// Sections appear in a fixed order: version, fields, sails, inventory, modern, groups, struts;
// sail and inventory tables list their fields through FieldToJson too, so a field has the same
// shape wherever it appears.
QJsonObject DefinitionsToJson(const TFieldDefinitions &defs) {
    QJsonObject root;
    root["version"] = defs.VersionText;
    QJsonArray fields;
    // The records in Fields() are reached through a dereference, so each must point at a
    // definition.
    for (const auto &f : defs.Fields())
        fields.append(FieldToJson(*f));
    root["fields"] = fields;

    QJsonArray sails;
    for (const TSailTableDef &s : defs.Sails())
        sails.append(QJsonObject{{"SailCode", s.SailCode},
                                 {"SailName", s.SailName},
                                 {"fieldorder", QJsonArray::fromStringList(s.FieldOrder)},
                                 {"limitvpp", s.LimitVPP},
                                 {"fields", FieldsToJson(s.Fields)}});
    root["sails"] = sails;

    QJsonArray inventory;
    // The aggregates of a table are built first, because the table object is made in one step with
    // all of its keys.
    for (const TInvTableDef &t : defs.Inventory()) {
        QJsonArray aggregates;
        for (const TAggregateDef &a : t.Aggregates)
            aggregates.append(QJsonObject{{"name", a.Name}, {"expression", a.Expression}});
        inventory.append(QJsonObject{{"InvCode", t.InvCode},
                                     {"InvName", t.InvName},
                                     {"Limit", t.Limit},
                                     {"fieldorder", QJsonArray::fromStringList(t.FieldOrder)},
                                     {"fields", FieldsToJson(t.Fields)},
                                     {"aggregates", aggregates}});
    }
    root["inventory"] = inventory;

    QJsonArray modern;
    for (const TOptionGroupDef &g : defs.Moderns())
        modern.append(QJsonObject{{"name", g.Name},
                                  {"activation", g.Activation},
                                  {"fieldorder", QJsonArray::fromStringList(g.FieldOrder)}});
    root["modern"] = modern;

    QJsonArray groups;
    for (const TGroupDef &g : defs.Groups())
        groups.append(QJsonObject{{"name", g.Name}, {"label", g.Label}});
    root["groups"] = groups;

    QJsonArray struts;
    for (const TStrutDef &s : defs.Struts()) {
        QJsonArray values;
        // Strut values keep their order and stay plain JSON numbers.
        for (double v : s.Values)
            values.append(v);
        struts.append(QJsonObject{{"name", s.Name}, {"values", values}});
    }
    root["struts"] = struts;
    return root;
}

// Turns tab, carriage return and line feed into spaces so a value cannot split the tab-separated
// row; for example "a\tb\nc" becomes "a b c".
QString Tsv(const QString &s) {
    QString t = s;
    t.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
    return t;
}

} // namespace

// The flag lives in a shared_ptr so the action, which runs after parsing and after this function
// has returned, reads the value CLI11 wrote through the reference.
TCommand RegisterFieldsCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("fields", "List the field definitions (record fields; --json: everything)");
    auto json = std::make_shared<bool>(false);
    sub->add_flag("--json", *json, "Print the whole parsed definitions as one JSON object");
    return {sub, [json]() {
        const auto defs = TFieldDefinitions::Current();
        if (*json) {
            // With --json every section is printed; the plain table below lists only the top-level
            // fields.
            const QByteArray out = QJsonDocument(DefinitionsToJson(*defs)).toJson(QJsonDocument::Indented);
            // Written with fwrite and the exact byte count, so no format string is involved.
            std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
            return kExitOk;
        }
        // The header starts with "#" so it can be told apart from the data rows, and its twelve
        // columns match the list built below.
        std::printf("# fieldname\ttype\tentity\twidth\tsize\tscale\trow\tcolumn\tformat\tgroup\tsubgroup\tlabel\n");
        for (const auto &f : defs->Fields()) {
            // Only FieldName and Label go through Tsv; the other text columns go in as they are,
            // so a tab in them would shift the later columns.
            const QString line = QStringList{Tsv(f->FieldName),
                                              f->XMLFieldType,
                                              f->EntityText,
                                              QString::number(f->Width),
                                              QString::number(f->Size),
                                              QString::number(f->Scale),
                                              QString::number(f->Row),
                                              QString::number(f->Column),
                                              f->DataFormat,
                                              f->Group,
                                              f->SubGroup,
                                              Tsv(f->Label)}
                                     .join('\t');
            // Each row is converted to UTF-8 before printing, so non-ASCII labels keep their
            // characters.
            std::printf("%s\n", line.toUtf8().constData());
        }
        return kExitOk;
    }};
}

} // namespace cli
