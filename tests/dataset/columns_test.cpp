/*
 * Tests of TDataColumn behaviour inside TDataSet. They cover how values of each type are converted
 * and range-checked when stored, how ceiling columns round up at their scale, how null reads, and
 * how display and edit texts follow format pictures, the locale and the OnGetText and OnSetText
 * handlers. Further tests check when writes are refused, how names are found, column reordering,
 * valid characters and type defaults. TTypedTable gives most tests an open table with one unposted
 * row in insert state, so every cell starts null and can be written.
 */
#include "dataset_support.h"

#include "core/text_format.h"

#include <cmath>

using namespace dstest;

namespace {

// One column of each type, open, with one row in edit mode.
struct TTypedTable {
    // The table holds twelve columns, one for each type, plus a ceiling column built by
    // AddCeilingColumn.
    TDataSet ds{"Cldtypes"};
    TTypedTable() {
        ds.AddColumn("S", TColumnType::WideString, 5);
        ds.AddColumn("Memo", TColumnType::Memo);
        ds.AddColumn("I", TColumnType::Integer);
        ds.AddColumn("W", TColumnType::Word);
        ds.AddColumn("B", TColumnType::Byte);
        ds.AddColumn("Opt", TColumnType::ShortInt);
        ds.AddColumn("Flag", TColumnType::Boolean);
        ds.AddColumn("F", TColumnType::Float);
        ds.AddCeilingColumn("C");
        ds.AddColumn("D", TColumnType::Date);
        ds.AddColumn("DT", TColumnType::DateTime);
        ds.AddColumn("Pic", TColumnType::Graphic);
        ds.CreateDataSet();
        // The appended row is never posted; the tests write to it while it stays in insert state.
        ds.Append();
    }
};

// One conversion case: the column, the value written to it, and either the stored result or a
// fragment of the expected error.
struct TConvertCase {
    const char *column;
    TFieldValue input;
    TFieldValue stored;   // when no error
    const char *error;    // part of the message, or nullptr
};

void PrintTo(const TConvertCase &c, std::ostream *os) {
    *os << c.column << " set to " << c.input.debugText().toStdString();
}

class DataSetColumnsConvert : public ::testing::TestWithParam<TConvertCase> {};

TEST_P(DataSetColumnsConvert, StoresTheValueConvertedToTheColumnType) {
    const TConvertCase &c = GetParam();
    TTypedTable t;
    TDataColumn &col = t.ds.FieldByName(c.column);
    const QString error = ErrorOf([&] { col.SetValue(c.input); });
    // A refused value must leave the cell null, which is how the fresh row starts.
    if (c.error) {
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        EXPECT_TRUE(col.IsNull()) << "a refused value leaves the cell alone";
    } else {
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(col.Value(), c.stored) << col.Value().debugText().toStdString();
    }
}

const double kDay = 45429; // 17 May 2024

// Traces: integers round half to even, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 3e9 exceeds
// the 32-bit range, NaN and empty text store null, and any nonzero integer is true. Texts are read
// in the invariant form, so "1,5" is refused. A Date column drops the 0.75-day fraction. A Graphic
// column accepts bytes only, and no other column accepts bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetColumnsConvert,
    ::testing::Values(
        // text is cut to Size; a memo keeps everything
        TConvertCase{"S", T("abcdefgh"), T("abcde"), nullptr},
        TConvertCase{"S", T("abc"), T("abc"), nullptr},
        TConvertCase{"Memo", T("abcdefgh"), T("abcdefgh"), nullptr},
        TConvertCase{"S", R(2.5), T("2.5"), nullptr},
        // integers: reals round half to even, texts are invariant
        TConvertCase{"I", R(2.5), I(2), nullptr}, TConvertCase{"I", R(3.5), I(4), nullptr},
        TConvertCase{"I", R(-2.5), I(-2), nullptr}, TConvertCase{"I", T(" 12 "), I(12), nullptr},
        TConvertCase{"I", T(""), TFieldValue(), nullptr},
        TConvertCase{"I", T("abc"), {}, "'abc' is not a valid integer value for field 'I'"},
        TConvertCase{"I", R(3e9), {}, "for field 'I'. The allowed range is -2147483648 to 2147483647"},
        TConvertCase{"I", R(NAN), TFieldValue(), nullptr},
        // the narrow integer types refuse what they cannot hold
        TConvertCase{"W", I(65535), I(65535), nullptr},
        TConvertCase{"W", I(65536), {}, "65536 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
        TConvertCase{"W", I(-1), {}, "allowed range is 0 to 65535"},
        TConvertCase{"B", I(255), I(255), nullptr}, TConvertCase{"B", I(256), {}, "allowed range is 0 to 255"},
        TConvertCase{"Opt", I(-128), I(-128), nullptr}, TConvertCase{"Opt", I(127), I(127), nullptr},
        TConvertCase{"Opt", I(-129), {}, "allowed range is -128 to 127"},
        TConvertCase{"Opt", I(128), {}, "allowed range is -128 to 127"},
        // booleans
        TConvertCase{"Flag", T("True"), TFieldValue::Boolean(true), nullptr},
        TConvertCase{"Flag", T("0"), TFieldValue::Boolean(false), nullptr},
        TConvertCase{"Flag", I(2), TFieldValue::Boolean(true), nullptr},
        TConvertCase{"Flag", T("maybe"), {}, "'maybe' is not a valid boolean value for field 'Flag'"},
        // reals: invariant texts only
        TConvertCase{"F", T("1.5"), R(1.5), nullptr}, TConvertCase{"F", I(3), R(3), nullptr},
        TConvertCase{"F", T("1,5"), {}, "'1,5' is not a valid floating point value for field 'F'"},
        // dates drop the time of day; date-times keep it
        TConvertCase{"D", TFieldValue::DateTime(kDay + 0.75), TFieldValue::DateTime(kDay), nullptr},
        TConvertCase{"D", T("2024-05-17"), TFieldValue::DateTime(kDay), nullptr},
        TConvertCase{"DT", TFieldValue::DateTime(kDay + 0.75), TFieldValue::DateTime(kDay + 0.75), nullptr},
        TConvertCase{"D", T("17.5.24"), {}, "'17.5.24' is not a valid date for field 'D'"},
        // pictures are bytes and nothing else
        TConvertCase{"Pic", TFieldValue::Bytes("\x89PNG"), TFieldValue::Bytes("\x89PNG"), nullptr},
        TConvertCase{"Pic", T("x"), {}, "for field 'Pic'"},
        TConvertCase{"F", TFieldValue::Bytes("x"), {}, "Field 'F' cannot hold picture data"}));

struct TCeilingCase {
    int scale; // TCeilingField::kScaleNotSet: never set
    double input;
    double stored;
};

void PrintTo(const TCeilingCase &c, std::ostream *os) {
    if (c.scale == TCeilingField::kScaleNotSet)
        *os << "scale not set";
    else
        *os << "scale " << c.scale;
    *os << ", " << NumberText(c.input);
}

class DataSetColumnsCeiling : public ::testing::TestWithParam<TCeilingCase> {};

// The same input is written once as a real and once as invariant text, and both must store the
// same rounded value, before and after the post.
TEST_P(DataSetColumnsCeiling, RoundsStoredRealsUpAtTheScale) {
    const TCeilingCase &c = GetParam();
    TDataSet ds;
    TCeilingField &weight = ds.AddCeilingColumn("Weight");
    if (c.scale != TCeilingField::kScaleNotSet)
        weight.SetScale(c.scale);
    ds.CreateDataSet();
    ds.Append();
    weight.SetAsFloat(c.input);
    EXPECT_DOUBLE_EQ(weight.AsFloat(), c.stored);
    // the same rule applies to texts and survives the post
    weight.SetAsString(textformat::FloatToInvariant(c.input));
    ds.Post();
    EXPECT_DOUBLE_EQ(weight.AsFloat(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSetColumnsCeiling,
                         ::testing::Values(TCeilingCase{TCeilingField::kScaleNotSet, 2.0004, 2.001},
                                           TCeilingCase{3, 2.0004, 2.001}, TCeilingCase{3, 2.000005, 2.0},
                                           TCeilingCase{2, 1.2305, 1.24}, TCeilingCase{2, -1.2311, -1.24},
                                           TCeilingCase{0, 7.2, 8.0}, TCeilingCase{2, 0.29, 0.29}));

TEST(DataSetColumns, CeilingScaleReadsThreeUntilSetAndNonFiniteStoresNull) {
    TDataSet ds;
    TCeilingField &c = ds.AddCeilingColumn("C");
    // RawScale reports the stored setting while Scale reports the scale actually used; the two
    // differ until SetScale is called.
    EXPECT_EQ(c.RawScale(), 99);
    EXPECT_EQ(c.Scale(), 3);
    c.SetScale(1);
    EXPECT_EQ(c.Scale(), 1);
    // A scale of 16 is refused.
    EXPECT_FALSE(ErrorOf([&] { c.SetScale(16); }).isEmpty());
    ds.CreateDataSet();
    ds.Append();
    c.SetAsFloat(1.0);
    // The cell is first set to 1.0 so that the check shows a non-finite value clearing a stored
    // number to null.
    c.SetAsFloat(NAN);
    EXPECT_TRUE(c.IsNull());
    c.SetAsFloat(1.0);
    c.SetAsFloat(INFINITY);
    EXPECT_TRUE(c.IsNull());
}

TEST(DataSetColumns, NullReadsAsNeutralValues) {
    TTypedTable t;
    // Null reads as empty text, zero, false and zero date, and a null cell formats as empty
    // display text.
    for (const char *name : {"S", "I", "Flag", "F", "D"}) {
        TDataColumn &c = t.ds.FieldByName(name);
        EXPECT_TRUE(c.IsNull()) << name;
        EXPECT_EQ(c.AsString(), QString()) << name;
        EXPECT_EQ(c.AsFloat(), 0.0) << name;
        EXPECT_EQ(c.AsInteger(), 0) << name;
        EXPECT_FALSE(c.AsBoolean()) << name;
        EXPECT_EQ(c.AsDateTime(), 0.0) << name;
        EXPECT_EQ(c.DisplayText(), QString()) << name;
    }
}

TEST(DataSetColumns, TypedReadsConvertBetweenKinds) {
    TTypedTable t;
    t.ds.FieldByName("F").SetAsFloat(2.5);
    t.ds.FieldByName("S").SetAsString("7");
    t.ds.FieldByName("Flag").SetAsBoolean(true);
    // Reading 2.5 as an integer uses the same half-to-even rule as storing it.
    EXPECT_EQ(t.ds.FieldByName("F").AsInteger(), 2); // half to even
    EXPECT_EQ(t.ds.FieldByName("S").AsInteger(), 7);
    EXPECT_DOUBLE_EQ(t.ds.FieldByName("S").AsFloat(), 7.0);
    EXPECT_EQ(t.ds.FieldByName("Flag").AsString(), "True");
    EXPECT_EQ(t.ds.FieldByName("Flag").AsInteger(), 1);
    t.ds.FieldByName("S").SetAsString("x");
    // Reading a text cell as a number parses on every read, so text that is not a number fails at
    // the read, not when it is stored.
    EXPECT_EQ(ErrorOf([&] { t.ds.FieldByName("S").AsFloat(); }), "'x' is not a valid floating point value for field 'S'");
}

TEST(DataSetColumns, DisplayAndEditTextsFollowThePicturesAndTheHandler) {
    TLocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    TTypedTable t;
    TDataColumn &f = t.ds.FieldByName("F");
    f.SetDisplayFormat("#####0.000");
    f.SetAsFloat(2.12345);
    EXPECT_EQ(f.DisplayText(), "2.123");
    // Without an edit picture, Text gives the full value while DisplayText applies the display
    // picture.
    EXPECT_EQ(f.Text(), "2.12345") << "the edit text keeps every digit without an edit picture";
    f.SetEditFormat("0.0");
    EXPECT_EQ(f.Text(), "2.1");

    TDataColumn &d = t.ds.FieldByName("D");
    d.SetAsDateTime(kDay);
    // With no display picture, a date uses the short date format of the locale set by the guard.
    EXPECT_EQ(d.DisplayText(), "17/05/2024");
    d.SetDisplayFormat("mm/yyyy");
    EXPECT_EQ(d.DisplayText(), "05/2024");

    std::vector<bool> calls;
    // The handler receives true when called for DisplayText and false when called for Text, which
    // the calls vector records in order.
    f.OnGetText = [&calls](TDataColumn &column, QString &text, bool displayText) {
        calls.push_back(displayText);
        text = displayText ? QStringLiteral("<%1>").arg(column.AsFloat()) : QStringLiteral("edit");
    };
    EXPECT_EQ(f.DisplayText(), "<2.12345>");
    EXPECT_EQ(f.Text(), "edit");
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    // the handler starts from the formatted text
    f.OnGetText = [](TDataColumn &, QString &text, bool displayText) {
        if (displayText)
            text += QStringLiteral(" m");
    };
    EXPECT_EQ(f.DisplayText(), "2.123 m");
    EXPECT_EQ(f.Text(), "2.1");
}

// SetText reads the user's locale, while SetValue with text reads the invariant form.
TEST(DataSetColumns, SetTextReadsTheUserLocale) {
    TLocaleGuard locale(QLocale(QLocale::German, QLocale::Germany));
    TTypedTable t;
    TDataColumn &f = t.ds.FieldByName("F");
    f.SetText("1,5");
    EXPECT_DOUBLE_EQ(f.AsFloat(), 1.5);
    f.SetText("");
    EXPECT_TRUE(f.IsNull());
    EXPECT_EQ(ErrorOf([&] { f.SetText("1,5x"); }), "'1,5x' is not a valid floating point value for field 'F'");

    TDataColumn &d = t.ds.FieldByName("D");
    d.SetText("17.05.2024");
    EXPECT_EQ(d.Value(), TFieldValue::DateTime(kDay));
    // Blank positions of a date mask count as empty input and store null.
    d.SetText("  .  .    "); // an empty date mask
    EXPECT_TRUE(d.IsNull());
    // An impossible date such as 31 February is refused, not rolled over into the next month.
    EXPECT_FALSE(ErrorOf([&] { d.SetText("31.02.2024"); }).isEmpty());

    TDataColumn &dt = t.ds.FieldByName("DT");
    dt.SetText("17.05.2024 18:00:00");
    // 18:00 is three quarters of a day, so the stored value is kDay + 0.75.
    EXPECT_DOUBLE_EQ(dt.AsDateTime(), kDay + 0.75);
}

TEST(DataSetColumns, SetTextHandlerReplacesTheParsing) {
    TTypedTable t;
    TDataColumn &opt = t.ds.FieldByName("Opt");
    opt.OnSetText = [](TDataColumn &column, const QString &text) {
        column.SetAsInteger(text == QLatin1String("Movable") ? 1 : 0);
    };
    // With OnSetText assigned, the text is passed to the handler and is not parsed as a number at
    // all.
    opt.SetText("Movable");
    EXPECT_EQ(opt.AsInteger(), 1);
}

TEST(DataSetColumns, WritesAreRefusedOutsideEditingAndOnReadOnlyColumns) {
    TDataSet ds;
    ds.AddColumn("Name", TColumnType::WideString, 20);
    TDataColumn &locked = ds.AddColumn("Locked", TColumnType::Integer);
    locked.SetReadOnly(true);
    locked.SetDisplayLabel("Locked value");
    TDataColumn &calc = ds.AddColumn("Calc", TColumnType::Float, 0, TColumnKind::Calculated);
    TDataColumn &internal = ds.AddColumn("Internal", TColumnType::Float, 0, TColumnKind::InternalCalc);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("Name").SetAsString("a");
    ds.Post();

    // Once the row is posted the dataset is in browse state, and every write is refused until
    // Edit.
    EXPECT_EQ(ErrorOf([&] { ds.FieldByName("Name").SetAsString("b"); }), "Dataset not in edit or insert mode");
    ds.Edit();
    // The error names the display label, not the field name, when one is set.
    EXPECT_EQ(ErrorOf([&] { locked.SetAsInteger(1); }), "Field 'Locked value' cannot be modified");
    EXPECT_EQ(ErrorOf([&] { calc.SetAsFloat(1); }), "Field 'Calc' cannot be modified");
    // Internal calculated columns are read-only by default, and calculated columns refuse writes
    // too.
    EXPECT_TRUE(internal.ReadOnly());
    EXPECT_EQ(ErrorOf([&] { internal.SetAsFloat(1); }), "Field 'Internal' cannot be modified");
    EXPECT_EQ(ErrorOf([&] { ds.FieldByName("Name").SetAsString("b"); }), QString());
}

TEST(DataSetColumns, NamesAreFoundIgnoringCaseAndDefinedOnlyWhileClosed) {
    TDataSet ds("Cldmain");
    TDataColumn &a = ds.AddColumn("YachtName", TColumnType::WideString, 50);
    // The aggregate is accepted even though no Weight column exists, because column names are
    // resolved only on evaluation.
    ds.AddAggregate("Total", "sum(Weight)+0");
    EXPECT_EQ(ds.FindField("yachtname"), &a);
    EXPECT_EQ(ds.FindField("TOTAL")->FieldKind(), TColumnKind::Aggregate);
    EXPECT_EQ(ds.FindField("Nope"), nullptr);
    EXPECT_EQ(ErrorOf([&] { ds.FieldByName("Nope"); }), "Field 'Nope' not found");
    // Duplicate names are detected ignoring case, just as lookups are.
    EXPECT_EQ(ErrorOf([&] { ds.AddColumn("YACHTNAME", TColumnType::Integer); }), "Duplicate field name 'YACHTNAME'");
    EXPECT_EQ(a.DisplayLabel(), "YachtName");
    ds.CreateDataSet();
    // Columns can be added only while the dataset is closed, and a refused addition leaves no
    // column behind.
    EXPECT_FALSE(ErrorOf([&] { ds.AddColumn("Late", TColumnType::Integer); }).isEmpty());
    EXPECT_EQ(ds.FindField("Late"), nullptr);
}

TEST(DataSetColumns, MovingAColumnChangesItsIndexNotItsValues) {
    TDataSet ds;
    TDataColumn &a = ds.AddColumn("A", TColumnType::Integer);
    TDataColumn &b = ds.AddColumn("B", TColumnType::Integer);
    TDataColumn &c = ds.AddColumn("C", TColumnType::Integer);
    ds.CreateDataSet();
    ds.Append();
    a.SetAsInteger(1);
    b.SetAsInteger(2);
    c.SetAsInteger(3);
    ds.Post();
    // SetIndex moves C to position 0 and shifts A and B up by one. CellValue takes the new index,
    // and each column keeps its own values.
    c.SetIndex(0);
    EXPECT_EQ(&ds.Fields(0), &c);
    EXPECT_EQ(&ds.Fields(1), &a);
    EXPECT_EQ(b.Index(), 2);
    EXPECT_EQ(ds.CellValue(0, 0), I(3));
    EXPECT_EQ(a.AsInteger(), 1);
}

TEST(DataSetColumns, ValidCharsRestrictOnlyWhenSet) {
    TDataColumn col("Deductible", TColumnType::Byte);
    // With no valid characters set, every character is accepted.
    EXPECT_TRUE(col.IsValidChar('x'));
    col.SetValidChars(QStringLiteral("01"));
    EXPECT_TRUE(col.IsValidChar('1'));
    EXPECT_FALSE(col.IsValidChar('2'));
    // Once a set is given, only its characters pass, and any other character, even one outside
    // ASCII, is refused.
    EXPECT_FALSE(col.IsValidChar(QChar(0x263A)));
}

TEST(DataSetColumns, DefaultsFollowTheType) {
    TDataColumn text("T", TColumnType::WideString, 30);
    TDataColumn real("R", TColumnType::Float);
    TDataColumn internal("X", TColumnType::Float, 0, TColumnKind::InternalCalc);
    // Text columns align left and numeric columns align right, and a text column's display width
    // defaults to its size.
    EXPECT_EQ(text.Alignment(), TColumnAlignment::Left);
    EXPECT_EQ(real.Alignment(), TColumnAlignment::Right);
    EXPECT_EQ(text.DisplayWidth(), 30);
    EXPECT_FALSE(real.ReadOnly());
    EXPECT_TRUE(internal.ReadOnly());
    EXPECT_TRUE(internal.IsCalculated());
}

} // namespace
