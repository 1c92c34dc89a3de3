// The bytes a record saves. Saving into the document the record was loaded
// from (or last saved to) keeps the elements already there and replaces only
// changed values; the bytes must be exactly those of a save into a document
// whose INPUT holds no elements yet, whatever the document held before.

#include "../qt_printers.h"

#include "record/dat_record.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QString kExamples = QStringLiteral(RAV_TEST_DATA_DIR "/../../examples");

QByteArray ReadExample(const QString &name) {
    QFile f(kExamples + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the record saves into a copy of `text` whose INPUT has lost its
// element children (every element of INPUT written anew).
QByteArray FreshSave(TZanDatRecord &r, const QByteArray &text) {
    xml::Document doc = xml::Document::parseText(text, QStringLiteral("fresh"));
    if (xml::Node input = doc.root().firstChildElement("INPUT"))
        while (xml::Node c = input.firstChildElement())
            c.remove();
    r.SaveToXML(doc.root());
    return doc.toBytes();
}

// What the record saves into its own document.
QByteArray OwnSave(TZanDatRecord &r) {
    r.SaveToXML();
    return r.xmlDat.toBytes();
}

class SaveBytesTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

// Every example: the save into the loaded document equals the save into an
// emptied one, saving again changes nothing, and a file of the current
// version is written back byte for byte.
TEST_P(SaveBytesTest, SavedIntoItsOwnDocumentAsIntoAnEmptyOne) {
    const QString name = QString::fromLatin1(GetParam());
    const QByteArray original = ReadExample(name);
    ASSERT_FALSE(original.isEmpty()) << name.toStdString();
    TZanDatRecord r;
    r.LoadDatFromBytes(original, name);
    const bool current = r.Version == r.CurrentDataVersion();
    EXPECT_EQ(current, name != QLatin1String("Osprey_2019.dxt"));

    const QByteArray own = OwnSave(r);
    EXPECT_EQ(own, FreshSave(r, original));
    EXPECT_EQ(OwnSave(r), own) << "a second save";
    if (current) {
        EXPECT_EQ(own, original) << "the example as this program writes it";
    }

    // load what was saved and save it again: the same bytes
    TZanDatRecord again;
    again.LoadDatFromBytes(own, name);
    EXPECT_EQ(OwnSave(again), own);
}

INSTANTIATE_TEST_SUITE_P(Examples, SaveBytesTest,
                         ::testing::Values("Aurora.dxt", "Kittiwake.dxt", "Osprey_2019.dxt"));

// After edits (values changed, cleared, set; table rows deleted) the save
// into the document holding the previous save equals a fresh one; so does a
// save with more rows into a document with fewer.
TEST(SaveBytes, EditsBetweenSaves) {
    QLocale::setDefault(QLocale::c());
    const QByteArray original = ReadExample(QStringLiteral("Aurora.dxt"));
    TZanDatRecord r;
    r.LoadDatFromBytes(original, QStringLiteral("Aurora.dxt"));
    OwnSave(r);

    r.GetDatField(QStringLiteral("YachtName"))->SetAsString(QStringLiteral("Aurora & \"Co\" <II>"));
    r.GetDatField(QStringLiteral("LOA"))->SetAsFloat(12.3456);
    r.GetDatField(QStringLiteral("Class"))->Clear();
    r.GetDatField(QStringLiteral("CREW"))->SetAsFloat(0.1 + 0.2);
    int deleted = 0;
    for (int i = 0; i < r.Sails().Count(); ++i) {
        TSailRecord &t = r.Sails().Sails(i);
        if (t.RowCount() > 1) {
            t.DataSet.First();
            t.DataSet.Delete();
            ++deleted;
        }
    }
    for (int i = 0; i < r.Inventory().Count(); ++i) {
        TInvRecord &t = r.Inventory().Invs(i);
        if (t.RowCount() > 0) {
            t.DataSet.Last();
            t.DataSet.Delete();
            ++deleted;
        }
    }
    ASSERT_GT(deleted, 1);
    const QByteArray own = OwnSave(r);
    EXPECT_EQ(own, FreshSave(r, original));
    EXPECT_NE(own, original);
    EXPECT_TRUE(own.contains("value=\"Aurora &amp; &quot;Co&quot; &lt;II&gt;\""));

    // the full tables saved into the document of the shorter ones
    TZanDatRecord full;
    full.LoadDatFromBytes(original, QStringLiteral("Aurora.dxt"));
    full.SaveToXML(r.xmlDat.root());
    EXPECT_EQ(r.xmlDat.toBytes(), original);
}

// Documents whose INPUT holds what this program never writes: the kept
// elements are put right, what is not kept goes, the other children stay
// ahead of the written elements.
TEST(SaveBytes, WhateverTheDocumentHeldBefore) {
    QLocale::setDefault(QLocale::c());
    const char *bodies[] = {
        // a comment and a text between fields; a processing instruction
        R"(<FIELD fieldname="YachtName" value="A"/><!-- note --><FIELD fieldname="LOA" value="12"/>text<?pi x?>)",
        // extra, missing and reordered attributes; a stale value; a text child
        R"(<FIELD fieldname="CertNo" value="X" extra="1"/><FIELD value="1" fieldname="RefNo"/>)"
        R"(<FIELD fieldname="RevalAuth"/><FIELD fieldname="Measurer" value="M">inner<b/></FIELD>)",
        // a name in another case, a namespaced element, a marker of the migration
        R"(<field fieldname="CertNo" value="Y"/><p:FIELD xmlns:p="urn:x" fieldname="CertNo"/>)"
        R"(<FIELD fieldname="CertNo" value="Z" _new_="1"/>)",
        // an attribute value with a character reference, a namespaced attribute
        R"(<FIELD fieldname="CertNo" value="a&amp;b&#10;c"/><FIELD xmlns:q="urn:q" q:fieldname="RefNo" fieldname="RefNo"/>)",
        // tables of an earlier shape: rows, fields and attributes out of place
        R"(<SAILS x="1"><SAIL SailCode="??"><RECORD><FIELD fieldname="Q" value="1"/></RECORD></SAIL><!--c--></SAILS>)"
        R"(<INVENTORY><INVITEM InvCode="_solid" more="2"><RECORD deductible="True"><FIELD/></RECORD></INVITEM>)"
        R"(<aggregate/></INVENTORY><JCLASS tmult="2"/><performancefeatures/><OTHER/>)",
        // nothing at all
        "",
    };
    const QByteArray example = ReadExample(QStringLiteral("Aurora.dxt"));
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        const QByteArray text =
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZAN><INPUT version=\"2026\" keep=\"me\">") + body +
            "</INPUT><OUTPUT><x/></OUTPUT></ZAN>";
        TZanDatRecord r;
        r.LoadDatFromBytes(example, QStringLiteral("Aurora.dxt"));
        r.xmlDat = xml::Document::parseText(text, QStringLiteral("prior"));
        const QByteArray own = OwnSave(r);
        EXPECT_EQ(own, FreshSave(r, text));
        EXPECT_TRUE(own.contains("<OUTPUT>")) << own.left(200).constData();
        EXPECT_EQ(OwnSave(r), own);
    }
}

} // namespace
