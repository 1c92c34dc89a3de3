// The legacy offset formats: the text file (.off) with its header read by
// commas or by columns and its manual-rudder line, the whitespace variant
// (.ofe), the binary file read byte by byte; damaged files refused naming the
// file and the place; the writers reading back what they wrote and refusing
// (or, asked to, dropping) what a format cannot hold.

#include "offset/offset_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Concatenates the build-time data directory with the sample name, so samples are found whatever
// the working directory is.
QString DataPath(const char *name) { return QStringLiteral(RAV_TEST_DATA_DIR "/offset/") + QLatin1String(name); }

QByteArray ReadData(const char *name) {
    QFile f(DataPath(name));
    // A missing sample is only a non-fatal failure. readAll on the unopened file then gives an
    // empty array, so the calling test goes on and fails on its own checks.
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot open " << name;
    return f.readAll();
}

// ofe asks for the whitespace variant. name is the prefix that every expected error message below
// begins with, so it is "t.bof" or "t.xml" where those layouts are fed in.
std::unique_ptr<TOffsetFile> LoadBytes(const QByteArray &bytes, bool ofe = false, const QString &name = "t.off") {
    auto f = std::make_unique<TOffsetFile>();
    // Any exception from the load escapes and fails the test at this point, so this helper is used
    // only where the bytes must load.
    f->LoadFromBytes(bytes, ofe, name);
    return f;
}

// The message of the EFileError a load raises; empty (and a failure) when it loads.
QString LoadError(const QByteArray &bytes, bool ofe = false, const QString &name = "t.off") {
    TOffsetFile f;
    try {
        // The TOffsetFile is local and thrown away, so a failing load here cannot disturb any
        // other case.
        f.LoadFromBytes(bytes, ofe, name);
    } catch (const EFileError &e) {
        return e.Message();
    } catch (const ERavError &e) {
        // An error that is an ERavError but not an EFileError is still a failure, because damaged
        // input must be reported as a file error. Its message is returned anyway, so the prefix
        // check prints it.
        ADD_FAILURE() << "not an EFileError: " << e.Message().toStdString();
        return e.Message();
    }
    // Getting here means the bytes loaded. The first 200 bytes name the case, and the empty result
    // also makes every startsWith check against a non-empty prefix fail.
    ADD_FAILURE() << "loaded: " << bytes.left(200).toStdString();
    return {};
}

// Replaces each LF by CR LF in the by-value copy. This gives hand-written samples the same line
// ends that the text writer produces, as small.off holds them.
QByteArray Crlf(QByteArray s) { return s.replace("\n", "\r\n"); }

// Writes the binary layout field by field (little-endian), independent of the writer.
struct TBinary {
    // The growing file image. Each appender returns *this, so fields chain in layout order.
    QByteArray b;
    TBinary &Text(const QByteArray &s, int length, char pad = ' ') {
        b += s.left(length);
        // Pads or cuts to exactly length bytes. For example, "JS" with length 5 gets 3 pads, and
        // std::min keeps the pad count at 0 for a text longer than the field.
        b += QByteArray(length - std::min<int>(length, s.size()), pad);
        return *this;
    }
    TBinary &I16(int v) {
        char c[2];
        // Values outside qint16 would wrap in the cast. The values built here all fit.
        qToLittleEndian<qint16>(static_cast<qint16>(v), c);
        b.append(c, 2);
        return *this;
    }
    TBinary &F32(float v) {
        quint32 u;
        // Copies the float's bits into an integer so they can be swapped to little-endian. NaN and
        // −0 keep their exact bits, which the NaN-LOA and negative-zero cases depend on.
        std::memcpy(&u, &v, 4);
        char c[4];
        qToLittleEndian<quint32>(u, c);
        b.append(c, 4);
        return *this;
    }
    // header with the given texts, machine 1, series 4; lines 2 and 3; the counts
    TBinary &Header(const QByteArray &measurer, const QByteArray &yacht, int stations, float loa) {
        // The texts and two integers take 9+9+5+2+7+24+2 = 58 bytes. Only the yacht name is padded
        // with NUL bytes; the rest are padded with blanks.
        Text("10:30", 9).Text("01-03-26", 9).Text(measurer, 5).I16(1).Text("HULL", 7).Text(yacht, 24, '\0').I16(4);
        F32(1.5f).F32(2.25f).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0);
        // The station count lands at byte 90 and LOA at byte 92, the offsets the binary messages
        // name. Two more floats end the header at byte 104, where the first station's X begins.
        return I16(stations).F32(loa).F32(0).F32(0);
    }
};

// A text file with the given header line and no stations.
QByteArray HeaderOnly(const QByteArray &line1) { return Crlf(line1 + "\n0,0,0,0\n0,0,0,0\n0,7.5\n"); }

