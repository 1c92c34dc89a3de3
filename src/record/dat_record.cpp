/*
 * Implements the yacht measurement record: the field definitions fix its fields, tables and cached
 * field pointers, and the record loads from and saves to a `.dxt` XML document and writes the
 * report print document. Loading goes LoadDat → LoadDatFromBytes (empties the record, parses,
 * requires INPUT) → LoadFromXML (migrates, reads fields and tables, converts legacy values,
 * repairs dates, recomputes derived fields). Saving goes SaveDat → SaveToXML, which recomputes the
 * derived fields, stamps the current data version and rewrites `xmlDat`, then hands the bytes to
 * the safe writer. `Version`, `PublishPrivateData` and `xmlDat` are shared state that these paths
 * change and, where noted, restore.
 */
#include "record/dat_record.h"

#include "core/errors.h"
#include "core/input_file.h"
#include "core/numeric.h"
#include "core/safe_write.h"
#include "core/text_format.h"
#include "record/migration.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

bool NameIs(const xml::Node &n, const char *name) {
    return n.nameIs(name, true);
}

double DayNumberOf(const QDateTime &dt) { return textformat::DateTimeToDayNumber(dt); }

// An absent, empty, unparsable or non-finite version attribute reads as 0, so "2024.1" gives
// 2024.1 and "abc" gives 0.
double ReadVersion(const xml::Node &input) {
    const QString text = input.attribute("version").trimmed();
    double v = 0;
    if (text.isEmpty() || !textformat::ParseInvariantFloat(text, v) || !std::isfinite(v))
        return 0;
    return v;
}

} // namespace

// The two tables are created before BuildFromDefinitions adds their definitions. InitXmlDat gives
// the record a document with a ZAN root, so SaveToXML works before any load.
TZanDatRecord::TZanDatRecord(std::shared_ptr<const TFieldDefinitions> definitions)
    : TCustomZanRecord(std::move(definitions)) {
    FSails = std::make_unique<TSailInventory>(this);
    FInventory = std::make_unique<TInventory>(this);
    InitXmlDat();
    BuildFromDefinitions();
    PublishPrivateData = true;
}

TZanDatRecord::~TZanDatRecord() = default;

void TZanDatRecord::BuildFromDefinitions() {
    const TFieldDefinitions &defs = Definitions();
    for (const auto &def : defs.Fields()) {
        // Row 0 marks a field without a place in the legacy fixed-column lines.
        if (def->Row == 0)
            continue;
        const size_t row = def->Row;
        // DatRowSize grows to hold the row, and each line keeps its largest end column: Column 5
        // with Width 8 in row 3 gives end 12, so DatRowSize[2] becomes at least 12. A negative end
        // is stored as 0.
        if (DatRowSize.size() < row)
            DatRowSize.resize(row, 0);
        const int end = def->Column - 1 + def->Width;
        if (end > DatRowSize[row - 1])
            DatRowSize[row - 1] = static_cast<std::uint16_t>(std::max(end, 0));
    }
    for (const TSailTableDef &t : defs.Sails())
        FSails->AddTable(t);
    for (const TInvTableDef &t : defs.Inventory())
        FInventory->AddTable(t);
    FModerns.BuildFromDefinitions(defs, *this);
    EnsureStrutDrives(defs);

    // JZ, GO and MW are looked up with FindDatField instead of ref, so code that uses those three
    // pointers must allow nullptr.
    auto ref = [this](const char *name) { return GetDatField(name); };
    Field_SailNo = ref("SailNo");
    Field_CREW = ref("CREW");
    Field_P = ref("P");
    Field_E = ref("E");
    Field_BAS = ref("BAS");
    Field_J = ref("J");
    Field_ISP = ref("ISP");
    Field_TPS = ref("TPS");
    Field_IG = ref("IG");
    Field_SPL = ref("SPL");
    Field_ArtSprit = ref("ArtSprit");
    Field_SFJ = ref("SFJ");
    Field_SPN = ref("SPN");
    Field_AsymCLOnly = ref("AsymCLOnly");
    Field_PY = ref("PY");
    Field_EY = ref("EY");
    Field_BASY = ref("BASY");
    Field_IY = ref("IY");
    Field_FileOff = ref("FileOff");
    Field_Override = ref("Override");
    Field_Propeller = ref("Propeller");
    Field_RefNo = ref("RefNo");
    Field_ECM = ref("ECM");
    Field_Data_Source = ref("Data_Source");
    Field_FSD = ref("FSD");
    Field_FGO = ref("FGO");
    Field_LBG = ref("LBG");
    Field_FFM = ref("FFM");
    Field_FAM = ref("FAM");
    Field_YachtName = ref("YachtName");
    Field_LOA = ref("LOA");
    Field_IncTestType = ref("IncTestType");
    Field_VCGDe = ref("VCGDe");
    Field_PI = ref("PI");
    Field_Class = ref("Class");
    Field_Designer = ref("Designer");
    Field_JZ = FindDatField("JZ");
    Field_GO = FindDatField("GO");
    Field_MW = FindDatField("MW");
    // Runs after the field pointers are set, because the rules are attached to the fields found by
    // name.
    AttachPrintRules();
}

