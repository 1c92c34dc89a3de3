#pragma once
// The data of the boat diagram: a side view of the yacht drawn from a flat
// diagram document (root `boat`) that a stylesheet makes out of the record
// (diagram/diagram_document.h). `load` reads that document into the public
// fields below, element by element, through a name-driven setter; the drawing
// (diagram/boat_renderer.h) reads only these fields, the record's sail tables
// through `dat()`, and the sails taken from the record (`mizm`, `quad0`, `quad1`).
//
// Lengths are in the record's units (metres or feet), areas in its square units.
//
// Reading rules of `load`:
//   - a floating field parses the element text with "." as decimal separator;
//     a missing or empty element or "NaN" gives 0;
//   - an integer field takes the integer value of the text (missing or empty
//     gives 0; "true"/"false" give 1/0);
//   - a string field takes the trimmed text, line feeds turned into carriage returns;
//   - `y` fills `loay`; `mdl1Print`/`mdl1yPrint` are `mdl1`/`mdl1y` when the
//     element is missing; the `measured`, `units` and `color` attributes fill
//     the `*_measured`, `*_unit` fields and `area_code0_color`;
//   - `have_girths_jib` is true when the element's integer value is 1, and when
//     the element is missing;
//   - `foretriangles` holds one entry per child named `ft` (any case).
// Failures raise EDiagramError with one of:
//   "unknown field \"%s\""          a name with no field,
//   "unhandled data type \"%s\""    a field the setter cannot fill from text,
//   "%s: %s [%s]"                   element name, message, class of the conversion error.

#include "core/errors.h"
#include "record/cert_types.h"
#include "record/sail_dimensions.h"
#include "xml/xml_document.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TZanDatRecord;
class TOffsetFile;

// The loader's failures ("unknown field", "unhandled data type", conversion errors).
class EDiagramError : public ERavError {
public:
    using ERavError::ERavError;
};

// A headsail furler on a foretriangle: 0 none, 1 a furler, 2 a furler with a
// tack adjustment (as the headsail table's Furler).
enum class TFTfurlervalue : std::uint8_t { ftfNo = 0, ftfYes = 1, ftfYesTA = 2 };

// One foretriangle of a multihull (tack point `j` forward of the mast at height
// `jz`, hoist `i` above the sheer at the mast) or one inner foretriangle of a
// superyacht.
struct TMuForetriangle {
    QString ftid;
    double i = 0, j = 0, jz = 0;
    TFTfurlervalue furler = TFTfurlervalue::ftfNo;
    bool Hide = false;
    bool operator==(const TMuForetriangle &) const = default;
};

class TBoatDiagram {
public:
    // A diagram without record: family unknown (a monohull), measurements shown,
    // `mizm`, `quad0`, `quad1` empty. Tests and the document tools use it.
    TBoatDiagram();
    // A diagram of the record (referenced, not owned; it must outlive the
    // diagram): its certificate type, and `quad0`/`quad1`, the largest
    // quadrilateral sails on mast 0 and mast 1.
    explicit TBoatDiagram(const TZanDatRecord &adat);
    virtual ~TBoatDiagram();
    TBoatDiagram(const TBoatDiagram &) = delete;
    TBoatDiagram &operator=(const TBoatDiagram &) = delete;

    // Fills the fields from a diagram document (its document element, `boat`).
    // With a record, `mizm` is taken from it right after `tly`.
    void load(const xml::Document &xml);
    void load(const xml::Node &boat);

    // The name-driven setter: the field named `name` from the element text
    // (the reading rules above). Raises the loader's messages.
    void SetField(const QString &name, const QString &text);
    // Every name the setter knows, in the order `load` reads them (the
    // foretriangle list and the attribute fields included).
    static QStringList FieldNames();
    // Every field `load` fills, by field name, with its value (`foretriangles`
    // as a list of {"ftid", "i", "j", "jz", "furler", "hide"}, `mizm` as its
    // girths and rig).
    QJsonObject FieldsJson() const;

    // The record (nullptr for a diagram without one).
    const TZanDatRecord *dat() const { return fdat; }
    // The certificate type: the record's, or what SetCertType gave.
    TCertType CertType() const { return FCertType; }
    void SetCertType(TCertType type) { FCertType = type; }
    // Certificate family famMu.
    bool multihull() const;
    // Certificate family famSY.
    bool superyacht() const;
    // Every certificate type but crtLight.
    bool ShowMeasurements() const;

