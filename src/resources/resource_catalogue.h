#pragma once
// The catalogue of embedded documents: field definitions, migration, diagram and
// report stylesheets. A copy of a document placed next to the executable, named
// with the digit 1 before the extension (DatFields1.xml), replaces the embedded
// one on every Get.

#include "xml/xml_document.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <mutex>

enum class TZANXMLResourceEnum : int {
    xsl_Certificate_ZAN,
    xsl_Certificate_SY,
    xsl_Certificate_MU,
    xml_DatFields,
    xml_Control,
    xsl_BoatDrawing,
    xsl_ClubPrint,
    xsl_Output,
    xsl_PolarPlot,
    xsl_HXTOut,
    xsl_PrintDxt,
    xsl_StabCert,
    xsl_PrintSails,
    xsl_TargetSpeeds,
    xsl_DSVOut,
    xsl_IRCOut,
    xsl_IRCOut_csv,
    xsl_SYDrawing,
    xsl_IRCXLS_Mappings,
    xml_SYAppFields,
    xsl_IRC2ZAN,
    xsl_MHDrawing,
    xsl_PostProcessOutput,
    xsl_SVGSpeedGuide,
    xsl_VPPReport,
    xsl_InventoryMigrate,
    xsl_Expedition,
    xsl_Certificate_2023,
    xsl_DataFieldsMigrate,
    xsl_JCACertificate,
    xsl_Certificate_2024,
    xsl_SVGSpeedGuide_2024,
    xsl_LightCertificate,
    xsl_Certificate_2025,
    xsl_SVGSpeedGuide_2025,
    xsl_ClubPrint_2025,
};

constexpr int kXMLResourceCount = 36;

namespace resources {

// The enumeration identifier ("xsl_BoatDrawing").
QString EnumName(TZANXMLResourceEnum value);
// "BoatDrawing.xsl": the name from its fifth character, a dot, its first three characters.
QString FileName(TZANXMLResourceEnum value);
// "BOATDRAWING": the file name without extension, upper case.
QString ResourceName(TZANXMLResourceEnum value);
// "BoatDrawing1.xsl": the file name with the digit 1 before the extension.
QString OverrideFileName(TZANXMLResourceEnum value);

} // namespace resources

using TXmlDocumentPtr = std::shared_ptr<const xml::Document>;

struct TZANXMLResource {
    QString Filename;
    TXmlDocumentPtr document;   // null while not loaded
    QByteArray overrideBytes;   // the override text the document was read from, if any
};

class TResourceDM {
public:
    // The process-wide catalogue, created on first use.
    static TResourceDM &Instance();

    // The document of a catalogue value after the override check. Raises
    // "file \"%s\" not found" when nothing embedded and no file next to the executable.
    TXmlDocumentPtr Get(TZANXMLResourceEnum value);

    // The data version read from the field definitions' root (0 when unreadable).
    double DefinitionsVersion();

    // A raw embedded resource, Base64 without line breaks (empty when there is none).
    QString ResourceBase64(const QString &resourceName) const;

    QStringList Terms;

    // Forget every loaded and overridden document (tests).
    void Reset();

private:
    TResourceDM();
    void LoadEmbedded(int index);

    std::array<TZANXMLResource, kXMLResourceCount> FEntries;
    std::array<bool, kXMLResourceCount> FEmbeddedTried{};
    double FDefinitionsVersion = 0;
    bool FVersionRead = false;
    std::recursive_mutex FMutex;
};

// Reads the data version from a definitions document's root `version`:
// invariant number, 0 when missing or unreadable.
double ReadDefinitionsVersion(const xml::Document &doc);
