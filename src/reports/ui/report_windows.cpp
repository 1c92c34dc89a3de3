/*
 * Builds the measurement sheet and the sail list of a record as HTML, shows them in report
 * windows, and writes them to a file without a window. The two Show functions make the text under
 * a busy cursor and hand it to a chrome window. WriteReportFile loads a record and gets its text
 * through ReportHTML. It then saves the text as HTML, or passes it to RenderPdf, which loads it
 * from a private temporary file into an off-screen page and prints it. RenderPdf waits in one
 * local event loop twice, for the load and for the print, both bounded by one single-shot timer.
 */
#include "reports/ui/report_windows.h"

#include "core/errors.h"
#include "core/safe_write.h"
#include "editor/busy_cursor.h"
#include "record/dat_record.h"
#include "reports/report_builder.h"
#include "reports/ui/chrome.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

namespace reports {

namespace {

using editor::TBusyCursor;

enum class TOutputKind { okHTML, okPDF };

// The extension alone decides the output, in any case: "Report.PDF" gives okPDF, while "a.txt"
// throws.
TOutputKind OutputKind(const QString &out) {
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return TOutputKind::okHTML;
    if (suffix == QLatin1String("pdf"))
        return TOutputKind::okPDF;
    throw ERavError(QStringLiteral("Cannot write \"%1\": a report file ends in \".html\", \".htm\" or \".pdf\"")
                        .arg(out));
}

// The report text of a record; a failed transformation names the data file.
QString ReportHTML(TZanDatRecord &record, TReportKind kind, const QString &dataFile) {
    try {
        return kind == TReportKind::rkSheet ? MeasurementSheetHTML(record, QLocale::system())
                                            : SailListHTML(record, QLocale::system());
    } catch (const ERavError &e) {
        // Only ERavError is rewrapped, with the data file path and the original message separated
        // by a carriage return; any other exception passes unchanged.
        throw ERavError(QStringLiteral("Error printing \"%1\":\r%2").arg(dataFile, e.Message()));
    }
}

} // namespace

TChrome *ShowMeasurementSheet(QMdiArea *area, TZanDatRecord &record) {
    QString html;
    {
        // The busy cursor lasts only while the HTML is made; its scope ends before the window is
        // created and shown.
        TBusyCursor busy;
        html = MeasurementSheetHTML(record, QLocale::system());
    }
    auto *window = new TChromeMeasurements();
    // The window keeps the record's raw data file name, which is set before the window is placed
    // and navigated.
    window->AttachDxt = record.RawDatFileName();
    window->PlaceIn(area);
    window->Navigate(html, MeasurementSheetCaption(record));
    return window;
}

TChrome *ShowSailList(QMdiArea *area, TZanDatRecord &record) {
    QString html;
    {
        TBusyCursor busy;
        PrivateTempFolder();   // the temporary folder exists before the report is made
        html = SailListHTML(record, QLocale::system());
    }
    return TChrome::Browse(area, html, SailListCaption(record));
}

QByteArray RenderPdf(const QString &html, int timeoutMs) {
    // Only a widget application qualifies; a QCoreApplication or a bare QGuiApplication makes this
    // throw before any file is written.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw ERavError(QStringLiteral("A PDF needs the browser, and the browser needs the window system"));
    // The page is loaded from a file rather than from the string, and the TRemove guard deletes
    // that file on every exit, the throws below included.
    const QString temp = WritePrivateTempFile(HTMLBytes(html, true));
    struct TRemove {
        QString Path;
        ~TRemove() { QFile::remove(Path); }
    } removeTemp{temp};

    QWebEnginePage page(ReportProfile());
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // One timer, started once, bounds the load and the print together, so both share the single
    // timeoutMs.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });

    bool loaded = false;
    bool loadEnded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loadEnded = true;
        loop.quit();
    });
    timer.start(timeoutMs);
    page.load(QUrl::fromLocalFile(temp));
    // loadEnded guards the case where loadFinished already fired inside load(); waiting then would
    // last until the timeout.
    if (!loadEnded)
        loop.exec();
    if (timedOut)
        throw ERavError(QStringLiteral("The browser did not show the report within %1 s").arg(timeoutMs / 1000));
    if (!loaded)
        throw ERavError(QStringLiteral("The browser could not show the report"));

    QByteArray pdf;
    bool printed = false;
    page.printToPdf(
        [&](const QByteArray &result) {
            pdf = result;
            printed = true;
            loop.quit();
        },
        ReportPageLayout());
    // Same guard as for the load: the callback may already have run.
    if (!printed)
        loop.exec();
    if (timedOut)
        throw ERavError(QStringLiteral("The browser did not deliver the PDF within %1 s").arg(timeoutMs / 1000));
    // An empty result counts as failure even when the callback arrived in time.
    if (pdf.isEmpty())
        throw ERavError(QStringLiteral("The browser made no PDF of the report"));
    return pdf;
}

void WriteReportFile(const QString &dataFile, TReportKind kind, const QString &out) {
    const QString target = QFileInfo(out).absoluteFilePath();
    // The extension is checked before the data file is read, so an unsupported target fails
    // without loading anything.
    const TOutputKind outputKind = OutputKind(target);
    const QString source = QFileInfo(dataFile).absoluteFilePath();

    // Read as the rav command and the main window read it: a legacy file through the legacy reader.
    TZanDatRecord record;
    if (source.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
        record.LoadDat_Legacy(source);
    else
        record.LoadDat(source);

    const QString html = ReportHTML(record, kind, source);
    if (outputKind == TOutputKind::okHTML) {
        SaveToHTML(target, html);
        return;
    }
    QByteArray pdf;
    try {
        // RenderPdf runs with its default 60 s timeout; its errors gain the target path, while
        // errors from SaveToHTML above pass unwrapped.
        pdf = RenderPdf(html);
    } catch (const ERavError &e) {
        throw ERavError(QStringLiteral("Cannot write \"%1\": %2").arg(target, e.Message()));
    }
    safewrite::WriteFile(target, pdf);
}

} // namespace reports
