// The catalogue of embedded documents: names, override files next to the
// executable, the definitions version and raw Base64 access.

#include "resources/resource_catalogue.h"

#include "core/program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

// Converting to std::string makes gtest print the text in failure messages.
std::string S(const QString &s) { return s.toStdString(); }

using E = TZANXMLResourceEnum;

// True only when the open succeeds and every byte is written. WriteOnly on a QFile truncates
// existing content.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every test starts from an empty catalogue looking into a folder of its own.
class CatalogueTest : public ::testing::Test {
protected:
    // Pointing the executable folder at the temporary directory makes the files each test places
    // the ones the catalogue looks for. Resetting the singleton keeps documents cached by earlier
    // tests from leaking in.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FSavedFolder = program::ExecutableFolder();
        program::SetExecutableFolder(FDir.path());
        TResourceDM::Instance().Reset();
    }
    // The reset after restoring matters for later plain TEST cases, such as the Base64 ones, which
    // have no fixture of their own and would otherwise see documents cached from the deleted
    // temporary folder.
    void TearDown() override {
        program::SetExecutableFolder(FSavedFolder);
        TResourceDM::Instance().Reset();
    }

    QString folderFile(const QString &name) const { return QDir(FDir.path()).filePath(name); }
    // An ASSERT inside a void helper only leaves the helper, but a failed write still marks the
    // test as failed.
    void place(const QString &name, const QByteArray &bytes) const { ASSERT_TRUE(writeFile(folderFile(name), bytes)); }
    // Get's result is dereferenced without a check, so this is only used where a document must
    // come back.
    static QString rootName(E value) { return TResourceDM::Instance().Get(value)->root().name(); }

    QTemporaryDir FDir;
    QString FSavedFolder;
};

// These subclasses only group the tests by name. Both share CatalogueTest's setup and teardown.
class ResourceGet : public CatalogueTest {};
class ResourceVersion : public CatalogueTest {};

} // namespace

// -------------------------------------------------------------------- names

