// rav info / save / print-xml: one data file at a time.

#include "cli/commands.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "record/dat_record.h"
#include "record/sail_dimensions.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>

namespace cli {

namespace {

// Implements three subcommands that each load one data file. info prints a summary, either as
// aligned text or as one indented JSON object. save writes the loaded record back to another path.
// print-xml writes the record's print document to standard output. For JSON, InfoJson gathers
// header facts, every sail and inventory table row by row through ForEachTableRow and RowJson, the
// performance-feature selections, the values computed in DerivedJson, and every non-null data
// field typed by FieldJson. Each Register function binds its options to shared_ptr storage, so the
// returned action lambda can read the parsed values when the command runs.
void WriteOut(const QByteArray &bytes) { std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout); }


// A field value as typed JSON: integers and booleans as they are, reals as the
// data file writes them (rounded by the field's scale, calculated fields as they
// are), texts and dates as their file text; null for no value or a real that is
// no number.
QJsonValue FieldJson(const TCustomModernField &f) {
    if (f.IsNull())
        return QJsonValue::Null;
    const TFieldValue v = f.Value();
    switch (v.kind()) {
    case TFieldValue::Kind::Integer: return static_cast<qint64>(v.integer());
    case TFieldValue::Kind::Boolean: return v.boolean();
    case TFieldValue::Kind::Real: {
        // A stored real goes through its file text, so the JSON shows what the file holds: if
        // ToString writes two decimals, 3.14159 appears as 3.14. A calculated field keeps its full
        // value.
        const double x = f.IsCalculated() ? v.real() : f.ToString().toDouble();
        // NaN and infinities cannot be JSON numbers, so they become null.
        return std::isfinite(x) ? QJsonValue(x) : QJsonValue(QJsonValue::Null);
    }
    // Texts, dates and any other kind use their file text.
    default: return f.ToString();
    }
}

// Visits every row of a sail or inventory table in place: the table's fields read
// the visited row and the cursor never moves. The one place that walks table rows
// for this command.
template <class TTable>
void ForEachTableRow(const TTable &table, const std::function<void()> &visit) {
    // The row index that ReadRows passes is dropped; visitors read the row through the table's
    // fields instead.
    table.ReadRows([&](int) { visit(); });
}

// Every column of the table's current row, by field name.
template <class TTable>
QJsonObject RowJson(const TTable &table) {
    QJsonObject row;
    // Duplicate field names would keep only the last column's value, because a later assignment
    // overwrites the key.
    for (int i = 0; i < table.FieldCount(); ++i) {
        const TCustomModernField &f = *table.FieldAt(i);
        row[f.FieldName()] = FieldJson(f);
    }
    return row;
}

// A number, or {"error": message} for a selection that fails.
QJsonValue Guarded(const std::function<double()> &f) {
    // Only ERavError becomes an error object; any other exception propagates out of the command.
    try {
        return f();
    } catch (const ERavError &e) {
        return QJsonObject{{"error", e.Message()}};
    }
}

QString FamilyEnumName(TCertFamily f) {
    static const char *const kNames[] = {"famUnknown", "famZAN", "famSY", "famDH", "famMu", "famNS", "famLight"};
    const auto i = static_cast<size_t>(f);
    // Names follow the enum's order, so index 0 is famUnknown, and any value past the table falls
    // back to it.
    return QString::fromLatin1(i < std::size(kNames) ? kNames[i] : kNames[0]);
}

QJsonObject DerivedJson(TZanDatRecord &r) {
    QJsonObject d;
    // Each value is guarded on its own, so one failing selection marks only its own key with an
    // error object and the other keys still appear.
    d["Biggest_Main"] = Guarded([&] { return r.Biggest_Main(); });
    d["Biggest_Mizzen"] = Guarded([&] { return r.Biggest_Mizzen(); });
    d["Biggest_Jib"] = Guarded([&] { return r.Biggest_Jib(); });
    d["Biggest_Code0"] = Guarded([&] { return r.Biggest_Code0(); });
    d["Biggest_Headsail"] = Guarded([&] { return r.Biggest_Headsail(kAnyHeadsail); });
    d["Biggest_Sym"] = Guarded([&] { return r.Biggest_Sym(); });
    d["Biggest_Asym"] = Guarded([&] { return r.Biggest_Asym(kAllAsymKinds); });
    // The two asymmetric kinds are also reported one at a time, next to the all-kinds value.
    d["Biggest_Asym_askAsym"] = Guarded([&] { return r.Biggest_Asym(TAsymKind::askAsym); });
    d["Biggest_Asym_askAsy85"] = Guarded([&] { return r.Biggest_Asym(TAsymKind::askAsy85); });
    d["Biggest_Quad0"] = Guarded([&] { return r.Biggest_Quad(0); });
    d["Biggest_Quad1"] = Guarded([&] { return r.Biggest_Quad(1); });
    d["Biggest_Mizss_twcDownwind"] = Guarded([&] { return r.Biggest_Mizss(TSYTWCourse::twcDownwind); });
    d["Biggest_Mizss_twcReaching"] = Guarded([&] { return r.Biggest_Mizss(TSYTWCourse::twcReaching); });
    // The minimum areas are computed from the record's SPL, J, ISP and TPS field values as floats.
    d["Sym_Minimum_Area"] = Guarded([&] {
        return derived::Sym_Minimum_Area(r.Field_SPL->AsFloat(), r.Field_J->AsFloat(), r.Field_ISP->AsFloat());
    });
    d["Asym_Minimum_Area"] = Guarded([&] {
        return derived::Asym_Minimum_Area(r.Field_TPS->AsFloat(), r.Field_SPL->AsFloat(), r.Field_J->AsFloat(),
                                          r.Field_ISP->AsFloat());
    });
    static const char *const kProp[] = {"pmNoPropeller", "pmClub", "pmMeasured"};
    d["DetectClubProp"] = QString::fromLatin1(kProp[static_cast<int>(r.DetectClubProp())]);
    // IM comes from a rig loaded from the record, so an ERavError from either the load or IM shows
    // as an error object.
    d["IM"] = Guarded([&] {
        TRig rig;
        rig.Load(r);
        return rig.IM();
    });
    d["MaxISP"] = Guarded([&] { return r.MaxISP(); });
    // From here on the values are not guarded, so an ERavError propagates out of DerivedJson
    // instead of becoming an error object.
    d["CertType"] = certtypes::Code(r.CertType());
    d["Family"] = FamilyEnumName(r.Family());
    d["Metric"] = r.Metric();
    d["IsOneDesign"] = r.IsOneDesign();
    d["HasMizzen"] = r.HasMizzen();
    d["isFullyMeasured"] = r.isFullyMeasured();
    d["IsInclined"] = r.IsInclined();
    return d;
}

QJsonObject InfoJson(TZanDatRecord &r) {
    QJsonObject o;
    o["file"] = r.RawDatFileName();
    o["version"] = r.Version;
    o["yacht"] = r.Field_YachtName->AsString();
    o["sailNumber"] = r.Field_SailNo->AsString();
    const TCertType type = r.CertType();
    // The certificate's family is derived from the certificate type here.
    o["certificate"] = QJsonObject{{"code", certtypes::Code(type)},
                                   {"name", certtypes::Name(type)},
                                   {"family", certtypes::FamilyName(certtypes::Family(type))},
                                   {"measured", certtypes::IsMeasured(type)}};
    o["metric"] = r.Metric();
    o["oneDesign"] = r.IsOneDesign();
    o["fullyMeasured"] = r.isFullyMeasured();
    o["inclined"] = r.IsInclined();
    o["hasMizzen"] = r.HasMizzen();
    o["hasBallast"] = r.HasBallast();
    o["hasOutput"] = !r.OutputNode().isNull();

    QJsonArray sails;
    // One entry per sail table. Each row has all its columns plus SailId, active and area read
    // through SailField; these keys overwrite a column with the same name.
    for (int i = 0; i < r.Sails().Count(); ++i) {
        TSailRecord &t = r.Sails().Sails(i);
        QJsonArray rows;
        ForEachTableRow(t, [&]() {
            QJsonObject row = RowJson(t);
            row["SailId"] = t.SailField("SailId").AsString();
            row["active"] = t.SailField("Active").AsBoolean();
            row["area"] = t.SailField("SailArea").AsFloat();
            rows.append(row);
        });
        // active is the table's count of active rows, shown beside the full row list.
        sails.append(QJsonObject{{"code", t.SailCode()}, {"name", t.SailName}, {"rows", rows},
                                 {"active", t.ActiveCount()}});
    }
    o["sails"] = sails;

    QJsonArray inventory;
    for (int i = 0; i < r.Inventory().Count(); ++i) {
        TInvRecord &t = r.Inventory().Invs(i);
        QJsonObject aggregates;
        // Aggregates are copied name by name, and a repeated name keeps the last value.
        for (const auto &[name, value] : t.AggregateValues())
            aggregates[name] = value;
        QJsonArray rows;
        ForEachTableRow(t, [&]() { rows.append(RowJson(t)); });
        // count comes from RowCount, not from the length of rows.
        inventory.append(QJsonObject{{"code", t.InvCode}, {"name", t.InvName}, {"rows", rows},
                                     {"count", t.RowCount()}, {"aggregates", aggregates}});
    }
    o["inventory"] = inventory;

    QJsonObject selections;
    // Each selection is stored as the enum's integer value, keyed by feature name.
    for (TPerformanceFeature f : perffeatures::AllFeatures())
        selections[perffeatures::FeatureName(f)] = static_cast<int>(r.PerformanceFeatures.Selected(f));
    // cake comes from perffeatures as a whole; slice comes from this record's feature selections.
    o["performanceFeatures"] = QJsonObject{{"cake", perffeatures::Cake()},
                                           {"slice", r.PerformanceFeatures.Slice()},
                                           {"selections", selections}};

    o["derived"] = DerivedJson(r);

    QJsonObject fields;
    // Null fields are skipped, so a missing key means the field has no value. A present key can
    // still be null when its real value is not finite.
    for (int i = 0; i < r.FieldCount(); ++i) {
        const TZanDatField *f = r.DatFields(i);
        if (!f->IsNull())
            fields[f->FieldName()] = FieldJson(*f);
    }
    o["fields"] = fields;
    return o;
}

void PrintInfoText(TZanDatRecord &r) {
    // Labels are left-aligned in 22 columns; both label and value are converted to UTF-8 for
    // printf.
    const auto line = [](const QString &label, const QString &value) {
        std::printf("%-22s %s\n", label.toUtf8().constData(), value.toUtf8().constData());
    };
    line(QStringLiteral("File"), r.RawDatFileName());
    line(QStringLiteral("Data version"), textformat::FloatToInvariant(r.Version));
    line(QStringLiteral("Yacht"), r.Field_YachtName->AsString());
    line(QStringLiteral("Sail number"), r.Field_SailNo->AsString());
    line(QStringLiteral("Certificate"), QStringLiteral("%1 (%2, family %3)")
                                            .arg(certtypes::Code(r.CertType()), certtypes::Name(r.CertType()),
                                                 certtypes::FamilyName(r.Family())));
    line(QStringLiteral("Units"), r.Metric() ? QStringLiteral("metric") : QStringLiteral("imperial"));
    line(QStringLiteral("One design"), r.IsOneDesign() ? QStringLiteral("yes") : QStringLiteral("no"));
    for (int i = 0; i < r.Sails().Count(); ++i) {
        TSailRecord &t = r.Sails().Sails(i);
        // Empty sail tables print no line.
        if (t.RowCount() == 0)
            continue;
        QStringList rows;
        ForEachTableRow(t, [&]() {
            // Each row shows its SailId, then "*" when inactive, then the area with two decimals
            // in the display locale, for example "J1 24.50" or "J2* 18.00".
            rows << QStringLiteral("%1%2 %3").arg(t.SailField("SailId").AsString(),
                                                  t.SailField("Active").AsBoolean() ? QString() : QStringLiteral("*"),
                                                  textformat::FormatFloat(QStringLiteral("0.00"),
                                                                          t.SailField("SailArea").AsFloat(),
                                                                          textformat::DisplayLocale()));
        });
        // The legend is added only when some row is inactive, that is, when ActiveCount is below
        // RowCount.
        line(t.SailName, rows.join(QStringLiteral(", ")) + (t.ActiveCount() < t.RowCount()
                                                                ? QStringLiteral("   (* inactive)")
                                                                : QString()));
    }
    for (int i = 0; i < r.Inventory().Count(); ++i) {
        TInvRecord &t = r.Inventory().Invs(i);
        if (t.RowCount() == 0)
            continue;
        line(t.InvName, QStringLiteral("%1 rows").arg(t.RowCount()));
    }
    // The three deduction fields are looked up by name, and the result of GetDatField is
    // dereferenced directly, so each name has to exist.
    for (const char *name : {"InvDeducWeight", "InvDeducLCG", "InvDeducVCG"})
        line(QString::fromLatin1(name), r.GetDatField(name)->DisplayText());
}

} // namespace