// A header line in the fixed columns, the six separators given.
QByteArray ColumnHeader(const char seps[6], const QByteArray &machine) {
    QByteArray l;
    // Each field is padded to its width and followed by one separator. Fields therefore start at
    // columns 1, 11, 21, 27, 32 and 40, and the series follows at 65.
    l += QByteArray("10:30:00").leftJustified(9) + seps[0];  // 1–9
    l += QByteArray("01-03-26").leftJustified(9) + seps[1];  // 11–19
    l += QByteArray("JSMIT").leftJustified(5) + seps[2];     // 21–25
    // Right-justified to 4 columns. "1x" fills them exactly and is not an integer.
    l += machine.rightJustified(4) + seps[3];                // 27–30
    l += QByteArray("SMALL01").leftJustified(7) + seps[4];   // 32–38
    l += QByteArray("Test Yacht").leftJustified(24) + seps[5]; // 40–63
    // The line ends at column 69.
    l += QByteArray("12").rightJustified(5);                 // 65–69
    return l;
}

} // namespace

// ---------------------------------------------------------------- text header

TEST(LegacyTextHeader, ReadByCommasOrElseByColumns) {
    // Two blanks in place of the last two commas leave only five comma fields, too few, so the
    // line must be read by its columns.
    const char fiveFields[6] = {',', ',', ',', ',', ' ', ' '};
    // Six commas give seven fields, but with machine "1x" the comma reading is refused and the
    // columns are used, where the machine reads 0.
    const char sixFields[6] = {',', ',', ',', ',', ',', ','};
    // In the first case the fields are trimmed, "Yacht" lands in the series place and reads as
    // series 0, and the name keeps only "Test".
    struct Case {
        const char *what;
        QByteArray line;
        QString time, date, measurer;
        int machine;
        QString filename, yacht;
        int series;
    } cases[] = {
        {"seven fields", " 10:30 , 2026-03-01,J Smith,  -2, F01 ,Test, Yacht", "10:30", "2026-03-01", "J Smith", -2, "F01",
         "Test", 0},
        {"seven fields with series", "a,b,c,   1,d,e,   12", "a", "b", "c", 1, "d", "e", 12},
        {"six fields: series 0", "a,b,c,3,d,e", "a", "b", "c", 3, "d", "e", 0},
        {"bad series reads 0", "a,b,c,3,d,e,x", "a", "b", "c", 3, "d", "e", 0},
        {"numbers truncated toward zero, blanks inside removed", "a,b,c,-1.5,d,e,1 2.9", "a", "b", "c", -1, "d", "e", 12},
        {"five fields: by columns", ColumnHeader(fiveFields, "1"), "10:30:00", "01-03-26", "JSMIT", 1, "SMALL01",
         "Test Yacht", 12},
        {"machine no integer: by columns, machine 0", ColumnHeader(sixFields, "1x"), "10:30:00", "01-03-26", "JSMIT", 0,
         "SMALL01", "Test Yacht", 12},
        {"short line by columns", "10:30", "10:30", "", "", 0, "", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = LoadBytes(HeaderOnly(c.line));
        EXPECT_EQ(f->LTime, c.time);
        EXPECT_EQ(f->LDate, c.date);
        EXPECT_EQ(f->LMeasurer, c.measurer);
        EXPECT_EQ(f->LMachine, c.machine);
        EXPECT_EQ(f->LFileName, c.filename);
        EXPECT_EQ(f->LYachtName, c.yacht);
        EXPECT_EQ(f->LSeries, c.series);
        EXPECT_EQ(f->LOA, 7.5);
        EXPECT_EQ(f->Count(), 0);
    }
}

TEST(LegacyTextHeader, LinesTwoAndThreeKeepFourNumbersBadOnesReadZero) {
    const auto f = LoadBytes(Crlf("a,b,c,1,d,e\n1.5, 2 000 ,x\n-3,4,5,6,7\n0,12\n"));
    EXPECT_EQ(f->Line2, (std::array<double, 4>{1.5, 2000, 0, 0}));
    EXPECT_EQ(f->Line3, (std::array<double, 4>{-3, 4, 5, 6}));
    EXPECT_EQ(f->LOA, 12);
}

// ---------------------------------------------------------------- text stations and messages

TEST(LegacyText, StationsByCommasOrColumnsAndThePointLayouts) {
    const QByteArray text = Crlf("t,d,m,1,f,y\n0,0,0,0\n0,0,0,0\n2,9\n"
                                 "  1000.0,  2,  2,  1,  1\n"
                                 "    -100.4,     200.5,  3\n"
                                 "     600.0,     800.0,  1\n"
                                 "    2500.6 3   1   4\n"
                                 "     -50.0      20.0   5\n"
                                 "12,34\n"
                                 "30 , 40 , 25\n");
    // The count line "2,9" gives two stations and LOA 9. Station 1 is read by commas as X, point
    // count, SID and label. Station 2 "2500.6 3 1 4" is read by columns.
    const auto f = LoadBytes(text);
    ASSERT_EQ(f->Count(), 2);
    const TStation *s = f->Station(0);
    EXPECT_EQ(s->X(), 1000);
    EXPECT_EQ(s->SID(), 2);
    EXPECT_EQ(s->SLabel(), 1);
    ASSERT_EQ(s->Count(), 2);
    // Point values are rounded to whole numbers, so −100.4 gives −100.
    EXPECT_EQ(s->Point(0)->Z(), -100);
    EXPECT_EQ(s->Point(0)->Y(), 201); // whole numbers, halves away from zero
    EXPECT_EQ(s->Point(0)->Code(), 3);
    s = f->Station(1); // by columns
    // 2500.6 rounds to 2501.
    EXPECT_EQ(s->X(), 2501);
    EXPECT_EQ(s->SID(), 1);
    EXPECT_EQ(s->SLabel(), 4);
    ASSERT_EQ(s->Count(), 3);
    // The first point of station 2 is read by columns. The second, "12,34", has no code field, and
    // the third carries code 25.
    EXPECT_EQ(s->Point(0)->Z(), -50);
    EXPECT_EQ(s->Point(0)->Y(), 20);
    EXPECT_EQ(s->Point(0)->Code(), 5);
    EXPECT_EQ(s->Point(1)->Code(), 0); // no code field
    EXPECT_EQ(s->Point(2)->Code(), 18); // above 17
}

TEST(LegacyText, StationAndPointFailuresNameStationPointAndLine) {
    const QByteArray head = "t,d,m,1,f,y\n0,0,0,0\n0,0,0,0\n";
    struct Case {
        const char *what;
        QByteArray body;
        QString message;
    } cases[] = {
        {"station line unreadable", "2,0\n100,1,0,0\n5,5,0\nabc,def\n1,2,0\n", "t.off: While reading station 2 (line 7): "},
        {"point line unreadable", "1,0\n100,2,0,0\n5,5,0\nx;y\n", "t.off: While reading point 2 in station 1 (line 7): "},
        {"negative code", "1,0\n100,1,0,0\n5,5,-1\n", "t.off: While reading point 1 in station 1 (line 6): -1 is not a valid point code"},
        {"SID 7", "1,0\n100,1,7,0\n5,5,0\n", "t.off: While reading station 1 (line 5): unknown SID \"7\""},
        {"no points", "2,0\n100,1,0,0\n5,5,0\n200,0,0,0\n1,1,0\n", "t.off: Station 2 has no points. Load operation aborted."},
        {"negative point count", "1,0\n100,-2,0,0\n5,5,0\n", "t.off: While reading station 1 (line 5): the point count -2 is negative"},
        {"point count beyond the lines", "1,0\n100,9,0,0\n5,5,0\n6,6,0\n",
         "t.off: While reading station 1 (line 5): 9 points, but the file ends 2 lines later"},
        {"NaN height", "1,0\n100,1,0,0\nnan,5,0\n", "t.off: While reading point 1 in station 1 (line 6): "},
        {"infinite X", "1,0\ninf,1,0,0\n5,5,0\n", "t.off: While reading station 1 (line 5): "},
        {"X beyond 1e9", "1,0\n2e9,1,0,0\n5,5,0\n", "t.off: While reading station 1 (line 5): "},
        {"count not an integer", "1.5,0\n100,1,0,0\n5,5,0\n", "t.off: line 4: \"1.5\" is not a valid integer value"},
        {"station count beyond the lines", "3,0\n100,1,0,0\n5,5,0\n", "t.off: line 4: the station count 3 needs at least 6 more lines"},
        {"header only", "", "t.off: line 4: the file ends before the station count"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString m = LoadError(Crlf(head + c.body));
        // startsWith is used because for NaN, infinity and values past 1e9 only the place is
        // fixed. The reason after it is not pinned.
        EXPECT_TRUE(m.startsWith(c.message)) << m.toStdString();
    }
    EXPECT_TRUE(LoadError(Crlf("t,d,m,1,f,y\n1e10,0,0,0\n0,0,0,0\n0,0\n")).startsWith("t.off: line 2: \"1e10\""));
}

// ---------------------------------------------------------------- the rudder line

TEST(LegacyText, RudderLineBecomesTheRudderAppendage) {
    const auto f = LoadBytes(ReadData("small.off"));
    // small.off ends with the rudder line "0,8.5,0.9,0.4,0.25,0.05,0.03,0". It yields exactly one
    // appendage, whose values in millimetres are 1000 times those on the line.
    ASSERT_EQ(f->Appendages().Count(), 1);
    const TAppendage *a = f->Appendages()[0];
    EXPECT_EQ(a->ID, 1);
    EXPECT_EQ(a->AppType, 2);
    // the line runs CLDist, CG, Span, RootChord, TipChord, RootThick, TipThick, Angle
    EXPECT_EQ(a->ParentAnchor.x, 8500);
    EXPECT_EQ(a->ParentAnchor.y, 0);
    // Interpolated linearly in X: −900 + 800 × (8500 − 5000)/(9000 − 5000) = −900 + 700 = −200.
    EXPECT_EQ(a->ParentAnchor.z, -200); // hull bottom between the stations at 5000 (−900) and 9000 (−100)
    EXPECT_EQ(a->ClientAnchor.x, 200);
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Strip(0)->Chord.x, 400);
    EXPECT_EQ(a->Strip(0)->Thickness, 50);
    EXPECT_EQ(a->Strip(1)->Chord.x, 250);
    EXPECT_EQ(a->Strip(1)->Thickness, 30);
    EXPECT_EQ(a->Strip(1)->Lead.x, 150);
    // The span of 0.9 places the tip strip's lead 900 below the anchor.
    EXPECT_EQ(a->Strip(1)->Lead.z, -900);
    EXPECT_FALSE(f->HasManualRudder() && f->ManualRudder().Active());
}

TEST(LegacyText, RudderLineValuesAreInMetresOrFeet) {
    struct Case {
        const char *machine;
        double cg, clDist, rootChord, span;
    } cases[] = {{"1", 2500, 100, 400, 1000}, {"0", 250, 10, 40, 100}, {"-1", 250, 10, 40, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.machine);
        // The rudder line "0.1 2.5 1 0.4" gives CLDist, CG, Span and RootChord. Tip chord,
        // thicknesses and angle are absent.
        const QByteArray text = Crlf(QByteArray("t,d,m,") + c.machine +
                                     ",f,y\n0,0,0,0\n0,0,0,0\n2,0\n1000,1,0,0\n0,100,0\n3000,1,0,0\n0,100,0\n"
                                     "0.1 2.5 1 0.4\n");
        const auto f = LoadBytes(text); // blanks separate the values too; missing ones stay 0
        ASSERT_EQ(f->Appendages().Count(), 1);
        const TAppendage *a = f->Appendages()[0];
        // With machine 1 each value is multiplied by 1000 (CG 2.5 gives 2500); with 0 or −1 it is
        // multiplied by 100 (250).
        EXPECT_EQ(a->ParentAnchor.x, c.cg);
        EXPECT_EQ(a->ParentAnchor.y, c.clDist);
        EXPECT_EQ(a->Strip(0)->Chord.x, c.rootChord);
        EXPECT_EQ(a->Strip(1)->Lead.z, -c.span);
        EXPECT_EQ(a->Strip(1)->Chord.x, 0);
        EXPECT_EQ(a->Strip(1)->Thickness, 0);
        EXPECT_EQ(a->Rotation.x, 0);
    }
    // CG 0: no rudder
    const auto f = LoadBytes(Crlf("t,d,m,1,f,y\n0,0,0,0\n0,0,0,0\n1,0\n1000,1,0,0\n0,100,0\n0.5,0,1,1,1,1,1,3\n"));
    EXPECT_EQ(f->Appendages().Count(), 0);
}

TEST(LegacyText, RudderOverPokesOnlySitsAtZeroAndOneBeyondTheLimitIsRefused) {
    // Both stations hold only poke-through points (code 2), so there is no hull bottom between
    // them for the rudder at CG 2000 to sit on.
    const QByteArray head = "t,d,m,1,f,y\n0,0,0,0\n0,0,0,0\n2,0\n1000,1,0,0\n-50,-100,2\n3000,1,0,0\n-60,-100,2\n";
    const auto f = LoadBytes(Crlf(head + "0,2,1,0.5,0.3,0.05,0.03,0\n"));
    ASSERT_EQ(f->Appendages().Count(), 1);
    EXPECT_EQ(f->Appendages()[0]->ParentAnchor.z, 0);
    // Even with its anchor height set to 0, that rudder still writes back to the text format with
    // nothing lost.
    EXPECT_TRUE(f->Unholdable(TOffsetFormat::ofText).isEmpty());
    EXPECT_EQ(LoadError(Crlf(head + "0,2,1,1000000,-1000000,0,0,0\n")),
              "t.off: line 9: the rudder reaches beyond ±1e9");
}

TEST(LegacyReaders, NegativeZerosReadAsZero) {
    // the digests tell −0 from 0, every writer writes both as 0
    const auto minus = LoadBytes(Crlf("t,d,m,1,f,y\n0,0,0,0\n0,0,0,0\n1,-0\n1000,1,0,0\n0,100,0\n0,2,0,0.5\n"));
    // Differs from the line above only in LOA "0" against "-0".
    const auto plain = LoadBytes(Crlf("t,d,m,1,f,y\n0,0,0,0\n0,0,0,0\n1,0\n1000,1,0,0\n0,100,0\n0,2,0,0.5\n"));
    EXPECT_FALSE(std::signbit(minus->LOA));
    EXPECT_EQ(minus->SHA_Header(), plain->SHA_Header());
    ASSERT_EQ(minus->Appendages().Count(), 1);
    EXPECT_FALSE(std::signbit(minus->Appendages()[0]->Strip(1)->Lead.z)); // a span of 0
    // The appendage digest survives a trip through the XML writer and reader. This shows the −0
    // read as 0 is written as plain 0.
    EXPECT_EQ(minus->SHA_Appendages(), LoadBytes(minus->ToXMLBytes(), false, "t.xml")->SHA_Appendages());
    TBinary b;
    b.Header("JS", "Y", 0, -0.0f);
    // TBinary copies the float's bits, so the reader really receives a −0 LOA here.
    EXPECT_FALSE(std::signbit(LoadBytes(b.b, false, "t.bof")->LOA));
}

// ---------------------------------------------------------------- .ofe

TEST(LegacyOfe, FieldsAreRunsOfBlanksAndTheHeaderStartsFresh) {
    QByteArray text = "any title, ignored\n 1\n1234   15\n";
    for (int i = 0; i < 15; ++i)
        text += QByteArray::number(i * 10 - 70) + " \t " + QByteArray::number(i * 20) + "\n";
    TOffsetFile f;
    f.LoadFromBytes(ReadData("small.off"), false, "small.off"); // a header to forget
    f.LoadFromBytes(text, true, "t.ofe");
    EXPECT_EQ(f.LoadedFormat(), TOffsetFormat::ofOFE);
    ASSERT_EQ(f.Count(), 1);
    const TStation *s = f.Station(0);
    EXPECT_EQ(s->X(), 1234);
    ASSERT_EQ(s->Count(), 15);
    EXPECT_EQ(s->SID(), 0);
    EXPECT_EQ(s->SLabel(), 0);
    EXPECT_EQ(s->Point(0)->Z(), -70);
    EXPECT_EQ(s->Point(14)->Y(), 280);
    for (int i = 0; i < s->Count(); ++i)
        EXPECT_EQ(s->Point(i)->Code(), 0);
    EXPECT_EQ(f.LTime, "");
    EXPECT_EQ(f.LYachtName, "");
    EXPECT_EQ(f.LMachine, 1);
    EXPECT_EQ(f.LSeries, 0);
    EXPECT_EQ(f.LOA, 0);
    EXPECT_EQ(f.Line2, (std::array<double, 4>{}));
    EXPECT_EQ(f.Appendages().Count(), 0);
}

// ---------------------------------------------------------------- binary

TEST(LegacyBinary, HeaderTextsPointAndSideCodesAreReadFromTheBytes) {
    TBinary b;
    // A comma in the measurer is allowed, because binary texts sit in fixed-width fields rather
    // than being split on commas.
    b.Header("J,S", "\xC6r\xF8 Boat", 1, 9.8f);
    // At byte 104: X, the point count 3, and one 16-bit value that carries both SID and label,
    // followed by two 16-bit values for each point.
    b.F32(1234.4f).I16(3).I16(21); // SID 1, label 2
    b.I16(100).I16(-17);           // Y 1499, code 7
    b.I16(200).I16(35);            // Y 1503, code 5
    b.I16(-5).I16(-3);             // Y 1500, code 3
    const auto f = LoadBytes(b.b, false, "t.bof");
    EXPECT_EQ(f->LoadedFormat(), TOffsetFormat::ofBinary);
    EXPECT_EQ(f->LTime, "10:30");
    EXPECT_EQ(f->LMeasurer, "J,S"); // a comma stays
    EXPECT_EQ(f->LYachtName, QString::fromUtf8("Ærø Boat"));
    EXPECT_EQ(f->LFileName, "HULL");
    EXPECT_EQ(f->LMachine, 1);
    EXPECT_EQ(f->LSeries, 4);
    EXPECT_EQ(f->LOA, 9.8); // to three decimals, as the value always read
    EXPECT_EQ(f->Line2, (std::array<double, 4>{1.5, 2.25, 0, 0}));
    ASSERT_EQ(f->Count(), 1);
    const TStation *s = f->Station(0);
    // 1234.4 is rounded to 1234.
    EXPECT_EQ(s->X(), 1234);
    EXPECT_EQ(s->SID(), 1);
    EXPECT_EQ(s->SLabel(), 2);
    ASSERT_EQ(s->Count(), 3);
    EXPECT_EQ(s->Point(0)->Z(), 100);
    EXPECT_EQ(s->Point(0)->Y(), 1499);
    EXPECT_EQ(s->Point(0)->Code(), 7);
    EXPECT_EQ(s->Point(1)->Y(), 1503);
    EXPECT_EQ(s->Point(1)->Code(), 5);
    EXPECT_EQ(s->Point(2)->Z(), -5);
    EXPECT_EQ(s->Point(2)->Y(), 1500);
    EXPECT_EQ(s->Point(2)->Code(), 3);
    EXPECT_EQ(f->Appendages().Count(), 0);
}

TEST(LegacyBinary, TrailerIsTheRudderLineWithoutAngle) {
    const auto bin = LoadBytes(ReadData("small.bof"), false, "small.bof");
    const auto text = LoadBytes(ReadData("small.off"));
    // The binary sample is read with name small.bof so its messages and format follow the binary
    // layout.
    ASSERT_EQ(bin->Appendages().Count(), 1);
    // the binary sample holds fewer points, so compare only the rudder's own values
    const TAppendage *a = bin->Appendages()[0];
    const TAppendage *t = text->Appendages()[0];
    EXPECT_EQ(a->ParentAnchor.x, t->ParentAnchor.x);
    EXPECT_EQ(a->Strip(0)->Chord.x, t->Strip(0)->Chord.x);
    EXPECT_EQ(a->Strip(0)->Thickness, t->Strip(0)->Thickness);
    EXPECT_EQ(a->Strip(1)->Lead.z, t->Strip(1)->Lead.z);
    EXPECT_EQ(a->Strip(1)->Thickness, t->Strip(1)->Thickness);
}

// ---------------------------------------------------------------- damaged files

TEST(LegacyDamaged, RefusedNamingFileAndPlaceAndTheFileStaysAsItWas) {
    // Byte counts follow the station layout: X, point count and SID value take 4+2+2 = 8 bytes,
    // and each point takes 4. So 32767 stations need 32767 × 8 = 262136 bytes and 32767 points
    // need 32767 × 4 = 131068.
    struct Case {
        const char *file;
        QString place;
    } cases[] = {
        {"empty.off", "the file is empty"},
        {"truncated.bof", "byte 140: station 3 needs 8 bytes, 4 remain"},
        {"lying_station_count.off", "line 18: the file ends before station 4 of 5"},
        {"lying_point_count.off", "While reading station 2 (line 9): 40 points, but the file ends 4 lines later"},
        {"huge_station_count.off", "line 4: the station count 2147483647 needs at least"},
        {"huge_station_count.bof", "byte 90: the station count 32767 needs at least 262136 bytes"},
        {"huge_point_count.bof", "While reading station 1 (byte 108): 32767 points need 131068 bytes, 12 remain"},
        {"negative_station_count.off", "line 4: the station count -3 is negative"},
        {"negative_point_count.bof", "While reading station 1 (byte 108): the point count -4 is negative"},
        {"not_numbers.off", "While reading station 2 (line 9): \"abc,def,gh"},
        {"not_a_count.off", "line 4: \"three\" is not a valid integer value"},
        {"sid7.bof", "While reading station 1 (byte 110): SID 7 (of 17) is outside 0..3"},
        {"sid7.off", "While reading station 3 (line 14): unknown SID \"7\""},
        {"nan.off", "While reading point 3 in station 2 (line 12): "},
        {"inf.ofe", "While reading point 2 in station 1 (line 5): "},
        {"beyond_1e9.off", "While reading station 3 (line 14): "},
        {"no_points.off", "Station 2 has no points. Load operation aborted."},
        {"no_offset_element.xml", "has no \"offset\" element"},
        {"entity_bomb.xml", "line 3: the document declares the entity \"a\""},
    };
    TOffsetFile f;
    f.Load(DataPath("small.off"));
    // The digest of the good file is taken before any failing load, so every case below can show
    // the file is left exactly as it was.
    const QString digest = f.SHA256();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = DataPath(c.file);
        try {
            f.Load(path);
            ADD_FAILURE() << "loaded";
        } catch (const EFileError &e) {
            // The message must hold the full path passed to Load, not only the file name.
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.place)) << e.Message().toStdString();
        }
        // A refused load must leave the name, digest, stations, appendage, header and unmodified
        // state untouched. So the reading must complete before any of it replaces the current
        // contents.
        EXPECT_EQ(f.Filename(), DataPath("small.off"));
        EXPECT_EQ(f.SHA256(), digest);
        EXPECT_EQ(f.Count(), 3);
        EXPECT_EQ(f.Appendages().Count(), 1);
        EXPECT_EQ(f.LYachtName, "Test Yacht");
        EXPECT_FALSE(f.Modified());
    }
}

