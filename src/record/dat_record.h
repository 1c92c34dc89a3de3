#pragma once
// The measurement data of one yacht: the scalar fields, the sail inventory, the
// measurement inventory, the option groups, the J-class matrices and the
// performance-feature selection; read from and written to the `.dxt` data file
// and written as the print document of the reports.

#include "core/enum_set.h"
#include "fields/custom_zan_record.h"
#include "fields/zan_dat_field.h"
#include "record/cert_types.h"
#include "record/derived.h"
#include "record/inventory.h"
#include "record/jclass_matrices.h"
#include "record/option_groups.h"
#include "record/performance_features.h"
#include "record/sail_dimensions.h"
#include "record/sail_inventory.h"
#include "record/validation.h"
#include "xml/xml_document.h"

#include <QByteArray>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TOffsetFile;

enum class TPrintXMLOption : std::uint8_t {
    prxIncludePrivateData,
    prxIncludePerformanceFeatureOptions,
    prxExcludeNullFields,
};
using enum TPrintXMLOption;
using TPrintXMLOptions = TEnumSet<TPrintXMLOption>;
template <>
inline constexpr bool kEnumSetFlags<TPrintXMLOption> = true;

class TZanDatRecord : public TCustomZanRecord {
public:
    explicit TZanDatRecord(std::shared_ptr<const TFieldDefinitions> definitions = TFieldDefinitions::Current());
    ~TZanDatRecord() override;

    // Per legacy line (index = row - 1) the largest end column of its fields.
    std::vector<std::uint16_t> DatRowSize;
    QString DatCountryId;
    double dxtDate = 0;     // day number: file modification time, or the import time
    QUuid ControlID;
    double Version = 0;     // data version of the loaded file; the current one after a save
    // What the last load found worth telling but did not refuse (a file of a
    // newer data version), one message per entry naming the file; emptied by every load.
    QStringList LoadWarnings;
    // The loaded file has a data version above the one this program writes:
    // saving it would drop what the newer version holds.
    bool IsNewerVersion() const { return Version > CurrentDataVersion(); }
    // The complete text of the file as loaded (decoded when asked for).
    QString OriginalContent() const;
    void SetOriginalContent(const QString &text);
    xml::Document xmlDat;
    std::shared_ptr<TOffsetFile> OffsetFile;   // never filled by this program
    TJClassCustomData JClass;
    TPerformanceFeatures PerformanceFeatures;
    std::function<void(TZanDatRecord &, double before, double after)> OnSPLChanged2021;

    TSailInventory &Sails() { return *FSails; }
    const TSailInventory &Sails() const { return *FSails; }
    TInventory &Inventory() { return *FInventory; }
    const TInventory &Inventory() const { return *FInventory; }
    TModerns &Moderns() { return FModerns; }
    const TModerns &Moderns() const { return FModerns; }

    // Cached field references.
    TZanDatField *Field_SailNo, *Field_CREW, *Field_P, *Field_E, *Field_BAS, *Field_J, *Field_ISP, *Field_TPS,
        *Field_IG, *Field_SPL, *Field_ArtSprit, *Field_SFJ, *Field_SPN, *Field_AsymCLOnly, *Field_PY, *Field_EY,
        *Field_BASY, *Field_IY, *Field_FileOff, *Field_Override, *Field_Propeller, *Field_RefNo, *Field_ECM,
        *Field_Data_Source, *Field_FSD, *Field_FGO, *Field_LBG, *Field_FFM, *Field_FAM;
    TZanDatField *Field_YachtName, *Field_LOA, *Field_IncTestType, *Field_VCGDe, *Field_PI, *Field_Class,
        *Field_Designer;
    // Rig values that older definitions may lack (nullptr then).
    TZanDatField *Field_JZ, *Field_GO, *Field_MW;

    // Names ----------------------------------------------------------------------
    // The `.dxt` path; BIN when the record has none.
    QString DatFileName() const { return FDatFileName.isEmpty() ? FBIN : FDatFileName; }
    const QString &RawDatFileName() const { return FDatFileName; }
    void SetDatFileName(const QString &fileName) { FDatFileName = fileName; }
    QString BIN() const { return FBIN.isEmpty() ? DatName() : FBIN; }
    void SetBIN(const QString &bin) { FBIN = bin; }
    // The file name without folder and extension; BIN for a record without file.
    QString DatName() const;
    // The absolute, clean path of the data file (finds open windows of the record).
    QString Identity() const;

