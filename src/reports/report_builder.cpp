/*
 * Builds the input XML documents of the two reports, transforms them with report stylesheets
 * cached per kind, and turns the result into HTML text or a file. The HTML functions run a builder
 * and then TransformReport, which gets its stylesheet from ReportStylesheet. That compiles only
 * when its cache slot is empty or the catalogue returns a different document from the one the slot
 * holds. One mutex guards both slots and the counter, and callers receive a shared pointer, so a
 * recompile leaves a stylesheet that is still in use alive.
 */
#include "reports/report_builder.h"

#include "core/program.h"
#include "core/safe_write.h"
#include "record/dat_record.h"
#include "sails/sail_print.h"

#include <QFileInfo>

#include <mutex>

namespace reports {

namespace {

// A compiled stylesheet with the catalogue document it was compiled from;
// holding the document keeps its address from being reused by another.
struct TCompiledReport {
    TXmlDocumentPtr source;
    std::shared_ptr<const xml::Stylesheet> stylesheet;
};

std::mutex gCacheMutex;
TCompiledReport gSheet;
TCompiledReport gSails;
int gCompileCount = 0;

void SetSeparators(xml::Node root, const TReportSeparators &separators) {
    root.setAttribute("decimalseparator", separators.decimal);
    root.setAttribute("thousandseparator", separators.thousand);
}

} // namespace

TReportSeparators TReportSeparators::FromLocale(const QLocale &locale) {
    TReportSeparators s;
    // One character each: a separator of several (a rare locale's) is cut to its first.
    s.decimal = locale.decimalPoint().left(1);
    // A locale with no decimal point falls back to ".".
    if (s.decimal.isEmpty())
        s.decimal = QStringLiteral(".");
    // A locale that omits grouping gets an empty thousands separator, so numbers print as 1234.5
    // rather than 1,234.5.
    s.thousand = locale.numberOptions().testFlag(QLocale::OmitGroupSeparator) ? QString()
                                                                              : locale.groupSeparator().left(1);
    return s;
}

xml::Document MeasurementSheetDocument(TZanDatRecord &record, const TReportSeparators &separators) {
    sails::InstallPrintHook();   // the sail rows carry their figures
    xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
    xml::Node root = doc.root();
    record.SaveToPrintXML(root.appendChild("INPUT"),
                          prxIncludePrivateData | prxIncludePerformanceFeatureOptions | prxExcludeNullFields);
    SetSeparators(root, separators);
    root.setAttribute("zanyear", QString::number(program::RatingYear));
    root.appendChild("images").appendChild("certlogo").setText(
        TResourceDM::Instance().ResourceBase64(QString::fromLatin1(kCertLogoResource)));
    return doc;
}

xml::Document SailListDocument(TZanDatRecord &record, const TReportSeparators &separators) {
    xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
    xml::Node root = doc.root();
    record.WriteCopyToXML(root);
    SetSeparators(root, separators);
    const TXmlDocumentPtr fields = TResourceDM::Instance().Get(TZANXMLResourceEnum::xml_DatFields);
    xml::Node temp = root.appendChild("temp");
    const xml::Node material = fields->selectSingleNode(QStringLiteral("//FIELD[@fieldname=\"MaterialCode\"]"));
    // When the definition is absent, "temp" stays empty.
    if (!material.isNull())
        temp.appendCopy(material);
    return doc;
}

std::shared_ptr<const xml::Stylesheet> ReportStylesheet(TZANXMLResourceEnum which) {
    // Any other resource is rejected before the catalogue is asked for it.
    if (which != TZANXMLResourceEnum::xsl_PrintDxt && which != TZANXMLResourceEnum::xsl_PrintSails)
        throw ERavError(QStringLiteral("%1 is not a report stylesheet").arg(resources::EnumName(which)));
    TXmlDocumentPtr doc = TResourceDM::Instance().Get(which);
    // The catalogue is read outside the lock; the lock spans the check and the compile, so two
    // threads cannot compile the same slot at once.
    std::lock_guard lock(gCacheMutex);
    TCompiledReport &entry = which == TZANXMLResourceEnum::xsl_PrintDxt ? gSheet : gSails;
    // Documents are compared by pointer: a new document from the catalogue means an override
    // appeared, changed or went away.
    if (!entry.stylesheet || entry.source != doc) {
        // Messages name the file the stylesheet came from: the override next
        // to the executable when there is one.
        const QString overridePath = program::ExecutableFolder() + resources::OverrideFileName(which);
        const QString name = QFileInfo::exists(overridePath) ? overridePath : resources::FileName(which);
        // Replacing the slot's pointer does not end stylesheets already handed out; they live
        // until their last holder releases them.
        entry.stylesheet = std::make_shared<const xml::Stylesheet>(xml::Stylesheet::compile(*doc, name));
        entry.source = std::move(doc);
        ++gCompileCount;
    }
    return entry.stylesheet;
}

int ReportCompileCount() {
    std::lock_guard lock(gCacheMutex);
    return gCompileCount;
}

QByteArray TransformReport(TZANXMLResourceEnum which, const xml::Document &input) {
    return ReportStylesheet(which)->applyToBytes(input);
}

QString MeasurementSheetHTML(TZanDatRecord &record, const QLocale &locale) {
    const xml::Document doc = MeasurementSheetDocument(record, TReportSeparators::FromLocale(locale));
    // The stylesheet's output is decoded as UTF-8.
    return QString::fromUtf8(TransformReport(TZANXMLResourceEnum::xsl_PrintDxt, doc));
}

QString SailListHTML(TZanDatRecord &record, const QLocale &locale) {
    const xml::Document doc = SailListDocument(record, TReportSeparators::FromLocale(locale));
    return QString::fromUtf8(TransformReport(TZANXMLResourceEnum::xsl_PrintSails, doc));
}

QString MeasurementSheetCaption(const TZanDatRecord &record) {
    // Only the file name is kept, without its folder.
    return QStringLiteral("Data sheet of %1 (%2)")
        .arg(record.Field_YachtName->AsString(), QFileInfo(record.DatFileName()).fileName());
}

QString SailListCaption(const TZanDatRecord &record) {
    return QStringLiteral("Sail Inventory of ") + QFileInfo(record.DatFileName()).fileName();
}

QByteArray HTMLBytes(const QString &html, bool withBOM) {
    QByteArray bytes;
    if (withBOM)
        bytes = QByteArray("\xEF\xBB\xBF", 3);
    bytes += html.toUtf8();
    return bytes;
}

void SaveToHTML(const QString &fileName, const QString &html) {
    safewrite::WriteFile(fileName, HTMLBytes(html, true));
}

} // namespace reports