TEST(LegacyDamaged, BinaryCountsAndTrailerAtTheEdges) {
    // a trailer cut short: the values present are taken, the rest stay 0
    TBinary b;
    // Two stations of one point each, then the trailer read under machine 1.
    b.Header("JS", "Y", 2, 10);
    b.F32(1000).I16(1).I16(0).I16(0).I16(0);
    b.F32(3000).I16(1).I16(0).I16(0).I16(0);
    TBinary cut = b;
    // The trailer order is CLDist, CG, Span, RootChord. CG 2.0 gives 2000 and root chord 0.5 gives
    // 500, while the two leftover bytes cannot form the tip chord, which stays 0.
    cut.F32(0.1f).F32(2.0f).F32(1.0f).F32(0.5f);
    cut.b.append("\x01\x02", 2); // half a float
    const auto f = LoadBytes(cut.b, false, "t.bof");
    ASSERT_EQ(f->Appendages().Count(), 1);
    EXPECT_EQ(f->Appendages()[0]->ParentAnchor.x, 2000);
    EXPECT_EQ(f->Appendages()[0]->Strip(0)->Chord.x, 500);
    EXPECT_EQ(f->Appendages()[0]->Strip(1)->Chord.x, 0);
    // a NaN value, a label below zero
    TBinary nan;
    nan.Header("JS", "Y", 1, std::numeric_limits<float>::quiet_NaN());
    // LOA sits at byte 92, after the station count at byte 90.
    EXPECT_TRUE(LoadError(nan.b, false, "t.bof").startsWith("t.bof: byte 92: LOA nan is not a usable value"));
    TBinary label;
    // Station X, one point, a SID value of −20 giving a negative label, then one point.
    label.Header("JS", "Y", 1, 10).F32(1000).I16(1).I16(-20).I16(0).I16(0);
    EXPECT_EQ(LoadError(label.b, false, "t.bof"), "t.bof: While reading station 1 (byte 110): label -2 (of -20) is negative");
}

