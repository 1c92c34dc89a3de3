#pragma once
// The J-class custom multipliers of a record: a single multiplier `tmult` and two
// matrices of multipliers keyed by boat speed (rows) and an angle-like column key
// (Froude number for `rtmult`, heel angle for `hdragmult`).
//
// In the data file they live in the JCLASS child of INPUT:
//   <JCLASS tmult="1.02">
//     <rtmult rows="6,8,10" cols="0.3,0.4">
//       <element row="6" col="0.3" multiplier="0.98"/>
//     </rtmult>
//     <hdragmult rows="..." cols="..."> ... </hdragmult>
//   </JCLASS>

#include "xml/xml_document.h"

#include <QString>
#include <vector>

struct TMaxDraftMultiplier {
    double Speed = 0;
    double Angle = 0;
    double Multiplier = 0;
    bool operator==(const TMaxDraftMultiplier &) const = default;
};

class TMDMMatrix {
public:
    std::vector<double> Speeds;                  // row keys
    std::vector<double> Angles;                  // column keys
    std::vector<TMaxDraftMultiplier> Multis;     // in the order they were added
    bool Modified = false;
    QString SpeedName, AngleName, TagName;

    // Keeps a multiplier whose speed and angle are exactly among the keys (others
    // are ignored): an entry for the same cell has its multiplier replaced when it
    // differs, otherwise the multiplier is appended. Modified is set on any change.
    void Add(const TMaxDraftMultiplier &m);
    // The entry for a cell, or nullptr.
    const TMaxDraftMultiplier *Find(double speed, double angle) const;
    // Drops keys and multipliers.
    void Clear();

    // Both operate on the matrix's child element named TagName under `jclass`.
    // Loading replaces the matrix's contents with the file's (no child: empty
    // matrix). Missing `rows`/`cols` give empty key lists and missing element
    // attributes read 0; an entry or attribute that is present but no number
    // raises EFileError naming the element, since a silent 0 would invent a key
    // or a multiplier the file never had.
    void LoadFromXML(const xml::Node &jclass);
    // Creates the child when missing and replaces its keys and `element` children.
    // Written as the next child of a JCLASS element being written.
    void WriteXML(xml::ChildWriter &jclassChildren);
};

class TJClassCustomData {
public:
    TJClassCustomData();

    double tmult = 0;
    TMDMMatrix rtmult;     // TagName "rtmult", AngleName "Fn"
    TMDMMatrix hdmult;     // TagName "hdragmult", AngleName "heel"

    // The own flag or either matrix modified.
    bool Modified() const { return FModified || rtmult.Modified || hdmult.Modified; }
    // true sets the own flag; false clears it and both matrices' flags.
    void SetModified(bool value);

    // Read from / write to the JCLASS child of the record's INPUT element. A file
    // without JCLASS loads tmult 0 and empty matrices; saving creates JCLASS when
    // missing. Both clear the modified flags.
    void LoadFromXML(const xml::Node &input);
    // Written into the JCLASS element `jclass`, replacing what it held.
    void WriteXML(xml::ElementWriter &jclass);
    // The same into the JCLASS child of `input` (made when there is none).
    void SaveToXML(xml::Node input);

private:
    bool FModified = false;
};
