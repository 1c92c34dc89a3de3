#pragma once
// Performance features: the adjustable-rig and non-manual-power (NMP) equipment
// of a yacht. Each feature has a fixed list of options with weights; a record
// holds one selected option index per feature (-1 when none is chosen).
//
// Forms of the selection:
//   data file   <performancefeatures cake="59" slice="13">
//                 <feature name="pfBackstay" option="3" weight="8"/> ...
//               (older files stored a feature as a plain FIELD: fieldname, value)
//   print       one FIELD per feature, the option name as text
//   dataset     one small-integer column per feature, named by the feature name
//   legacy      the rig fields NOBS, FSTA, IB, IC, INF, MastFoot, PowerWinch

#include "core/field_value.h"
#include "xml/xml_document.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TCustomZanRecord;

enum class TPerformanceFeature : std::uint8_t {
    pfBackstay,
    pfForestay,
    pfRunning_backstays,
    pfCheckstays,
    pfInner_forestay,
    pfBase_of_mast,
    pfNMP_boomvang,
    pfNMP_halyards,
    pfNMP_outhaul,
    pfNMP_mainsail_cunningham,
    pfNMP_headsail_cunningham,
    pfNMP_main_traveller,
    pfNMP_sheets,
    pfSpinnaker_retriever,
    pfNMP_tack_line,
    pfNMP_jib_track,
};

constexpr int kPerformanceFeatureCount = 16;

// What the non-manual power of an option acts on.
enum class TNMPTarget : std::uint8_t { nmptNo, nmptRig, nmptSails };

struct TPerformanceFeatureOption {
    QString Name;
    TNMPTarget NMP = TNMPTarget::nmptNo;
    double Weight = 0;
};

struct TPerformanceFeatureRec {
    std::int8_t Selected = -1;     // option index, -1 = none
    TPerformanceFeature Feature = TPerformanceFeature::pfBackstay;
};

namespace perffeatures {

// Every feature in enumeration order.
const std::array<TPerformanceFeature, kPerformanceFeatureCount> &AllFeatures();
// The enumeration name, e.g. "pfNMP_boomvang"; names the dataset column, the
// `feature` element and the print field.
QString FeatureName(TPerformanceFeature f);
// The name for people: "pfNMP_main_traveller" -> "Main traveller".
QString FeatureCaption(TPerformanceFeature f);
// The feature with that name (exact spelling); false when there is none.
bool FeatureFromName(const QString &name, TPerformanceFeature &f);
const std::vector<TPerformanceFeatureOption> &Options(TPerformanceFeature f);
// Sum over all features of their largest option weight (59).
double Cake();

// Text of a feature's dataset column: for display the name of the option whose
// index the column holds ("No" when the index is no option of the feature);
// otherwise, or for a null column, the plain integer text (empty for null).
QString ColumnText(TPerformanceFeature f, const TFieldValue &value, bool displayText);

} // namespace perffeatures

// The selection of one record.
class TPerformanceFeatures {
public:
    TPerformanceFeatures();     // every feature unselected

    std::int8_t Selected(TPerformanceFeature f) const { return Rec(f).Selected; }
    // An index outside the feature's options stores -1.
    void SetSelected(TPerformanceFeature f, int index);
    void Clear();
    const std::array<TPerformanceFeatureRec, kPerformanceFeatureCount> &Recs() const { return FRecs; }
    bool operator==(const TPerformanceFeatures &) const;

    // Sum of the weights of the selected options whose index is above 0.
    double Slice() const;

    // Data file: the `performancefeatures` child of INPUT, created when missing and emptied.
    // Written into the performancefeatures element `pf`, replacing what it held.
    void WriteXML(xml::ElementWriter &pf) const;
    // The same into the performancefeatures child of `input` (made when there is none).
    void SaveToXML(xml::Node input) const;
    // Per feature, from anywhere in the node's document: the `feature` element of
    // `performancefeatures` by name, else a FIELD with that fieldname (its
    // `value`); an option text that is no integer gives -1. A feature found in
    // neither form keeps its selection.
    void LoadFromXML(const xml::Node &anyNode);

    // Print document: one FIELD per feature appended to `parent`, with the option
    // list when `includeOptions`; unselected features are left out when `excludeNull`.
    void SaveToPrintXML(xml::Node parent, bool includeOptions, bool excludeNull) const;

    // Sets the record's legacy rig fields from the selection. Fields the record
    // does not define are skipped. The rating year is not consulted yet (the
    // program always passes 0).
    void PerformanceFeaturesToLegacy(TCustomZanRecord &record, int ratingYear) const;

    // Dataset columns. The column value for a feature: null when none is selected;
    // for a boolean column whether the index is above 0; else the index.
    TFieldValue ColumnValue(TPerformanceFeature f, bool booleanColumn) const;
    // Stores a column value: null gives -1; otherwise its integer (booleans 0/1,
    // reals rounded, texts parsed; anything else -1), checked like SetSelected.
    void SetFromColumnValue(TPerformanceFeature f, const TFieldValue &value);
    // The index a column value stands for, before the range check.
    static int SelectionForColumn(const TFieldValue &value);

private:
    TPerformanceFeatureRec &Rec(TPerformanceFeature f) { return FRecs[static_cast<size_t>(f)]; }
    const TPerformanceFeatureRec &Rec(TPerformanceFeature f) const { return FRecs[static_cast<size_t>(f)]; }
    std::array<TPerformanceFeatureRec, kPerformanceFeatureCount> FRecs;
};