// ---------------------------------------------------------------- writers

TEST(LegacyWriters, EachFormatReadsBackItsOwnOutputWithTheSameDigests) {
    struct Case {
        const char *file;
        TOffsetFormat format;
        bool identicalBytes;
    } cases[] = {
        {"small.off", TOffsetFormat::ofText, true},
        {"small.bof", TOffsetFormat::ofBinary, true},
        {"small.ofe", TOffsetFormat::ofOFE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const bool ofe = c.format == TOffsetFormat::ofOFE;
        const QByteArray original = ReadData(c.file);
        const auto f = LoadBytes(original, ofe, c.file);
        EXPECT_TRUE(f->Unholdable(c.format).isEmpty()) << f->Unholdable(c.format).join("; ").toStdString();
        const QByteArray out = f->ToBytes(c.format);
        // The .ofe writer is not expected to reproduce the sample's bytes; only its read-back
        // digests and a stable second write are checked.
        if (c.identicalBytes) {
            EXPECT_EQ(out, original);
        }
        const auto g = LoadBytes(out, ofe, c.file);
        EXPECT_EQ(g->LoadedFormat(), c.format);
        EXPECT_EQ(g->SHA256(), f->SHA256());
        EXPECT_EQ(g->SHA_Appendages(), f->SHA_Appendages());
        // Writing the read-back file gives the same bytes again, so a second round trip changes
        // nothing.
        EXPECT_EQ(g->ToBytes(c.format), out);
    }
}

TEST(LegacyWriters, TextThroughBinaryAndXmlKeepsEveryDigest) {
    const auto f = LoadBytes(ReadData("small.off"));
    // ASSERT rather than EXPECT, because a strict binary write would refuse anything listed here.
    ASSERT_TRUE(f->Unholdable(TOffsetFormat::ofBinary).isEmpty());
    const auto b = LoadBytes(f->ToBinary(), false, "t.bof");
    const auto x = LoadBytes(b->ToXMLBytes(), false, "t.xml");
    const auto t = LoadBytes(x->ToText());
    for (const TOffsetFile *g : {b.get(), x.get(), t.get()}) {
        EXPECT_EQ(g->SHA_Header(), f->SHA_Header());
        EXPECT_EQ(g->SHA_Stations(), f->SHA_Stations());
        EXPECT_EQ(g->SHA_Appendages(), f->SHA_Appendages());
        EXPECT_EQ(g->Line2, f->Line2);
    }
    // After text, binary, XML and text again, the bytes equal the original small.off.
    EXPECT_EQ(t->ToText(), ReadData("small.off"));
}

TEST(LegacyWriters, RudderLineOnlyForAnAppendageItRecreatesExactly) {
    const auto f = LoadBytes(ReadData("small.off"));
    // The rudder line is in metres: CLDist 0, CG 8.5, Span 0.9, then chords, thicknesses and
    // angle.
    EXPECT_TRUE(f->ToText().endsWith("\r\n0,8.5,0.9,0.4,0.25,0.05,0.03,0\r\n"));
    TAppendage *a = f->Appendages()[0];
    // Each change makes the appendage something the rudder line can no longer recreate. The undo
    // restores it, so the cases run one after another on the same appendage.
    struct Change {
        const char *what;
        std::function<void()> apply, undo;
    } changes[] = {
        {"fraction", [&] { a->Fraction = 0.5; }, [&] { a->Fraction = 1; }},
        {"hull-bottom height", [&] { a->ParentAnchor.z -= 1; }, [&] { a->ParentAnchor.z += 1; }},
        {"root code", [&] { a->Strip(0)->SetCode(0); }, [&] { a->Strip(0)->SetCode(1); }},
        {"tip lead x", [&] { a->Strip(1)->Lead.x += 1; }, [&] { a->Strip(1)->Lead.x -= 1; }},
        {"third strip", [&] { TAppendageStrip::Create(*a); }, [&] { a->Delete(2); }},
        {"ID", [&] { a->ID = 2; }, [&] { a->ID = 1; }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        // The named item uses the current ID, so the "ID" case expects "ID 2".
        EXPECT_EQ(f->Unholdable(TOffsetFormat::ofText), QStringList{"appendage 1 (Rudder, ID " + QString::number(a->ID) + ")"});
        c.undo();
        EXPECT_TRUE(f->Unholdable(TOffsetFormat::ofText).isEmpty());
    }
    // the binary trailer has no angle
    a->Rotation.x = 3;
    EXPECT_TRUE(f->Unholdable(TOffsetFormat::ofText).isEmpty());
    EXPECT_EQ(f->Unholdable(TOffsetFormat::ofBinary), QStringList{"appendage 1 (Rudder, ID 1)"});
    const auto g = LoadBytes(f->ToText());
    EXPECT_EQ(g->Appendages()[0]->Rotation.x, 3);
}

TEST(LegacyWriters, RefuseNamingWhatCannotBeHeldAndDropItWhenAsked) {
    const auto f = LoadBytes(ReadData("small.off"));
    // Each assignment below adds something that at least one legacy format cannot hold.
    f->LComments = "measured afloat";
    f->mastball = geometry::MakeVector3D(5, 0, 9000);
    f->LYachtName = "Test, Yacht";
    auto board = std::make_unique<TAppendage>();
    board->AppType = 3;
    board->ID = 2;
    TAppendageStrip::Create(*board);
    f->Appendages().Add(std::move(board));
    f->Station(0)->Point(1)->SetCode(12);
    f->Station(0)->Point(2)->SetY(5000);
    f->LFileName = "LONGNAME1";

    // Expected for both text and binary. The .ofe case lists its own items.
    const QStringList common = {"appendage 2 (Board, ID 2)", "comments", "mast ball"};
    struct Case {
        TOffsetFormat format;
        QStringList items;
        QStringList notItems;
    } cases[] = {
        {TOffsetFormat::ofText, common + QStringList{"a comma in the yacht name"}, {"code 12 at station 1 point 2"}},
        {TOffsetFormat::ofBinary,
         common + QStringList{"code 12 at station 1 point 2", "Y 5000 at station 1 point 3 (outside −1775..4775)",
                              "the file name longer than 7 characters"},
         {"a comma in the yacht name"}},
        {TOffsetFormat::ofOFE,
         QStringList{"appendage 1 (Rudder, ID 1)", "the yacht name", "LOA 9.8", "line 2 of the header",
                     "SID 3 (Both) of station 1", "label 1 (Freeboard Forward) of station 1",
                     "code 12 at station 1 point 2", "code 1 at station 3 point 3"},
         {"line 3 of the header", "machine 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(OffsetFormatName(c.format).toStdString());
        // Unholdable names what the format would lose. The strict write must refuse naming at
        // least its first entry.
        const QStringList lost = f->Unholdable(c.format);
        for (const QString &item : c.items)
            EXPECT_TRUE(lost.contains(item)) << item.toStdString() << " not in: " << lost.join("; ").toStdString();
        for (const QString &item : c.notItems)
            EXPECT_FALSE(lost.contains(item)) << item.toStdString();
        try {
            (void)f->ToBytes(c.format);
            ADD_FAILURE() << "written";
        } catch (const EOffsetError &e) {
            EXPECT_TRUE(e.Message().contains(" cannot hold: ")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(lost.first())) << e.Message().toStdString();
        }
        // The lossy write appends to the list it is given, so "before" must still lead and the
        // lost items follow in order.
        QStringList dropped{"before"};
        const QByteArray out = f->ToBytes(c.format, true, &dropped);
        EXPECT_EQ(dropped, QStringList{"before"} + lost);
        // After dropping, the re-read file must hold nothing the format cannot keep, and the
        // station count must be unchanged.
        const auto g = LoadBytes(out, c.format == TOffsetFormat::ofOFE);
        EXPECT_TRUE(g->Unholdable(c.format).isEmpty()) << g->Unholdable(c.format).join("; ").toStdString();
        EXPECT_EQ(g->LComments, "");
        EXPECT_EQ(g->Count(), f->Count());
    }
    // XML holds everything the legacy formats refused.
    EXPECT_TRUE(f->Unholdable(TOffsetFormat::ofXML).isEmpty());
}

TEST(LegacyWriters, LossyBinaryCutsToWhatTheFieldsHold) {
    const auto f = LoadBytes(ReadData("small.off"));
    f->LYachtName = "A yacht name far longer than the field";
    f->Station(0)->Point(1)->SetCode(12);
    f->Station(1)->Point(2)->SetY(-3000);
    f->LOA = 9.87654;
    QStringList dropped;
    // A lossy binary write: every field is cut or clamped to what the binary layout holds, and
    // each loss is reported in dropped.
    const auto g = LoadBytes(f->ToBinary(true, &dropped), false, "t.bof");
    EXPECT_TRUE(dropped.contains("LOA 9.87654 (a 32-bit number to three decimals)")) << dropped.join("; ").toStdString();
    // The name field is 24 bytes, so the text is cut there.
    EXPECT_EQ(g->LYachtName, "A yacht name far longer"); // cut to 24 bytes; the trailing blank is not read
    // Code 12 comes back as 0 and Y −3000 as −1775, the lower end of the range the binary item
    // names.
    EXPECT_EQ(g->Station(0)->Point(1)->Code(), 0);
    EXPECT_EQ(g->Station(1)->Point(2)->Y(), -1775);
    // The LOA read back holds three decimals: 9.87654 becomes 9.877.
    EXPECT_EQ(g->LOA, 9.877);
}

TEST(LegacyWriters, TextHeaderThatWouldReadAsXmlOrHoldsLineBreaks) {
    const auto f = LoadBytes(ReadData("small.off"));
    f->LTime = "<10:30>";
    f->LMeasurer = "J\nS";
    // The leading "<" is not listed for text. Only the line break in the measurer is.
    EXPECT_EQ(f->Unholdable(TOffsetFormat::ofText), QStringList{"a line break or control character in the measurer"});
    QStringList dropped;
    const auto g = LoadBytes(f->ToText(true, &dropped));
    EXPECT_EQ(g->LoadedFormat(), TOffsetFormat::ofText);
    EXPECT_EQ(g->LTime, "<10:30>");
    // The lossy text write replaces the line break by a blank.
    EXPECT_EQ(g->LMeasurer, "J S");
    EXPECT_EQ(g->Count(), 3);
    // binary cannot keep the leading "<" (it would read as XML)
    EXPECT_TRUE(f->Unholdable(TOffsetFormat::ofBinary).contains("the time beginning with \"<\" (the file would read as XML)"));
    const auto b = LoadBytes(f->ToBinary(true), false, "t.bof");
    EXPECT_EQ(b->LoadedFormat(), TOffsetFormat::ofBinary);
    // The lossy binary write replaces the leading "<" by a blank, so the file still reads as
    // binary.
    EXPECT_EQ(b->LTime, " 10:30>");
    // an invisible U+FEFF is not kept (other readers drop it where it starts a text)
    f->LMeasurer = QChar(0xFEFF) + QStringLiteral("JS");
    EXPECT_EQ(f->Unholdable(TOffsetFormat::ofText), QStringList{"an invisible U+FEFF in the measurer"});
    // Dropped on the lossy write, leaving "JS".
    EXPECT_EQ(LoadBytes(f->ToText(true))->LMeasurer, "JS");
}