void TZanDatRecord::AttachPrintRules() {
    // OPF multipliers print as the reduction in percent; a value of 0 counts as 1.
    const auto gaf = [](TCustomModernField &f, QString &text) {
        // A multiplier of 0.95 prints from (1 - 0.95) * 100 = 5; a multiplier of 0, read as 1,
        // prints from 0.
        double v = f.AsFloat();
        if (v == 0)
            v = 1;
        text = textformat::FormatFloat(QStringLiteral("#0.0%"), (1 - v) * 100, QLocale());
    };
    // Builds a print rule from value/label pairs. A null field keeps its default text, and so does
    // a value that matches no pair exactly. If several pairs match, the last one wins.
    const auto special = [](std::vector<std::pair<double, QString>> texts) {
        return [texts = std::move(texts)](TCustomModernField &f, QString &text) {
            if (f.IsNull())
                return;
            for (const auto &[value, label] : texts)
                if (f.AsFloat() == value)
                    text = label;
        };
    };
    // A name that the definitions lack gets no rule, and no error is raised.
    for (const char *name : {"GAF_FM", "GAF_FL"})
        if (TZanDatField *f = FindDatField(name))
            f->OnGetPrintText = gaf;
    if (TZanDatField *f = FindDatField(QStringLiteral("FSD")))
        f->OnGetPrintText = special({{-3, QStringLiteral("Foil")}, {-2, QStringLiteral("No Foil")}});
    for (const char *name : {"TL", "TLY"})
        if (TZanDatField *f = FindDatField(name))
            f->OnGetPrintText = special({{-3, QStringLiteral("No Taper")}, {-2, QStringLiteral("Taper")}});
    for (const char *name : {"SY_Winch_HY_LS", "SY_Winch_SH_LS"})
        if (TZanDatField *f = FindDatField(name))
            f->OnGetPrintText = special({{-1, QStringLiteral("N/A")}});
}

// ------------------------------------------------------------------ names

QString TZanDatRecord::DatName() const {
    // Without a file name this returns FBIN itself, which may be empty. completeBaseName drops
    // only the last suffix: "boat.v2.dxt" gives "boat.v2".
    if (FDatFileName.isEmpty())
        return FBIN;
    return QFileInfo(FDatFileName).completeBaseName();
}