    // Derived properties -------------------------------------------------------------
    TCertType CertType() const;
    TCertFamily Family() const { return certtypes::Family(CertType()); }
    bool HasMizzen() const;
    bool isFullyMeasured() const;
    bool IsInclined() const;
    bool HasLegacyMainsail() const;

    // Life cycle -----------------------------------------------------------------------
    void InitXmlDat();
    // Every field to its initial value, every table emptied.
    void Empty();

    // Data file ------------------------------------------------------------------------
    // Loads a `.dxt` file; errors name the file ("Error loading data file ...").
    // Only a regular file of at most 64 MB is read.
    void LoadDat(const QString &fileName);
    // Loads the text of a data file; `sourceName` names it in messages.
    void LoadDatFromBytes(const QByteArray &content, const QString &sourceName);
    void LoadFromXML(const xml::Node &input);
    // Writes into `root` (the record's own document when null).
    void SaveToXML(xml::Node root = xml::Node());
    // Writes into `root` for a look at the record (a report, a diagram): the
    // record keeps the data version it was loaded with, which SaveToXML
    // stamps with the current one.
    void WriteCopyToXML(xml::Node root);
    // Saves through the safe writer (core/safe_write.h): the file is replaced
    // atomically, a linked file is replaced behind its link, and with `doBackup`
    // the replaced file is kept under the first free backup name beside it. An
    // existing backup is never overwritten: with all names taken the save is
    // refused and nothing is written.
    void SaveDat(const QString &fileName, bool preserveFileDate = false, bool doBackup = true);
    // Backups of "boat.dxt" are "boat.dbk001" to "boat.dbk999".
    static constexpr int kMaxBackups = 999;
    // The backup name number `number` of `fileName` (extension replaced by ".dbk%3.3d").
    static QString BackupFileName(const QString &fileName, int number);
    // All backup names of `fileName`, in the order they are taken.
    static QStringList BackupFileNames(const QString &fileName);
    // The first free backup name of `fileName`; empty when all are taken.
    static QString BackupFileName(const QString &fileName);

    void ClearOutput();
    xml::Node OutputNode() const;

    // The print document of the reports, written into `node`.
    void SaveToPrintXML(xml::Node node, TPrintXMLOptions options);

    // Legacy fixed-column data file (.dat): the record has no file name afterwards.
    void LoadDat_Legacy(const QString &fileName);
    void LoadDat_Legacy(const QByteArray &content, const QString &sourceName);
    // The conversion of values of older rules; load mode after every data-file
    // load, import mode after every legacy import. Skipped for one-design records.
    void ConvertLegacyValues(bool importMode);

    // Derived fields, recomputed after loads and before saves.
    void RecalculateDerived();
    // The spinnaker configuration SPN from the sail tables (part of RecalculateDerived).
    void RecalculateSPN();

    // Largest sails: active rows walked in table order, the first of equal areas
    // wins; 0 and an empty record when none qualifies. The main fails with
    // "Legacy mainsail detected!!" while the record still holds mainsail girths.
    double Biggest_Main(TMainsailRec *out = nullptr) const;
    double Biggest_Mizzen(TMainsailRec *out = nullptr) const;
    double Biggest_Headsail(TJibRec *out, THeadsailFlying flying) const;
    double Biggest_Headsail(THeadsailFlying flying) const { return Biggest_Headsail(nullptr, flying); }
    double Biggest_Jib(TJibRec *out = nullptr) const { return Biggest_Headsail(out, kJibSet); }
    double Biggest_Code0(TJibRec *out = nullptr) const { return Biggest_Headsail(out, kCode0Set); }
    double Biggest_Sym(TSymRec *out = nullptr) const;
    double Biggest_Asym(TAsymRec *out, TAsymKinds kinds) const;
    double Biggest_Asym(TAsymKinds kinds) const { return Biggest_Asym(nullptr, kinds); }
    // Only rows of strictly greater area count: a mast without sail area gives 0.
    double Biggest_Quad(TQuadRec *out, int mastId) const;
    double Biggest_Quad(int mastId) const { return Biggest_Quad(nullptr, mastId); }
    double Biggest_Mizss(TMizssRec *out = nullptr) const;
    // Mizzen staysails whose Use holds "d" (downwind) or "r" (reaching).
    double Biggest_Mizss(TSYTWCourse course) const;

