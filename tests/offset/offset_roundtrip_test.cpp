// A Wigley hull, whose section areas are known in closed form, through the
// area computation and through every format in turn: text, XML, text again,
// binary, XML again. Each step must keep every value and all four digests.

#include "wigley_support.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every stored value of a file that all four formats written here hold.
void ExpectSameHull(const TOffsetFile &a, const TOffsetFile &b, const char *step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(a.LTime, b.LTime);
    EXPECT_EQ(a.LDate, b.LDate);
    EXPECT_EQ(a.LMeasurer, b.LMeasurer);
    EXPECT_EQ(a.LMachine, b.LMachine);
    EXPECT_EQ(a.LFileName, b.LFileName);
    EXPECT_EQ(a.LYachtName, b.LYachtName);
    EXPECT_EQ(a.LSeries, b.LSeries);
    EXPECT_EQ(a.LOA, b.LOA);
    EXPECT_EQ(a.Line2, b.Line2);
    EXPECT_EQ(a.Line3, b.Line3);
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        const TStation &s = *a.Station(i), &t = *b.Station(i);
        SCOPED_TRACE("station " + std::to_string(i + 1));
        EXPECT_EQ(s.X(), t.X());
        EXPECT_EQ(s.SID(), t.SID());
        EXPECT_EQ(s.SLabel(), t.SLabel());
        ASSERT_EQ(s.Count(), t.Count());
        for (int k = 0; k < s.Count(); ++k) {
            EXPECT_EQ(s.Point(k)->Y(), t.Point(k)->Y()) << "point " << k + 1;
            EXPECT_EQ(s.Point(k)->Z(), t.Point(k)->Z()) << "point " << k + 1;
            EXPECT_EQ(s.Point(k)->Code(), t.Point(k)->Code()) << "point " << k + 1;
        }
    }
    EXPECT_EQ(a.SHA_Header(), b.SHA_Header());
    EXPECT_EQ(a.SHA_Appendages(), b.SHA_Appendages());
    EXPECT_EQ(a.SHA_Stations(), b.SHA_Stations());
    EXPECT_EQ(a.SHA256(), b.SHA256());
}

std::unique_ptr<TOffsetFile> Reload(const QByteArray &bytes, const char *name) {
    auto f = std::make_unique<TOffsetFile>();
    f->LoadFromBytes(bytes, false, QString::fromLatin1(name));
    return f;
}

TEST(OffsetWigley, SectionAreasLieWithinTheTrapezoidErrorOfTheExactArea) {
    const TWigley w;
    auto f = MakeWigleyHull(w);
    ASSERT_EQ(f->Count(), w.Stations);
    // the waterline runs through the freeboard stations' sheer less their mean sheer height: Z = 0
    double xf = 0, zf = 1, xa = 0, za = 1;
    ASSERT_TRUE(f->CalcProfWaterline(xf, zf, xa, za));
    EXPECT_EQ(zf, 0);
    EXPECT_EQ(za, 0);
    double largest = 0;
    for (int i = 0; i < f->Count(); ++i) {
        TStation &s = *f->Station(i);
        SCOPED_TRACE("station " + std::to_string(i + 1) + " at x " + std::to_string(s.X()));
        const double board = w.BoardStations.count(i) ? w.BoardArea() : 0.0;
        const double area = s.GetArea(false) - board;
        const double exact = w.ExactArea(s.X());
        EXPECT_NEAR(area, exact, w.AreaTolerance(s.X()));
        // a parabola's chords lie inside it: the trapezoids never exceed it by more than the rounding
        EXPECT_LE(area, exact + 0.5 * w.T);
        largest = std::max(largest, s.GetArea(false));
    }
    EXPECT_EQ(f->MaxArea(false), largest);
    // the widest section lies amidships
    EXPECT_EQ(f->BMAX(), std::round(w.HalfBreadth(w.StationX(w.Stations / 2), 0)));
}

TEST(OffsetWigley, TextXmlTextBinaryXmlKeepsEveryValueAndDigest) {
    const TWigley w;
    auto original = MakeWigleyHull(w);
    for (const TOffsetFormat format : {TOffsetFormat::ofText, TOffsetFormat::ofBinary, TOffsetFormat::ofXML})
        EXPECT_TRUE(original->Unholdable(format).isEmpty()) << qPrintable(OffsetFormatName(format));

    const QByteArray text1 = original->ToText();
    auto fromText = Reload(text1, "wigley.off");
    EXPECT_EQ(fromText->LoadedFormat(), TOffsetFormat::ofText);
    ExpectSameHull(*original, *fromText, "text");

    auto fromXml = Reload(fromText->ToXMLBytes(), "wigley.xml.off");
    EXPECT_EQ(fromXml->LoadedFormat(), TOffsetFormat::ofXML);
    ExpectSameHull(*original, *fromXml, "text -> XML");

    const QByteArray text2 = fromXml->ToText();
    EXPECT_EQ(text2, text1);
    auto fromText2 = Reload(text2, "wigley2.off");
    ExpectSameHull(*original, *fromText2, "text -> XML -> text");

    auto fromBinary = Reload(fromText2->ToBinary(), "wigley.bof");
    EXPECT_EQ(fromBinary->LoadedFormat(), TOffsetFormat::ofBinary);
    ExpectSameHull(*original, *fromBinary, "text -> XML -> text -> binary");

    const QByteArray xml = fromBinary->ToXMLBytes();
    auto last = Reload(xml, "wigley2.xml.off");
    ExpectSameHull(*original, *last, "text -> XML -> text -> binary -> XML");
    EXPECT_EQ(xml, fromText->ToXMLBytes());
    // a loaded file is unmodified: its digest is the one taken at load
    EXPECT_FALSE(last->Modified());
    EXPECT_EQ(last->LoadedSHA256(), original->SHA256());
}

} // namespace