// DatFileName falls back to the BIN, so a record with only a BIN gets that BIN resolved against
// the current directory. A record with neither gets an empty identity.
QString TZanDatRecord::Identity() const {
    const QString name = DatFileName();
    if (name.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

// ------------------------------------------------------------------ derived properties

TCertType TZanDatRecord::CertType() const { return certtypes::FromCode(Field_Override->AsString()); }

bool TZanDatRecord::HasMizzen() const {
    // A positive PY is enough to count as a mizzen, even when the sail table holds no mizzen sail.
    return Field_PY->AsFloat() > 0 || FSails->HasMizzenSail();
}

bool TZanDatRecord::isFullyMeasured() const {
    const TCertType t = CertType();
    // For this type only the data source decides, trimmed and compared case-insensitively: " m "
    // counts as measured.
    if (t == TCertType::crtSYCor)
        return Field_Data_Source->AsString().trimmed().compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
    return certtypes::IsMeasured(t);
}

bool TZanDatRecord::IsInclined() const {
    // A null test type is not inclined. Of the set codes, only 0 and 6 count.
    if (Field_IncTestType->IsNull())
        return false;
    const auto v = Field_IncTestType->AsInteger();
    return v == 0 || v == 6;
}

bool TZanDatRecord::HasLegacyMainsail() const {
    double sum = 0;
    // Girth fields missing from the definitions are skipped, so any positive sum of the ones
    // present means legacy girths.
    for (const char *name : {"MGU", "MGM", "MGT", "MGL", "HB"})
        if (const TZanDatField *f = FindDatField(name))
            sum += f->AsFloat();
    return sum > 0;
}

// ------------------------------------------------------------------ life cycle

void TZanDatRecord::InitXmlDat() { xmlDat = xml::Document::create(QStringLiteral("ZAN")); }

void TZanDatRecord::Empty() {
    // Each field first loses its value (calculated fields keep theirs), then takes the initial
    // value from its definition if that value is not null. This applies to calculated fields too.
    for (int i = 0; i < FieldCount(); ++i) {
        TZanDatField *f = DatFields(i);
        f->_isnew_ = false;
        if (!f->IsCalculated())
            f->Clear();
        const TFieldValue initial = f->InitialValue();
        if (!initial.isNull())
            f->SetValue(initial);
    }
    FSails->Empty();
    FInventory->Empty({});  // every table
    // a record that is loaded again starts without the selections of the previous file
    PerformanceFeatures.Clear();
    // The offset file is dropped, so nothing from a previous file remains attached.
    OffsetFile.reset();
}

// ------------------------------------------------------------------ loading

void TZanDatRecord::LoadDat(const QString &fileName) {
    // The name and a new empty ControlID are set before reading. A failed read or parse therefore
    // leaves the record with the new name.
    FDatFileName = fileName;
    ControlID = QUuid();
    LoadWarnings.clear();
    QByteArray content;
    try {
        // Read errors and parse errors are both rethrown as EFileError naming the file, with the
        // cause after a "\r".
        content = inputfile::ReadInputFile(fileName);
    } catch (const ERavError &e) {
        throw EFileError(QStringLiteral("Error loading data file \"%1\":\r%2").arg(fileName, e.Message()));
    }
    try {
        LoadDatFromBytes(content, fileName);
    } catch (const ERavError &e) {
        throw EFileError(QStringLiteral("Error loading data file \"%1\":\r%2").arg(fileName, e.Message()));
    }
    // Reached only after a successful parse, so dxtDate holds the modification time of the file
    // that was actually loaded.
    dxtDate = DayNumberOf(QFileInfo(fileName).lastModified());
}

void TZanDatRecord::LoadDatFromBytes(const QByteArray &content, const QString &sourceName) {
    // Empty comes first, so fields that the file does not list keep their initial values instead
    // of values from the previous record.
    Empty();
    LoadWarnings.clear();
    // The raw bytes are kept and only decoded when OriginalContent is first called.
    FOriginalBytes = content;
    FOriginalText.clear();
    xmlDat = xml::Document::parseText(content, sourceName);
    const xml::Node input = xmlDat.root().firstChildElement("INPUT");
    // Thrown after Empty, so a file without INPUT leaves the record emptied.
    if (input.isNull())
        throw EFileError(QStringLiteral("\"%1\" holds no INPUT element").arg(sourceName));
    LoadFromXML(input);
    // A newer program's file is read as far as this program knows its fields;
    // what the newer version added is not kept.
    if (IsNewerVersion())
        LoadWarnings << QStringLiteral("\"%1\" has data version %2, newer than %3, the version this program "
                                       "knows; fields of the newer version are not read and would be lost on saving")
                            .arg(sourceName, textformat::FloatToInvariant(Version),
                                 textformat::FloatToInvariant(CurrentDataVersion()));
}

QString TZanDatRecord::OriginalContent() const {
    // The decoded text is cached in the mutable member. SetOriginalContent clears the bytes, so
    // text set there is never overwritten by a decode.
    if (FOriginalText.isEmpty() && !FOriginalBytes.isEmpty())
        FOriginalText = QString::fromUtf8(FOriginalBytes);
    return FOriginalText;
}

void TZanDatRecord::SetOriginalContent(const QString &text) {
    FOriginalText = text;
    FOriginalBytes.clear();
}

void TZanDatRecord::ReadFields(const xml::Node &input) {
    const TFieldDefinitions &defs = Definitions();
    // Files list the fields in the order of the definitions: the field after
    // the last one read is tried before the name is looked up.
    int expected = 0;
    for (xml::Node child : xml::Children(input)) {
        if (NameIs(child, "FIELD")) {
            const char *name = child.attributeUtf8("fieldname");
            const int index = name && expected < defs.FieldCount() &&
                                      std::strcmp(defs.Fields()[static_cast<size_t>(expected)]->FieldNameUtf8.constData(),
                                                  name) == 0
                                  ? expected
                                  : defs.IndexOfUtf8(name);
            // An unknown name leaves expected unchanged, so the next field is still tried at the
            // old position first.
            if (index >= 0)
                expected = index + 1;
            TZanDatField *f = index < 0 ? nullptr : DatFields(index);
            // Unknown fields and calculated fields are skipped, so a file cannot set the value of
            // a calculated field.
            if (!f || f->IsCalculated())
                continue;
            try {
                f->LoadFromXML(child);
            } catch (const EFieldError &e) {
                // The file line is added to the message when the parser knows it (line > 0).
                const int line = child.line();
                throw EFileError(line > 0 ? QStringLiteral("Field \"%1\", line %2: %3")
                                                .arg(f->FieldName())
                                                .arg(line)
                                                .arg(e.Message())
                                          : QStringLiteral("Field \"%1\": %2").arg(f->FieldName(), e.Message()));
            }
        } else if (NameIs(child, "SAILS")) {
            // Children other than FIELD, SAILS and INVENTORY are ignored here. JCLASS and the
            // performance features are read by their own loaders in LoadFromXML.
            FSails->LoadFromXML(child);
        } else if (NameIs(child, "INVENTORY")) {
            FInventory->LoadFromXML(child);
        }
    }
}

void TZanDatRecord::LoadFromXML(const xml::Node &input) {
    // The version is read first because migration rewrites the INPUT node in place, and ReadFields
    // must then see the migrated elements.
    Version = ReadVersion(input);
    // files of older data versions are brought up to date before they are read
    if (migration::NeedsMigration(Version, CurrentDataVersion()))
        migration::MigrateInput(input);
    ReadFields(input);
    JClass.LoadFromXML(input);
    PerformanceFeatures.LoadFromXML(input);
    // The legacy conversion runs after every table and selection has been read, since it may
    // depend on any of them.
    ConvertLegacyValues(false);

    // Files of data version below 2024 with a null SPR get 0.
    if (TZanDatField *spr = FindDatField(QStringLiteral("SPR")); spr && spr->IsNull() && Version < 2024)
        spr->SetAsInteger(0);
    // Dates before 1900 are placeholders of old programs.
    const double day1900 = textformat::DateToDayNumber(QDate(1900, 1, 1));
    // Date and date-time fields holding a value before 1900-01-01 are cleared to null.
    for (int i = 0; i < FieldCount(); ++i) {
        TZanDatField *f = DatFields(i);
        const TZanFieldType t = f->FieldType();
        if ((t == TZanFieldType::ftDate || t == TZanFieldType::ftDateTime) && !f->IsNull() &&
            f->AsDateTime() < day1900)
            f->Clear();
    }
    // what the conversions changed in the tables is part of the loaded state
    for (int i = 0; i < FSails->Count(); ++i)
        FSails->Sails(i).DataSet.MergeChangeLog();
    for (int i = 0; i < FInventory->Count(); ++i)
        FInventory->Invs(i).DataSet.MergeChangeLog();
    // One-design tables stay read-only, also when the file has no table elements.
    FSails->SetReadOnly(IsOneDesign());
    FInventory->SetReadOnly(IsOneDesign());
    // Runs last, so derived fields are computed from the fully loaded and converted values.
    RecalculateDerived();
}

// ------------------------------------------------------------------ saving

void TZanDatRecord::WriteCopyToXML(xml::Node root) {
    // Version is restored on both the normal and the exception path, because SaveToXML always
    // stamps the current version.
    const double version = Version;
    try {
        SaveToXML(root);
    } catch (...) {
        Version = version;
        throw;
    }
    Version = version;
}

void TZanDatRecord::SaveToXML(xml::Node root) {
    // Derived fields are recomputed first so that the saved values match the inputs.
    RecalculateDerived();
    if (root.isNull())
        root = xmlDat.root();
    xml::Node input = root.firstChildElement("INPUT");
    if (input.isNull())
        input = root.appendChild("INPUT");
    // Version is stamped before writing, so the record itself now reports the current data
    // version.
    Version = CurrentDataVersion();
    input.setAttribute("version", textformat::FloatToInvariant(Version));
    // INPUT's elements are written anew (its other children stay, ahead of
    // them). Saving into the document the record was loaded from or last
    // saved to finds most of them already there: those are kept and only
    // their changed values replaced.
    xml::ChildWriter children(input, xml::ChildWriter::Others::KeepOthers);
    for (int i = 0; i < FieldCount(); ++i) {
        // One FIELD element per field, in definition order. This is the order ReadFields expects
        // when it tries each next field before a lookup.
        xml::ElementWriter field(children, "FIELD");
        DatFields(i)->WriteXML(field);
        field.finish();
    }
    {
        xml::ElementWriter sails(children, "SAILS");
        sails.finish(true);
        FSails->SaveToXML(sails.node());
    }
    {
        xml::ElementWriter inventory(children, "INVENTORY");
        inventory.finish(true);
        FInventory->SaveToXML(inventory.node());
    }
    {
        xml::ElementWriter jclass(children, "JCLASS");
        JClass.WriteXML(jclass);
    }
    {
        xml::ElementWriter features(children, "performancefeatures");
        PerformanceFeatures.WriteXML(features);
    }
    // Completes the rewrite of INPUT's elements through the ChildWriter.
    children.finish();
}

QString TZanDatRecord::BackupFileName(const QString &fileName, int number) {
    const QFileInfo info(fileName);
    // "data/boat.dxt" with number 7 gives "data/boat.dbk007". A name without an extension keeps
    // the whole name: "boat" gives "boat.dbk007".
    const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
    return base + QString::asprintf(".dbk%3.3d", number);
}

QStringList TZanDatRecord::BackupFileNames(const QString &fileName) {
    QStringList names;
    names.reserve(kMaxBackups);
    for (int i = 1; i <= kMaxBackups; ++i)
        names.append(BackupFileName(fileName, i));
    return names;
}

QString TZanDatRecord::BackupFileName(const QString &fileName) {
    for (int i = 1; i <= kMaxBackups; ++i) {
        const QString name = BackupFileName(fileName, i);
        // QFileInfo::exists follows links, so a dangling symlink reads as absent. The isSymLink
        // check counts it as taken anyway.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
    // Empty only when all 999 names are taken.
    return QString();
}

void TZanDatRecord::SaveDat(const QString &fileName, bool preserveFileDate, bool doBackup) {
    // The document is brought up to date before its bytes are taken.
    SaveToXML();
    safewrite::TWriteOptions options;
    options.keepModificationTime = preserveFileDate;
    // The backup goes beside the file that is replaced: for a linked data file
    // that is the file the link points to, where a hard link can be made.
    if (doBackup)
        options.backupNames = [](const QString &file) { return BackupFileNames(file); };
    const safewrite::TWriteResult written = safewrite::WriteFile(fileName, xmlDat.toBytes(), options);
    // These assignments run only once WriteFile has returned. dxtDate is read from written.file,
    // the file that was actually replaced.
    FDatFileName = fileName;
    dxtDate = DayNumberOf(QFileInfo(written.file).lastModified());
}

void TZanDatRecord::ClearOutput() {
    // The reference number is cleared together with the OUTPUT element.
    Field_RefNo->Clear();
    if (xml::Node out = OutputNode())
        out.remove();
}

xml::Node TZanDatRecord::OutputNode() const { return xmlDat.root().firstChildElement("OUTPUT"); }

// ------------------------------------------------------------------ print document

void TZanDatRecord::SaveToPrintXML(xml::Node node, TPrintXMLOptions options) {
    // The previous PublishPrivateData is restored, and EndPrint called, by Restore's destructor on
    // every exit, including exceptions thrown while writing.
    const bool previousPublish = PublishPrivateData;
    PublishPrivateData = options.contains(TPrintXMLOption::prxIncludePrivateData);
    BeginPrint();
    struct Restore {
        TZanDatRecord *r;
        bool publish;
        ~Restore() {
            r->EndPrint();
            r->PublishPrivateData = publish;
        }
    } restore{this, previousPublish};

    const bool excludeNull = options.contains(TPrintXMLOption::prxExcludeNullFields);
    node.setAttribute("onedesign", IsOneDesign() ? QStringLiteral("1") : QStringLiteral("0"));
    node.setAttribute("version", textformat::FloatToInvariant(Version));

    // Runs before the field loop, so whatever it changes in the record is what gets printed.
    PerformanceFeatures.PerformanceFeaturesToLegacy(*this, 0);
    PerformanceFeatures.SaveToPrintXML(node, options.contains(TPrintXMLOption::prxIncludePerformanceFeatureOptions),
                                       excludeNull);

    for (int i = 0; i < FieldCount(); ++i) {
        TZanDatField *f = DatFields(i);
        if (excludeNull && f->IsNull())
            continue;
        xml::Node e = node.appendChild("FIELD");
        e.setAttribute("fieldname", f->FieldName());
        const TFieldAlignment align = f->PrintAlignment();
        // Alignment codes: right justify is 1, centre is 2, anything else is 0.
        e.setAttribute("align", align == TFieldAlignment::taRightJustify ? QStringLiteral("1")
                                : align == TFieldAlignment::taCenter   ? QStringLiteral("2")
                                                                       : QStringLiteral("0"));
        e.setAttribute("fieldtype", fielddefs::DataSetTypeName(f->FieldType()));
        const QString format = f->DisplayFormat();
        if (!format.isEmpty())
            e.setAttribute("displayformat", format);
        // A private field without publishing still gets its name, type, format and label, but no
        // value attribute and no text.
        if (!f->IsPrivateData() || PublishPrivateData) {
            const QString value = f->ToString();
            if (!value.isEmpty())
                e.setAttribute("value", value);
            e.setText(f->PrintText());
        }
        e.setAttribute("displaylabel", f->DisplayLabel());
        e.setAttribute("entity", f->Def().EntityText.isEmpty() ? QString() : units::EntityName(f->Def().Entity));
        e.setAttribute("localize", f->Def().Localize ? QStringLiteral("true") : QString());
    }
    // Tables are written after the fields, inventory before sails.
    FInventory->SaveToXML(node.appendChild("INVENTORY"));
    FSails->SaveToXML(node.appendChild("SAILS"));
}

// ------------------------------------------------------------------ derived values

void TZanDatRecord::RecalculateSPN() {
    // SPN codes, traced below: a symmetric spinnaker alone gives 0, symmetric plus a matching
    // asymmetric gives 2, asymmetric only gives 1 or 2, and no spinnaker gives 3. On SY records a
    // positive SY_SA_Sym or SY_SA_Asym area counts like an active sail.
    const bool sy = Family() == TCertFamily::famSY;
    const auto positive = [this](const char *name) {
        const TZanDatField *f = FindDatField(name);
        return f && f->AsFloat() > 0;
    };
    const bool symSY = sy && positive("SY_SA_Sym");
    const bool asymSY = sy && positive("SY_SA_Asym");
    const TSailRecord *sym = FSails->Sail(TSailKind::skSym);
    const TSailRecord *asym = FSails->Sail(TSailKind::skAsym);
    int spn = 3;
    if (symSY || (sym && sym->HasActiveSail())) {
        const bool spinnakerAsym =
            asymSY || (asym && asym->HasAsymKind({TAsymKind::askAsym, TAsymKind::askAsy85}));
        spn = spinnakerAsym ? 2 : 0;
    } else if (asymSY || (asym && asym->HasActiveSail())) {
        // Asymmetric only: SPL > 0 gives 2. SPL set to exactly 0 gives 2 when TPS is 0, else 1. A
        // null or negative SPL gives 1.
        const double spl = Field_SPL->AsFloat();
        if (spl > 0)
            spn = 2;
        else if (spl == 0 && !Field_SPL->IsNull())
            spn = Field_TPS->AsFloat() == 0 ? 2 : 1;
        else
            spn = 1;
    }
    Field_SPN->SetAsInteger(spn);
}

void TZanDatRecord::MI_CG(TInventoryKind kind, TCenterOfGravity &cg) const { FInventory->AddToCG(kind, cg); }

void TZanDatRecord::MakeDeductibleFields(TInventoryKinds kinds) {
    // An empty set means solid items and tanks.
    if (kinds.empty())
        kinds = {TInventoryKind::mi_Solid, TInventoryKind::mi_Tank};
    TCenterOfGravity cg;
    for (const TInventoryKind kind : kinds)
        MI_CG(kind, cg);
    TZanDatField *w = FindDatField(QStringLiteral("InvDeducWeight"));
    TZanDatField *l = FindDatField(QStringLiteral("InvDeducLCG"));
    TZanDatField *v = FindDatField(QStringLiteral("InvDeducVCG"));
    // The sums are computed first, but nothing is written unless all three fields exist.
    if (!w || !l || !v)
        return;
    w->SetAsFloat(cg.sumW);
    // With zero total weight, the LCG and VCG are kept only when nonzero and otherwise cleared to
    // null.
    if (cg.sumW != 0) {
        l->SetAsFloat(cg.LCG());
        v->SetAsFloat(cg.VCG());
    } else {
        const double lcg = cg.LCG(), vcg = cg.VCG();
        if (lcg != 0)
            l->SetAsFloat(lcg);
        else
            l->Clear();
        if (vcg != 0)
            v->SetAsFloat(vcg);
        else
            v->Clear();
    }
}

bool TZanDatRecord::HasBallast() const {
    const TZanDatField *cant = FindDatField(QStringLiteral("CANT"));
    const TZanDatField *list = FindDatField(QStringLiteral("LIST"));
    // A positive CANT or LIST is enough; otherwise the movable ballast weight of the inventory
    // decides.
    if ((cant && cant->AsFloat() > 0) || (list && list->AsFloat() > 0))
        return true;
    return FInventory->MovableBallastWeight() > 0;
}

void TZanDatRecord::DisableInventoryControls() {
    // Turns off the controls of both tables together; EnableInventoryControls turns them back on
    // in the same order.
    FSails->DisableControls();
    FInventory->DisableControls();
}

void TZanDatRecord::EnableInventoryControls() {
    FSails->EnableControls();
    FInventory->EnableControls();
}