    // Active rows of the tables of the kinds.
    int Sail_Count(TSailKinds kinds) const;
    // Active headsails of the flying set whose area is above `largerThan`.
    int Headsail_Count(THeadsailFlying flying, double largerThan) const;
    double MaxISP() const;
    double DefaultSY_SailArea(TSYSailKind kind) const;
    double DefaultSY_SailArea(const QString &fieldName) const;
    void MakeSYSailsTotals();
    // Writes the `gsd` element (the dimensions of the largest sails) into `element`.
    void Greater_Sails_Dimensions(xml::Node element) const;
    // Not computed by this program.
    double ForestayLength(const TRig &) const { return 0; }
    // RMCcalc from the record's inclining readings.
    double RightingMoment(bool meanOnly) const;
    // PIPACalc of the record; 0 when it cannot be computed.
    double ProjectedPropellerArea() const;
    TPropellerMeasurement DetectClubProp() const;
    // A reader of the record's fields by name (missing or null read 0).
    derived::TValueReader FieldReader() const;

    // Rules ----------------------------------------------------------------------------
    // Every record rule, then the sail and inventory rules; true when nothing of
    // warning or above was added. `loa` (metres) stands in for a zero LOA field.
    bool Validate(TZANValidation &list, double loa = 0) const;
    bool ValidatePropeller(TZANValidation &list) const;
    void ValidateIncTestType(TZANValidation &list) const;
    void ValidatePDS(TZANValidation &list, double loa) const;
    // The reduced ("club") measurement values present; true when there is one.
    bool ClubData(QStringList &lines) const;

    // Converts every length, area, weight, volume and righting-moment value of
    // the record and of its sail and inventory tables to the other unit system.
    void ConvertUnits();
    // InvDeducWeight/LCG/VCG from the inventory tables of `kinds` (empty: solid items and tanks).
    void MakeDeductibleFields(TInventoryKinds kinds = {});
    // Centre-of-gravity sums of one inventory kind.
    void MI_CG(TInventoryKind kind, TCenterOfGravity &cg) const;
    bool HasBallast() const;

    // The one-row dataset the editor edits: one column per field (none
    // required), one per performance feature, Description, BIN and dxtID.
    void MakeClientDataSet(TDataSet &dataSet) const;
    // Sizes and formats for a dataset whose columns were made elsewhere.
    void PrepareDataSet(TDataSet &dataSet) const;
    // Record to the current row (pictures as bytes).
    void SaveToDataSet(TDataSet &dataSet);
    // Current row to record; a field without column becomes null.
    void LoadFromDataSet(const TDataSet &dataSet);

    void DisableInventoryControls();
    void EnableInventoryControls();

    // The data version this program writes (the definitions' version).
    double CurrentDataVersion() const { return Definitions().Version; }

private:
    void BuildFromDefinitions();
    void AttachPrintRules();
    void ReadFields(const xml::Node &input);
    // What the derived fields are computed from, as one count that grows with
    // every change of it; none while a table holds an edit not yet posted.
    std::optional<std::uint64_t> DerivedInputStamp() const;
    void RecalculateDerivedPass();

    QString FDatFileName;
    QString FBIN;
    mutable QString FOriginalText;   // decoded text, or empty while only the bytes are kept
    QByteArray FOriginalBytes;       // UTF-8 bytes of a loaded data file
    std::unique_ptr<TSailInventory> FSails;
    std::unique_ptr<TInventory> FInventory;
    TModerns FModerns;
    // The stamp of the inputs after the last pass of RecalculateDerived: a
    // pass over the same inputs would compute the same values.
    std::optional<std::uint64_t> FDerivedStamp;
    bool FDerivedPrivate = true;
};