TEST(ResourceNames, DerivedFromTheIdentifier) {
    // The rows show the naming rule. The file name is the identifier without its xml_ or xsl_
    // prefix, plus that extension. The resource name is the same stem in upper case. The override
    // file inserts 1 before the extension, so xsl_SVGSpeedGuide_2025 gives
    // SVGSpeedGuide_20251.xsl.
    struct Case {
        E value;
        const char *enumName, *file, *resource, *override;
    };
    const Case cases[] = {
        {E::xsl_Certificate_ZAN, "xsl_Certificate_ZAN", "Certificate_ZAN.xsl", "CERTIFICATE_ZAN", "Certificate_ZAN1.xsl"},
        {E::xml_DatFields, "xml_DatFields", "DatFields.xml", "DATFIELDS", "DatFields1.xml"},
        {E::xml_Control, "xml_Control", "Control.xml", "CONTROL", "Control1.xml"},
        {E::xsl_BoatDrawing, "xsl_BoatDrawing", "BoatDrawing.xsl", "BOATDRAWING", "BoatDrawing1.xsl"},
        {E::xsl_IRCOut_csv, "xsl_IRCOut_csv", "IRCOut_csv.xsl", "IRCOUT_CSV", "IRCOut_csv1.xsl"},
        {E::xml_SYAppFields, "xml_SYAppFields", "SYAppFields.xml", "SYAPPFIELDS", "SYAppFields1.xml"},
        {E::xsl_IRC2ZAN, "xsl_IRC2ZAN", "IRC2ZAN.xsl", "IRC2ZAN", "IRC2ZAN1.xsl"},
        {E::xsl_SVGSpeedGuide_2025, "xsl_SVGSpeedGuide_2025", "SVGSpeedGuide_2025.xsl", "SVGSPEEDGUIDE_2025",
         "SVGSpeedGuide_20251.xsl"},
        {E::xsl_ClubPrint_2025, "xsl_ClubPrint_2025", "ClubPrint_2025.xsl", "CLUBPRINT_2025", "ClubPrint_20251.xsl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enumName);
        EXPECT_EQ(S(resources::EnumName(c.value)), c.enumName);
        EXPECT_EQ(S(resources::FileName(c.value)), c.file);
        EXPECT_EQ(S(resources::ResourceName(c.value)), c.resource);
        EXPECT_EQ(S(resources::OverrideFileName(c.value)), c.override);
    }
}

TEST(ResourceNames, AllValuesInOrder) {
    const char *const expected[] = {
        "xsl_Certificate_ZAN", "xsl_Certificate_SY", "xsl_Certificate_MU", "xml_DatFields", "xml_Control",
        "xsl_BoatDrawing", "xsl_ClubPrint", "xsl_Output", "xsl_PolarPlot", "xsl_HXTOut", "xsl_PrintDxt",
        "xsl_StabCert", "xsl_PrintSails", "xsl_TargetSpeeds", "xsl_DSVOut", "xsl_IRCOut", "xsl_IRCOut_csv",
        "xsl_SYDrawing", "xsl_IRCXLS_Mappings", "xml_SYAppFields", "xsl_IRC2ZAN", "xsl_MHDrawing",
        "xsl_PostProcessOutput", "xsl_SVGSpeedGuide", "xsl_VPPReport", "xsl_InventoryMigrate", "xsl_Expedition",
        "xsl_Certificate_2023", "xsl_DataFieldsMigrate", "xsl_JCACertificate", "xsl_Certificate_2024",
        "xsl_SVGSpeedGuide_2024", "xsl_LightCertificate", "xsl_Certificate_2025", "xsl_SVGSpeedGuide_2025",
        "xsl_ClubPrint_2025",
    };
    // The compile-time length check, the runtime count and the three spot-checked ordinals
    // together pin the enum order. That lets the loop cast indices 0 to 35 straight to values.
    static_assert(std::size(expected) == 36);
    ASSERT_EQ(kXMLResourceCount, 36);
    static_assert(static_cast<int>(E::xml_DatFields) == 3 && static_cast<int>(E::xml_SYAppFields) == 19 &&
                  static_cast<int>(E::xsl_ClubPrint_2025) == 35);
    QStringList files, resourceNames;
    for (int i = 0; i < kXMLResourceCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(S(resources::EnumName(static_cast<E>(i))), expected[i]);
        files << resources::FileName(static_cast<E>(i));
        resourceNames << resources::ResourceName(static_cast<E>(i));
    }
    // removeDuplicates returns how many entries it dropped, so 0 means every file name and every
    // resource name is distinct.
    EXPECT_EQ(files.removeDuplicates(), 0);
    EXPECT_EQ(resourceNames.removeDuplicates(), 0);
    // Values just outside either end of the range give an empty name rather than an error.
    EXPECT_TRUE(resources::EnumName(static_cast<E>(kXMLResourceCount)).isEmpty());
    EXPECT_TRUE(resources::EnumName(static_cast<E>(-1)).isEmpty());
}

// ---------------------------------------------------------------------- Get

TEST_F(ResourceGet, EmbeddedDocuments) {
    struct Case {
        E value;
        const char *root;
    };
    const Case cases[] = {{E::xml_DatFields, "DATFIELDDEFS"}, {E::xml_SYAppFields, "SYAPPFIELDDEFS"},
                          {E::xml_Control, "CONTROLDEFS"}};
    // Each embedded definitions document must have its expected root and at least one child
    // element, not just an empty root.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.root);
        const TXmlDocumentPtr doc = TResourceDM::Instance().Get(c.value);
        ASSERT_TRUE(doc);
        EXPECT_EQ(S(doc->root().name()), c.root);
        EXPECT_FALSE(doc->root().firstChildElement().isNull());
        EXPECT_EQ(TResourceDM::Instance().Get(c.value), doc); // loaded once
    }
}

// The folder is checked on every Get without a Reset. At first there is no override, so the
// embedded root comes back, and an override placed afterwards takes effect immediately.
TEST_F(ResourceGet, OverrideIsSeenOnEveryGet) {
    EXPECT_EQ(S(rootName(E::xml_DatFields)), "DATFIELDDEFS");

    place("DatFields1.xml", "<OVERRIDE n='1'/>");
    const TXmlDocumentPtr first = TResourceDM::Instance().Get(E::xml_DatFields);
    EXPECT_EQ(S(first->root().name()), "OVERRIDE");
    EXPECT_EQ(S(first->root().attribute("n")), "1");
    EXPECT_EQ(TResourceDM::Instance().Get(E::xml_DatFields), first); // unchanged text: not read again

    // With the length unchanged, the reload cannot depend on the file size alone.
    place("DatFields1.xml", "<OVERRIDE n='2'/>"); // same length, other content
    EXPECT_EQ(S(TResourceDM::Instance().Get(E::xml_DatFields)->root().attribute("n")), "2");
    EXPECT_EQ(S(first->root().attribute("n")), "1"); // a document handed out stays as it was

    // only the value whose override it is changes
    EXPECT_EQ(S(rootName(E::xml_SYAppFields)), "SYAPPFIELDDEFS");

    // without the override the embedded document is back
    ASSERT_TRUE(QFile::remove(folderFile("DatFields1.xml")));
    EXPECT_EQ(S(rootName(E::xml_DatFields)), "DATFIELDDEFS");
}

