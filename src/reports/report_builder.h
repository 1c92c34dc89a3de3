#pragma once
// The two HTML reports of a record: the measurement sheet (the record's print
// document through xsl_PrintDxt) and the sail list (a fresh data document of
// the record through xsl_PrintSails). The builders return the HTML text the
// report window shows; SaveToHTML writes such a text to a file.
//
// Each report stylesheet is compiled once per process and compiled again only
// when the catalogue hands out another document for it (an override file next
// to the executable placed, changed or removed).

#include "resources/resource_catalogue.h"
#include "xml/xml_document.h"
#include "xml/xsl_stylesheet.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <memory>

class TZanDatRecord;

namespace reports {

// The separators the stylesheets put into numbers (one character each; the
// thousands separator may be empty).
struct TReportSeparators {
    QString decimal = QStringLiteral(".");
    QString thousand = QStringLiteral(",");
    static TReportSeparators FromLocale(const QLocale &locale);
};

// The raw-data resource of the logo in the sheet's header.
inline constexpr const char *kCertLogoResource = "PNG_CERTLOGO_TRANSPARENT";

// The sheet's input: root "ZAN" with `decimalseparator`, `thousandseparator`
// and `zanyear`, the print document in "INPUT" (private data, feature
// options, null fields left out) and the logo in images/certlogo.
xml::Document MeasurementSheetDocument(TZanDatRecord &record, const TReportSeparators &separators);
// The sail list's input: root "ZAN" (separators as above) holding what the
// record writes to its data file now (its stored document is not used: its
// areas may be stale and, after a migration, its names old) and "temp" with a
// copy of the MaterialCode definition (with its FLAG children).
xml::Document SailListDocument(TZanDatRecord &record, const TReportSeparators &separators);

// The compiled report stylesheet of `which` (xsl_PrintDxt or xsl_PrintSails).
std::shared_ptr<const xml::Stylesheet> ReportStylesheet(TZANXMLResourceEnum which);
// How often a report stylesheet was compiled in this process (tests).
int ReportCompileCount();
// Transforms a prepared input document; the result as the stylesheet writes it (UTF-8).
QByteArray TransformReport(TZANXMLResourceEnum which, const xml::Document &input);

// The HTML of the measurement sheet and of the sail list. Errors of the
// transformation are raised with the stylesheet's message (and line).
QString MeasurementSheetHTML(TZanDatRecord &record, const QLocale &locale = QLocale::system());
QString SailListHTML(TZanDatRecord &record, const QLocale &locale = QLocale::system());

// The window captions: "Data sheet of %s (%s)" (yacht name, data-file name
// without folder) and "Sail Inventory of " + data-file name.
QString MeasurementSheetCaption(const TZanDatRecord &record);
QString SailListCaption(const TZanDatRecord &record);

// An HTML text as UTF-8, preceded by the byte-order mark EF BB BF when asked.
QByteArray HTMLBytes(const QString &html, bool withBOM);
// Writes `html` to `fileName` as UTF-8 with byte-order mark, creating or
// replacing the file through the safe writer: the old file or the complete
// new one is there at every moment, and a failed write leaves no new file.
void SaveToHTML(const QString &fileName, const QString &html);

} // namespace reports
