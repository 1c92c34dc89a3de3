// Validating an offset file: each station check with its exact message and
// severity, the freeboard stations counted per side, the minimum severity
// (and the appendage findings it does not hold back), the returned worst
// severity of this call alone.

#include "offset/offset_file.h"

#include "station_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Sev = TZANValidationErrorSeverity;

// A plain station with a sheer point: three points up the side.
TStation &Plain(TOffsetFile &f, double x, int sid = 0, int label = 0) {
    // CreateStation adds the station with the given X and SID. The points are (Y, Z, code), with
    // code 1 on the last point as the sheer, and the returned reference is the one Fill gives
    // back.
    TStation *s = f.CreateStation(x, sid);
    s->SetSLabel(label);
    return Fill(*s, {{0, -500}, {800, 0}, {1000, 600, 1}});
}

// A station with a fin below the hull: fin points, a poke, then the hull.
TStation &WithPoke(TOffsetFile &f, double x) {
    TStation *s = f.CreateStation(x, 0);
    // The code 2 point at Y −100 sits between two fin points at Y 20 and the hull points; the
    // poke-through tests count this pattern.
    return Fill(*s, {{20, -1500}, {20, -600}, {-100, -550, 2}, {0, -500}, {800, 0}, {1000, 600, 1}});
}

// A clean hull: one forward freeboard station for both sides at 1000, plain
// stations at 2000..4000, one aft freeboard station for both sides at 5000.
void CleanHull(TOffsetFile &f) {
    // Each freeboard station covers both sides, so neither side lacks one and none is excessive;
    // the clean test shows these five stations raise nothing.
    Plain(f, 1000, sidBoth, 1);
    for (double x : {2000, 3000, 4000})
        Plain(f, x);
    Plain(f, 5000, sidBoth, 2);
}

// Severity and text together, so comparing vectors of messages checks each finding's severity,
// wording and order.
struct TMessage {
    Sev Severity;
    std::string Text;
    bool operator==(const TMessage &o) const { return Severity == o.Severity && Text == o.Text; }
};

// GoogleTest calls PrintTo to show a TMessage in failure output, as the severity name followed by
// the text.
void PrintTo(const TMessage &m, std::ostream *os) {
    *os << validation::SeverityName(m.Severity).toStdString() << ": " << m.Text;
}

// Copies the findings in the order they were added; the tests compare that order exactly.
std::vector<TMessage> Messages(const TZANValidation &vl) {
    std::vector<TMessage> r;
    for (const TZANValidationResult &i : vl.Items())
        r.push_back({i.Severity, i.Description.toStdString()});
    return r;
}

TEST(OffsetValidate, CleanHullAddsNothingAndIsValid) {
    TOffsetFile f;
    CleanHull(f);
    TZANValidation vl;
    EXPECT_EQ(f.Validate(vl, Sev::sevValid), Sev::sevValid);
    EXPECT_TRUE(vl.Items().empty()) << vl.ErrorText().toStdString();
    EXPECT_EQ(vl.PeekC(), 0) << "the context is closed again";
}