    // Fields the document fills -------------------------------------------------------
    int width = 0, height = 0;             // bitmap size in pixels
    QString yachtName, sailNumber;         // title texts
    double loa = 0;                        // length overall
    double sffp = 0, safp = 0;             // stations of the forward and aft freeboard points
    double oh_fwd = 0, oh_aft = 0;         // forward overhang; station of the aft end of the waterline
    double loay = 0;                       // element `y`: transom bottom above the waterline
    double hbi = 0;                        // sheer height at the mast
    int ib = 0, ic = 0;                    // running backstays, checkstays
    double iib = 0;                        // running backstays' mast attachment above hbi
    double jl = 0, jl0 = 0;                // luff of the largest headsail, of the largest code zero
    double ff = 0, fa = 0;                 // forward and aft freeboards
    int trnsm = 0;                         // transom kind
    double sfj = 0, j = 0, jz = 0;         // stem to forestay, foretriangle base, forestay deck point height
    double mdl1 = 0, mdl1Print = 0, mdt1 = 0, mdl2 = 0, mdt2 = 0, tl = 0;   // mast section, taper length
    double bas = 0, p = 0, e = 0, bdm = 0, ig = 0;
    int spr = 0;        // spreaders
    int fsta = 0;       // 0 backstay adjustable, 1 forestay adjustable, 2 both fixed, 3 both adjustable
    int furl = 0;       // headsail furler
    int cmast = 0;      // mast material (1 carbon)
    int mfrl = 0;       // mainsail furler (0 none, 1 in mast, 2 in boom)
    int artsprit = 0;   // articulated sprit
    int inf = 0;        // inner forestay (0 adjustable, 1 fixed, 2 none)
    int jmp = 0;        // jumpers
    int nobs = 0;       // no backstay
    int headfoil = 0;
    int spn = 0;        // 0 symmetric, 1 asymmetric tacked on the centre line, 2 asymmetric on the pole, 3 none
    double j1 = 0, ig1 = 0;                // inner foretriangle
    double mgl = 0, mgm = 0, mgu = 0, mgt = 0, hb = 0;   // mainsail girths used for drawing
    double mgl_measured = 0, mgm_measured = 0, mgu_measured = 0, mgt_measured = 0, hb_measured = 0;
    double mgl_height = 0, mgm_height = 0, mgu_height = 0, mgt_height = 0;   // fractions of P
    double lpg = 0, lpg0 = 0, j0 = 0, jz0 = 0, ig0 = 0, jgm = 0;
    double eb = 0;                         // main mast's aft face to the mizzen's front face at deck
    double basy = 0, py = 0, ey = 0, iy = 0, bdmy = 0;
    double mdl1y = 0, mdl1yPrint = 0, mdt1y = 0, mdl2y = 0, mdt2y = 0, tly = 0;
    double mgly_height = 0, mgmy_height = 0, mguy_height = 0, mgty_height = 0;
    double sps = 0, spl = 0, isp = 0, tps = 0;   // pole stop height, pole length, spinnaker hoist, tack point
    double sf = 0, smw = 0, sl = 0;        // largest symmetric spinnaker
    double asf = 0, amg = 0, asl = 0;      // largest asymmetric spinnaker
    double area_jib = 0, area_sym = 0, area_asym = 0, area_main = 0, area_mizzen = 0, area_code0 = 0;
    QString area_jib_unit, area_sym_unit, area_asym_unit, area_main_unit, area_mizzen_unit, area_code0_unit;
    QString area_code0_color;              // "$BBGGRR"
    bool have_girths_jib = true;
    std::vector<TMuForetriangle> foretriangles;

    // Fields taken from the record ---------------------------------------------------------
    TMainsailRec mizm;                     // largest mizzen (during load)
    TQuadRec quad0, quad1;                 // largest quadrilateral sails on mast 0 and 1 (on creation)

    // The record's offset file when the certificate is not a light one; this
    // program never fills it, so the hull is always drawn from the fields above.
    std::shared_ptr<const TOffsetFile> Offset;

    // View state of a window showing the diagram.
    double slide_x = 0, slide_y = 0, zoom = 1.0;

private:
    // The setter for an element of another name (`y`): conversion errors name the element.
    void SetField(const QString &element, const QString &name, const QString &text);
    void ReadForetriangles(const xml::Node &element);

    const TZanDatRecord *fdat = nullptr;
    TCertType FCertType = TCertType::crtUnknown;
};