// StabCert has no embedded document. The 1-suffixed override still wins over the plain file while
// it exists, and removing it falls back to the plain StabCert.xsl.
TEST_F(ResourceGet, OverrideForValueWithoutEmbeddedDocument) {
    place("StabCert1.xsl", "<FIRST/>");
    place("StabCert.xsl", "<PLAIN/>");
    EXPECT_EQ(S(rootName(E::xsl_StabCert)), "FIRST");
    place("StabCert1.xsl", "<SECOND/>");
    EXPECT_EQ(S(rootName(E::xsl_StabCert)), "SECOND");
    ASSERT_TRUE(QFile::remove(folderFile("StabCert1.xsl")));
    EXPECT_EQ(S(rootName(E::xsl_StabCert)), "PLAIN");
}

// For values with an embedded document, a file under the plain name is never consulted; only the
// 1-suffixed override replaces the embedded document.
TEST_F(ResourceGet, PlainFileIgnoredWhenEmbeddedDocumentLoaded) {
    place("DatFields.xml", "<PLAIN/>");
    place("Control.xml", "<PLAIN/>");
    place("PrintDxt.xsl", "<PLAIN/>");
    place("BoatDrawing.xsl", "<PLAIN/>");
    EXPECT_EQ(S(rootName(E::xml_DatFields)), "DATFIELDDEFS");
    EXPECT_EQ(S(rootName(E::xsl_PrintDxt)), "stylesheet");
    EXPECT_EQ(S(rootName(E::xsl_BoatDrawing)), "stylesheet");
    EXPECT_EQ(S(rootName(E::xml_Control)), "CONTROLDEFS");
}

// With nothing embedded, the plain file is read. A prefixed xsl:stylesheet root reports its local
// name, stylesheet.
TEST_F(ResourceGet, PlainFileUsedWhenNothingEmbedded) {
    place("StabCert.xsl", "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'/>");
    place("IRCOut_csv.xsl", "<CSV/>");
    EXPECT_EQ(S(rootName(E::xsl_StabCert)), "stylesheet");
    EXPECT_EQ(S(rootName(E::xsl_IRCOut_csv)), "CSV");
}

// For values with nothing embedded and no file present, the EFileError message quotes the folder
// and the plain file name joined by a slash, for example file "<tmp>/StabCert.xsl" not found.
TEST_F(ResourceGet, MissingFileMessageGivesFullPath) {
    const E values[] = {E::xsl_StabCert, E::xsl_PolarPlot, E::xsl_IRCOut_csv, E::xsl_ClubPrint_2025};
    for (E value : values) {
        SCOPED_TRACE(S(resources::EnumName(value)));
        // The two-argument arg fills %1 and %2 in one pass, so a folder path containing %2 is not
        // substituted a second time.
        const QString expected =
            QStringLiteral("file \"%1/%2\" not found").arg(FDir.path(), resources::FileName(value));
        try {
            TResourceDM::Instance().Get(value);
            // Reached only if Get returned normally. Any exception other than EFileError escapes,
            // and gtest fails the test.
            ADD_FAILURE() << "no error";
        } catch (const EFileError &e) {
            EXPECT_EQ(S(e.Message()), S(expected));
        }
    }
    // once the file is there it loads, without a restart
    place("StabCert.xsl", "<LATE/>");
    EXPECT_EQ(S(rootName(E::xsl_StabCert)), "LATE");
}

// The same ill-formed text, with B never closed, is tried three ways: as an override of an
// embedded definitions value, as an override of an embedded stylesheet, and as the plain file of a
// value with nothing embedded. Each error must contain the full path of the file actually read.
TEST_F(ResourceGet, IllFormedFilesNameTheirPath) {
    struct Case {
        E value;
        const char *file;
    };
    const Case cases[] = {{E::xml_DatFields, "DatFields1.xml"}, {E::xsl_PrintDxt, "PrintDxt1.xsl"},
                          {E::xsl_PolarPlot, "PolarPlot.xsl"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The failed parse must not be cached, because the mended file placed next is expected to
        // load.
        place(c.file, "<A>\n<B>\n</A>\n");
        try {
            TResourceDM::Instance().Get(c.value);
            ADD_FAILURE() << "no error";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.Message().contains(folderFile(c.file))) << S(e.Message());
        }
        // mended, it is read on the next Get
        place(c.file, "<MENDED/>");
        EXPECT_EQ(S(rootName(c.value)), "MENDED");
    }
}

// Out-of-range values on either side throw ERavError instead of looking for a file.
TEST_F(ResourceGet, UnknownValueRaises) {
    EXPECT_THROW(TResourceDM::Instance().Get(static_cast<E>(kXMLResourceCount)), ERavError);
    EXPECT_THROW(TResourceDM::Instance().Get(static_cast<E>(-1)), ERavError);
}