// The freeboard stations, forward and aft, counted per side: a SID 1 or 3
// station measures port, SID 2 or 3 starboard.
TEST(OffsetValidate, FreeboardStationsCountedPerSide) {
    struct TCase {
        const char *Name;
        std::vector<int> Forward, Aft; // SIDs of the stations labelled 1 and 2
        std::vector<std::string> Expected;
    };
    const std::vector<TCase> cases{
        {"one for both sides forward, port and starboard aft", {3}, {1, 2}, {}},
        {"port and starboard forward, one for both aft", {2, 1}, {3}, {}},
        {"none at all", {}, {}, {"Forward freeboard stations missing", "Aft freeboard stations missing"}},
        {"an undefined side measures neither side", {0}, {3}, {"Forward freeboard stations missing"}},
        {"only port forward", {1}, {3}, {"Forward starboard freeboard station missing"}},
        {"only starboard forward", {2}, {3}, {"Forward port freeboard station missing"}},
        {"only port aft", {3}, {1}, {"Aft starboard freeboard station missing"}},
        {"only starboard aft", {3}, {2}, {"Aft port freeboard station missing"}},
        {"two for both sides forward", {3, 3}, {3}, {"Excessive forward freeboard stations defined"}},
        {"three port stations aft", {3}, {1, 1, 1},
         {"Aft starboard freeboard station missing", "Excessive aft freeboard stations defined"}},
        {"two starboard stations forward", {2, 2}, {3},
         {"Forward port freeboard station missing", "Excessive forward freeboard stations defined"}},
        {"a both-sides station and a port one aft", {3}, {3, 1}, {"Excessive aft freeboard stations defined"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TOffsetFile f;
        // Forward stations go in at 1010, 1020 and upward, aft ones at 5010 and upward, with a
        // plain station at 3000 between. Distinct X keeps same-SID stations from also raising the
        // duplicate-station warning.
        double x = 1000;
        for (int sid : c.Forward)
            Plain(f, x += 10, sid, 1);
        Plain(f, 3000);
        x = 5000;
        for (int sid : c.Aft)
            Plain(f, x += 10, sid, 2);
        TZANValidation vl;
        const Sev worst = f.Validate(vl, Sev::sevValid);
        // Every freeboard finding is fatal, so each case only needs to list the texts.
        std::vector<TMessage> expected;
        for (const std::string &t : c.Expected)
            expected.push_back({Sev::sevFatal, t});
        EXPECT_EQ(Messages(vl), expected);
        // The result is the worst severity this call added: fatal if there is any finding, valid
        // otherwise.
        EXPECT_EQ(worst, c.Expected.empty() ? Sev::sevValid : Sev::sevFatal);
    }
}

TEST(OffsetValidate, ForwardFreeboardStationAftOfTheAftOne) {
    TOffsetFile f;
    // Label 2 at the lowest X and label 1 at the highest reverse the freeboard order. This gives
    // one fatal finding and no missing-station ones.
    Plain(f, 1000, sidBoth, 2);
    Plain(f, 3000);
    Plain(f, 5000, sidBoth, 1);
    TZANValidation vl;
    EXPECT_EQ(f.Validate(vl, Sev::sevValid), Sev::sevFatal);
    EXPECT_EQ(Messages(vl), (std::vector<TMessage>{{Sev::sevFatal, "SFFP >= SAFP !"}}));

    // at the same X it is just as wrong
    TOffsetFile g;
    // Port and starboard forward stations share X 2000 with the aft one. Their SIDs differ, so no
    // duplicate finding joins the order finding.
    Plain(g, 2000, sidPort, 1);
    Plain(g, 2000, sidStarboard, 1);
    Plain(g, 2000, sidBoth, 2);
    TZANValidation vg;
    g.Validate(vg, Sev::sevValid);
    EXPECT_EQ(Messages(vg), (std::vector<TMessage>{{Sev::sevFatal, "SFFP >= SAFP !"}}));
}

TEST(OffsetValidate, StationLabelsAndSheerPoints) {
    TOffsetFile f;
    Plain(f, 500, 0, 7); // an unknown label on the first station
    CleanHull(f);        // stations 2..6
    // Messages number stations from 1 while Station(i) indexes from 0, so Station(1) is message
    // station 2 and Station(5) is message station 6.
    Fill(*f.Station(2), {{1000, 700, 1}});                   // a second sheer point on a plain station
    Fill(*f.Station(1), {{1000, 700, 1}});                   // ... and on the forward freeboard station
    f.Station(5)->Point(2)->SetCode(0);                      // the aft freeboard station loses its sheer
    TZANValidation vl;
    EXPECT_EQ(f.Validate(vl, Sev::sevValid), Sev::sevFatal);
    // Findings come out in station order, not in the order the changes were made. The forward
    // freeboard station gets both the plain warning and the fatal freeboard finding, and one fatal
    // finding makes the whole result fatal.
    EXPECT_EQ(Messages(vl), (std::vector<TMessage>{
                                {Sev::sevWarning, "Unknown station label \"7\" at station 1"},
                                {Sev::sevWarning, "Station 2 has 2 sheer points defined"},
                                {Sev::sevFatal, "Freeboard station 2 has multiple sheer points defined"},
                                {Sev::sevWarning, "Station 3 has 2 sheer points defined"},
                                {Sev::sevFatal, "Freeboard station 6 has no sheer point defined"},
                            }));
}

TEST(OffsetValidate, LabelsZeroToFourAreKnown) {
    // Labels 0 to 6 are tried on an added station at X 3500, the sixth after CleanHull's five;
    // only labels 5 and 6 should be called unknown.
    for (int label = 0; label <= 6; ++label) {
        TOffsetFile f;
        CleanHull(f);
        Plain(f, 3500, 0, label);
        TZANValidation vl;
        // A warning minimum still lets the unknown-label warning through.
        f.Validate(vl, Sev::sevWarning);
        const bool unknown = label > 4;
        const std::string text = "Unknown station label \"" + std::to_string(label) + "\" at station 6";
        bool found = false;
        for (const TMessage &m : Messages(vl))
            found = found || (m.Text == text && m.Severity == Sev::sevWarning);
        // labels 1 and 2 add a freeboard station; only the unknown label is asked about here
        EXPECT_EQ(found, unknown) << "label " << label << ": " << vl.ErrorText().toStdString();
    }
}

// A zigzag in Z at points 2..3 of the second station.
void AddDoubleBack(TOffsetFile &f) {
    // Station(1) is CleanHull's plain station at X 2000, reported as station 2. Its Z runs 0, 100,
    // 50, 150, 600: the drop from 100 to 50 is the double-back, and the last point keeps the
    // station's single sheer.
    TStation *s = f.Station(1);
    s->Clear();
    Fill(*s, {{1000, 0}, {1000, 100}, {1010, 50}, {1020, 150}, {1100, 600, 1}});
}

TEST(OffsetValidate, DoubleBackFoundEvenWhereItWasMarkedIgnored) {
    TOffsetFile f;
    CleanHull(f);
    AddDoubleBack(f);
    // Every point is marked to ignore double-backs before validating, yet the finding still
    // appears and the marks are reset.
    for (int i = 0; i < f.Station(1)->Count(); ++i)
        f.Station(1)->Point(i)->SetIgnoreDoubleBack(true);
    TZANValidation vl;
    EXPECT_EQ(f.Validate(vl, Sev::sevValid), Sev::sevWarning);
    EXPECT_EQ(Messages(vl),
              (std::vector<TMessage>{{Sev::sevWarning, "Possible doubleback in offset file at station 2, point 2"}}));
    EXPECT_FALSE(f.Station(1)->Point(0)->OwnIgnoreDoubleBack()) << "the marks are cleared";
}

TEST(OffsetValidate, MinimumSeverityHoldsBackStationFindings) {
    TOffsetFile f;
    CleanHull(f);
    AddDoubleBack(f);
    // Each minimum above warning drops the double-back warning. The return value then stays valid,
    // because it reflects only findings actually added.
    for (Sev minimum : {Sev::sevSerious, Sev::sevFatal, Sev::sevHellish}) {
        TZANValidation vl;
        EXPECT_EQ(f.Validate(vl, minimum), Sev::sevValid) << int(minimum);
        EXPECT_TRUE(vl.Items().empty()) << vl.ErrorText().toStdString();
    }
    TZANValidation vl;
    EXPECT_EQ(f.Validate(vl, Sev::sevWarning), Sev::sevWarning);
    EXPECT_EQ(vl.Items().size(), 1u);

    // a fatal finding passes a fatal minimum, a warning beside it does not
    f.Station(0)->SetSLabel(0);
    TZANValidation fatal;
    EXPECT_EQ(f.Validate(fatal, Sev::sevFatal), Sev::sevFatal);
    EXPECT_EQ(Messages(fatal), (std::vector<TMessage>{{Sev::sevFatal, "Forward freeboard stations missing"}}));
}

TEST(OffsetValidate, AppendageFindingsIgnoreTheMinimum) {
    TOffsetFile f;
    CleanHull(f);
    // A rudder with AppType 2 and ID 4 and nothing else set draws a serious root-strip finding at
    // every minimum, even hellish, and the returned severity reflects it.
    auto rudder = std::make_unique<TAppendage>();
    rudder->AppType = 2;
    rudder->ID = 4;
    f.Appendages().Add(std::move(rudder));
    for (Sev minimum : {Sev::sevValid, Sev::sevFatal, Sev::sevHellish}) {
        TZANValidation vl;
        EXPECT_GE(f.Validate(vl, minimum), Sev::sevSerious) << int(minimum);
        EXPECT_EQ(Messages(vl),
                  (std::vector<TMessage>{{Sev::sevSerious, "Invalid root strip declaration in Rudder (4)"}}));
        EXPECT_EQ(vl.Items().front().Context, 1) << "stamped with the validation's context";
    }
}

TEST(OffsetValidate, ResultCountsOnlyThisCall) {
    TOffsetFile f;
    CleanHull(f);
    // Two earlier findings stay in the list: a hellish one inside a closed context and a fatal one
    // outside any context. Neither raises this call's result, and the count of two shows the clean
    // hull added nothing.
    TZANValidation vl;
    {
        TValidationContext earlier(vl);
        vl.Add(QStringLiteral("an earlier check"), Sev::sevHellish);
    }
    vl.Add(QStringLiteral("outside any check"), Sev::sevFatal);
    EXPECT_EQ(f.Validate(vl, Sev::sevValid), Sev::sevValid);
    EXPECT_EQ(vl.Items().size(), 2u);
}

TEST(OffsetValidate, DuplicateStations) {
    // Station 8 is paired with station 6 only, not also with station 3. Station 7 differs in SID
    // and raises nothing, and message numbers follow insertion order because Sort is never called.
    TOffsetFile f;
    CleanHull(f);          // 1..5
    Plain(f, 3000, 0);     // 6: same X and SID as station 3
    Plain(f, 4000, 1);     // 7: same X as station 4, other SID
    Plain(f, 3000, 0);     // 8: a third at 3000
    TZANValidation vl;
    EXPECT_EQ(f.Validate(vl, Sev::sevValid), Sev::sevWarning);
    EXPECT_EQ(Messages(vl), (std::vector<TMessage>{{Sev::sevWarning, "Stations 3 and 6 have same X and SID"},
                                                   {Sev::sevWarning, "Stations 6 and 8 have same X and SID"}}));
}

TEST(OffsetValidate, SolitaryPokeThroughs) {
    struct TCase {
        // Stations stand 1000 apart from X 1000 and are numbered from 1 in messages. A
        // poke-through on the first station is never called solitary, and one on the last station
        // is when its neighbour has none. Any poke-through with a neighbouring one is not
        // solitary.
        const char *Pattern; // one character per station: 'p' with a poke-through
        std::vector<int> Solitary;
    };
    const std::vector<TCase> cases{
        {"-p-", {2}},  {"pp-", {}},   {"-pp", {}},      {"--p", {3}},
        {"p--", {}},   {"p", {}},     {"-p", {2}},      {"p-p-p", {3, 5}},
        {"-----", {}}, {"-ppp-", {}}, {"p-p", {3}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Pattern);
        TOffsetFile f;
        double x = 1000;
        for (const char *p = c.Pattern; *p; ++p, x += 1000) {
            if (*p == 'p')
                WithPoke(f, x);
            else
                Plain(f, x);
        }
        TZANValidation vl;
        f.Validate(vl, Sev::sevValid);
        std::vector<TMessage> found, expected;
        // Only poke-through findings are compared, because with no freeboard stations these hulls
        // also raise fatal missing-station findings.
        for (const TMessage &m : Messages(vl))
            if (m.Text.find("pokethrough") != std::string::npos)
                found.push_back(m);
        for (int n : c.Solitary)
            expected.push_back({Sev::sevWarning, "Station " + std::to_string(n) + " has a solitary pokethrough"});
        EXPECT_EQ(found, expected);
    }
}

TEST(OffsetValidate, NegativePositions) {
    TOffsetFile f;
    Plain(f, -200);
    Plain(f, -100);
    CleanHull(f);
    // After Sort the two negative stations lead, and a single fatal finding counts them rather
    // than one finding per station.
    f.Sort();
    TZANValidation vl;
    EXPECT_EQ(f.Validate(vl, Sev::sevValid), Sev::sevFatal);
    EXPECT_EQ(Messages(vl), (std::vector<TMessage>{{Sev::sevFatal, "The first 2 station(s) have negative X"}}));
}

TEST(OffsetValidate, EmptyFile) {
    TOffsetFile f;
    TZANValidation vl;
    // An empty file raises only the two missing-freeboard findings; no separate empty-file finding
    // is expected.
    EXPECT_EQ(f.Validate(vl, Sev::sevValid), Sev::sevFatal);
    EXPECT_EQ(Messages(vl), (std::vector<TMessage>{{Sev::sevFatal, "Forward freeboard stations missing"},
                                                   {Sev::sevFatal, "Aft freeboard stations missing"}}));
}

} // namespace