TCommand RegisterInfoCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("info", "Summary of a data file");
    // The shared_ptrs outlive this function; the parser writes into them and the action lambda
    // reads them later.
    auto file = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    sub->add_option("FILE", *file, "Data file (.dxt)")->required();
    sub->add_flag("--json", *json, "Print as one JSON object");
    return {sub, [file, json]() {
                auto record = LoadRecord(*file);
                if (*json)
                    WriteOut(QJsonDocument(InfoJson(*record)).toJson(QJsonDocument::Indented));
                else
                    PrintInfoText(*record);
                return kExitOk;
            }};
}

TCommand RegisterSaveCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("save", "Load a data file and save it again (current data version)");
    auto in = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto noBackup = std::make_shared<bool>(false);
    auto force = std::make_shared<bool>(false);
    sub->add_option("IN", *in, "Data file to read")->required();
    sub->add_option("-o,--output", *out, "Data file to write")->required();
    sub->add_flag("--no-backup", *noBackup, "Do not keep the replaced file as a numbered backup");
    sub->add_flag("--force", *force, "Save a file of a newer data version as the current one (what it adds is lost)");
    return {sub, [in, out, noBackup, force]() {
                auto record = LoadRecord(*in);
                // The version check comes before SaveDat, so a newer file is not rewritten unless
                // --force is given.
                RefuseNewerVersion(*record, *force);
                // The third argument keeps a numbered backup of the replaced file unless
                // --no-backup was given.
                record->SaveDat(AbsolutePath(*out), false, !*noBackup);
                return kExitOk;
            }};
}

