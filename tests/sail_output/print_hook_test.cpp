// The per-row hook of the print document: the sail drawings add each sail
// row's `svg` through it; a row whose figure fails gets `error` and the rest
// of the document still prints.

#include "record/dat_record.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Installs a hook for one test and puts the previous one back.
struct THookGuard {
    // SetPrintRowHook swaps in the new hook and returns the one it replaced, which is kept here so
    // the destructor can put it back. The hook is set on TSailRecord itself, not on one record. A
    // hook left in place would be called by later tests and would reach the locals of a test that
    // has already ended.
    explicit THookGuard(TPrintRowHook hook) : FPrevious(TSailRecord::SetPrintRowHook(std::move(hook))) {}
    // Runs when the test's scope ends, also after an ASSERT has returned early, so each test
    // leaves the previous hook in place.
    ~THookGuard() { TSailRecord::SetPrintRowHook(std::move(FPrevious)); }
    TPrintRowHook FPrevious;
};

// Returns the value of the first FIELD child whose fieldname matches exactly, or an empty QString
// when the row has no such field.
QString FieldText(const xml::Node &record, const char *name) {
    for (xml::Node f : xml::Children(record, "FIELD"))
        if (f.attribute("fieldname") == QLatin1String(name))
            return f.attribute("value");
    return QString();
}

// Holds the print document in the same object as the SAILS element and the RECORD nodes found in
// it.
struct TPrinted {
    xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
    xml::Node sails;
    std::vector<std::pair<QString, xml::Node>> rows;   // sail code, RECORD
};

// Writes the print XML under a fresh INPUT element, then walks INPUT/SAILS/SAIL/RECORD. Each
// RECORD is listed in document order with the SailCode of its SAIL, so the tests can index the
// rows in the order the hook saw them.
TPrinted Print(TZanDatRecord &r) {
    TPrinted p;
    r.SaveToPrintXML(p.doc.root().appendChild("INPUT"), {});
    p.sails = p.doc.root().firstChildElement("INPUT").firstChildElement("SAILS");
    for (xml::Node sail : xml::Children(p.sails, "SAIL"))
        for (xml::Node row : xml::Children(sail, "RECORD"))
            p.rows.emplace_back(sail.attribute("SailCode"), row);
    return p;
}

class PrintHook : public ::testing::Test {
protected:
    void SetUp() override { record.LoadDat(QStringLiteral(RAV_SOURCE_DIR "/examples/Aurora.dxt")); }
    TZanDatRecord record;
};

TEST_F(PrintHook, EveryRowGetsWhatTheHookWritesAfterItsFields) {
    std::vector<std::string> calls;
    // Records each call as code/row/SailId and leaves an svg that carries the table's code and the
    // id the hook read.
    THookGuard guard([&](const TSailRecord &table, int row, xml::Node rec) {
        // the table's fields read the row being written
        const QString id = table.FindSailField("SailId")->AsString();
        calls.push_back(table.SailCode().toStdString() + "/" + std::to_string(row) + "/" + id.toStdString());
        xml::Node svg = rec.appendChild("svg");
        svg.setAttribute("sail", table.SailCode());
        svg.setAttribute("id", id);
    });
    const TPrinted p = Print(record);
    // The example record must print at least six rows, and the hook must have run exactly once per
    // printed row.
    ASSERT_GE(p.rows.size(), 6u);
    ASSERT_EQ(calls.size(), p.rows.size());
    std::map<QString, int> perTable;
    for (size_t i = 0; i < p.rows.size(); ++i) {
        const auto &[code, rec] = p.rows[i];
        // Counts rows per sail code in document order, which gives the index within its table that
        // the hook should have received. For example, rows main, main, jib give 0, 1, 0.
        const int row = perTable[code]++;
        const std::vector<xml::Node> children = rec.childElements();
        ASSERT_FALSE(children.empty());
        // FIELDs first, then exactly one svg, last
        EXPECT_EQ(children.back().name(), "svg");
        EXPECT_EQ(rec.childElements("svg").size(), 1u);
        // Equal counts mean the record holds nothing but its FIELDs and the one svg.
        EXPECT_EQ(children.size(), rec.childElements("FIELD").size() + 1);
        EXPECT_EQ(children.back().attribute("id"), FieldText(rec, "SailId"));
        // Comparing by position also checks that the hook ran in the same order as the rows appear
        // in the document.
        EXPECT_EQ(calls[i], (code + "/" + QString::number(row) + "/" + FieldText(rec, "SailId")).toStdString());
        EXPECT_FALSE(children.back().hasAttribute("error"));
    }
}