// ------------------------------------------------------------------ version

TEST_F(ResourceVersion, EmbeddedDefinitions) {
    // Without an override, the version comes from the embedded DatFields definitions.
    EXPECT_DOUBLE_EQ(TResourceDM::Instance().DefinitionsVersion(), 2026.0);
}

TEST_F(ResourceVersion, FromOverrideRoot) {
    struct Case {
        const char *root;
        double expected;
    };
    // The version is read from the root's version attribute. Surrounding spaces are tolerated, so
    // ' 2020.25 ' gives 2020.25. A missing attribute, an empty one, letters, NaN, inf or a comma
    // decimal all give 0.
    const Case cases[] = {
        {"<DATFIELDDEFS version='2019.5'/>", 2019.5}, {"<DATFIELDDEFS version=' 2020.25 '/>", 2020.25},
        {"<DATFIELDDEFS version='abc'/>", 0},         {"<DATFIELDDEFS version=''/>", 0},
        {"<DATFIELDDEFS/>", 0},                       {"<DATFIELDDEFS version='NaN'/>", 0},
        {"<DATFIELDDEFS version='nan'/>", 0},         {"<DATFIELDDEFS version='inf'/>", 0},
        {"<DATFIELDDEFS version='2019,5'/>", 0},      {"<DATFIELDDEFS version='2021'/>", 2021},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.root);
        // Resetting in each round keeps the previous case's cached document from hiding the new
        // text. The free function ReadDefinitionsVersion is checked on the same text, so both
        // routes must agree.
        TResourceDM::Instance().Reset();
        place("DatFields1.xml", c.root);
        EXPECT_DOUBLE_EQ(TResourceDM::Instance().DefinitionsVersion(), c.expected);
        EXPECT_DOUBLE_EQ(ReadDefinitionsVersion(xml::Document::parseText(c.root)), c.expected);
    }
}

// With no Reset between placements, DefinitionsVersion follows the current override as Get does,
// and it returns to 2026 once the file is gone.
TEST_F(ResourceVersion, FollowsTheOverride) {
    TResourceDM &dm = TResourceDM::Instance();
    EXPECT_DOUBLE_EQ(dm.DefinitionsVersion(), 2026.0);
    place("DatFields1.xml", "<DATFIELDDEFS version='2019.5'/>");
    EXPECT_DOUBLE_EQ(dm.DefinitionsVersion(), 2019.5);
    place("DatFields1.xml", "<DATFIELDDEFS version='2018.5'/>");
    // The Get in between shows that the document handed out and the version read from it agree.
    EXPECT_EQ(S(dm.Get(E::xml_DatFields)->root().attribute("version")), "2018.5");
    EXPECT_DOUBLE_EQ(dm.DefinitionsVersion(), 2018.5);
    ASSERT_TRUE(QFile::remove(folderFile("DatFields1.xml")));
    EXPECT_DOUBLE_EQ(dm.DefinitionsVersion(), 2026.0);
}

// ------------------------------------------------------------------- Base64

TEST(ResourceBase64, EmbeddedDocumentAsOneLine) {
    // ResourceBase64 is keyed by the upper-case resource name and returns the embedded bytes as
    // one unbroken line. Decoding with AbortOnBase64DecodingErrors shows it is strict Base64, and
    // the decoded bytes start with an XML declaration.
    const QString b64 = TResourceDM::Instance().ResourceBase64("DATFIELDS");
    ASSERT_FALSE(b64.isEmpty());
    EXPECT_FALSE(b64.contains('\n'));
    EXPECT_FALSE(b64.contains('\r'));
    const auto decoded = QByteArray::fromBase64Encoding(b64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded.decoded.startsWith("<?xml")) << decoded.decoded.left(40).toStdString();
    EXPECT_EQ(S(xml::Document::parseText(decoded.decoded).root().name()), "DATFIELDDEFS");

    const auto control = QByteArray::fromBase64(TResourceDM::Instance().ResourceBase64("CONTROL").toLatin1());
    EXPECT_EQ(S(xml::Document::parseText(control).root().name()), "CONTROLDEFS");
}

// Lookup needs the exact resource name of an embedded document. STABCERT has nothing embedded, and
// a file-style name is not accepted, so both give empty, like an unknown or empty name.
TEST(ResourceBase64, UnknownNameGivesEmpty) {
    for (const char *name : {"NOPE", "", "STABCERT", "DatFields.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(TResourceDM::Instance().ResourceBase64(QString::fromLatin1(name)).isEmpty());
    }
}