TCommand RegisterPrintXmlCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("print-xml", "The print document of a data file, as the reports read it");
    auto in = std::make_shared<std::string>();
    auto priv = std::make_shared<bool>(false);
    auto options = std::make_shared<bool>(false);
    auto excludeNull = std::make_shared<bool>(false);
    sub->add_option("IN", *in, "Data file")->required();
    sub->add_flag("--private", *priv, "Include private data (owner, addresses, office data)");
    sub->add_flag("--feature-options", *options, "List the options of every performance feature");
    sub->add_flag("--exclude-null", *excludeNull, "Leave out fields without value");
    return {sub, [in, priv, options, excludeNull]() {
                auto record = LoadRecord(*in);
                // The print document is rooted at ZAN, and the record is written into an INPUT
                // child of that root.
                xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
                // The option set starts empty, and each flag adds one member.
                TPrintXMLOptions o;
                if (*priv)
                    o.insert(TPrintXMLOption::prxIncludePrivateData);
                if (*options)
                    o.insert(TPrintXMLOption::prxIncludePerformanceFeatureOptions);
                if (*excludeNull)
                    o.insert(TPrintXMLOption::prxExcludeNullFields);
                record->SaveToPrintXML(doc.root().appendChild("INPUT"), o);
                WriteOut(doc.toBytes());
                return kExitOk;
            }};
}

} // namespace cli