TEST_F(PrintHook, AFailingFigureMarksItsRowAndTheDocumentStillPrints) {
    THookGuard guard([&](const TSailRecord &table, int row, xml::Node rec) {
        // Only the first mainsail row and the second jib row fail. The mainsail row throws
        // ERavError after writing part of its svg; the jib row throws a standard exception before
        // writing anything.
        if (table.SailKind == TSailKind::skMain && row == 0) {
            // drawn in part, then failed: what was drawn stays
            xml::Node svg = rec.appendChild("svg");
            svg.appendChild("g").setAttribute("class", QStringLiteral("rig"));
            throw ERavError(QStringLiteral("Error computing girth height, check mainsail girths (xa=xb)"));
        }
        if (table.SailKind == TSailKind::skJib && row == 1)
            throw std::runtime_error("not finite");   // failed before anything was written
        // Rows that do not fail leave an empty svg.
        rec.appendChild("svg");
    });
    const TPrinted p = Print(record);
    std::map<QString, int> perTable;
    int failed = 0;
    for (const auto &[code, rec] : p.rows) {
        const int row = perTable[code]++;
        const std::vector<xml::Node> svgs = rec.childElements("svg");
        // Every row has exactly one svg. For the jib row the printer supplies it, since the hook
        // threw before appending one. For the main row the error goes on the svg the hook had
        // already started.
        ASSERT_EQ(svgs.size(), 1u) << code.toStdString() << row;
        EXPECT_FALSE(rec.childElements("FIELD").empty());
        const QString error = svgs[0].attribute("error");
        // The skMain table prints with code main and skJib with code jib, so these branches match
        // the two rows the hook failed.
        if (code == QLatin1String("main") && row == 0) {
            EXPECT_EQ(error, "Error computing girth height, check mainsail girths (xa=xb)");
            EXPECT_EQ(svgs[0].childElements("g").size(), 1u);
            ++failed;
        } else if (code == QLatin1String("jib") && row == 1) {
            EXPECT_EQ(error, "not finite");
            ++failed;
        } else {
            EXPECT_FALSE(svgs[0].hasAttribute("error")) << code.toStdString() << row;
        }
    }
    // Exactly the two rows the hook threw on carry an error.
    EXPECT_EQ(failed, 2);
    // the tables after the failing ones are all there
    EXPECT_GT(perTable[QStringLiteral("sym_spin")] + perTable[QStringLiteral("asym_spin")], 0);
    // The printed row count equals the sum of RowCount over every sail table, so no table was
    // skipped after a failure.
    EXPECT_EQ(static_cast<int>(p.rows.size()), [&] {
        int n = 0;
        for (int i = 0; i < record.Sails().Count(); ++i)
            n += record.Sails().Sails(i).RowCount();
        return n;
    }());
}

TEST_F(PrintHook, OnlyThePrintDocumentCallsTheHookAndFullmIsThere) {
    int calls = 0;
    THookGuard guard([&](const TSailRecord &, int, xml::Node) { ++calls; });
    // Saving the ordinary XML must neither call the hook nor write a fullm attribute.
    record.SaveToXML();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(record.xmlDat.toBytes().contains("fullm"));
    const TPrinted p = Print(record);
    EXPECT_EQ(calls, static_cast<int>(p.rows.size()));
    int headsails = 0;
    // Only jib RECORDs carry fullm. It is 1 when the five girth fields JH, JGT, JGU, JGM and JGL
    // sum above zero, and 0 otherwise; for example, five empty fields read as 0 each and give 0.
    for (const auto &[code, rec] : p.rows) {
        if (code != QLatin1String("jib")) {
            EXPECT_FALSE(rec.hasAttribute("fullm"));
            continue;
        }
        ++headsails;
        double girths = 0;
        for (const char *name : {"JH", "JGT", "JGU", "JGM", "JGL"})
            girths += FieldText(rec, name).toDouble();
        EXPECT_EQ(rec.attribute("fullm"), girths > 0 ? "1" : "0");
    }
    // The example yacht has more than one headsail row, so fullm is checked on more than one row.
    EXPECT_GT(headsails, 1);
}

TEST_F(PrintHook, SetReturnsTheHookItReplaces) {
    int a = 0, b = 0;
    const TPrintRowHook first = [&](const TSailRecord &, int, xml::Node) { ++a; };
    // The guard installs first and, when the test ends, restores whatever was set before it, so
    // the nullptr set below does not outlive the test.
    THookGuard guard(first);
    // Replacing first returns first itself, and it is still callable.
    TPrintRowHook previous = TSailRecord::SetPrintRowHook([&](const TSailRecord &, int, xml::Node) { ++b; });
    ASSERT_TRUE(previous);
    // Calling the returned hook directly, with the main table, row 0 and an empty node, runs
    // first's body and only that.
    previous(*record.Sails().Sail(TSailKind::skMain), 0, xml::Node());
    EXPECT_EQ(a, 1);
    Print(record);
    // Printing now calls only the replacement; first's counter stays at 1.
    EXPECT_EQ(a, 1);
    EXPECT_GT(b, 0);
    // An empty hook is accepted. Printing then calls nothing and adds no svg to any row.
    TSailRecord::SetPrintRowHook(nullptr);
    const TPrinted none = Print(record);   // no hook: nothing called, nothing added
    ASSERT_FALSE(none.rows.empty());
    for (const auto &[code, rec] : none.rows)
        EXPECT_TRUE(rec.childElements("svg").empty()) << code.toStdString();
}

} // namespace
