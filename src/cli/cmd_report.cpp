// rav report: the measurement sheet or the sail list of a data file as HTML.

#include "cli/commands.h"
#include "core/errors.h"
#include "record/dat_record.h"
#include "reports/report_builder.h"

#include <QLocale>

#include <cstdio>

namespace cli {

namespace {

// The locale named on the command line. QLocale falls back to the C locale
// for a name it does not know; only "C" and "POSIX" really mean that one.
QLocale ReportLocale(const std::string &name) {
    // Implements the report subcommand. It loads one data file, builds either the measurement
    // sheet or the sail list as HTML with the chosen locale, and writes it to a file or to
    // standard output. ReportLocale turns the --locale text into a QLocale and rejects any name
    // that Qt maps to the C locale without being asked for it. Exactly one report must be chosen:
    // the parser refuses both flags together, and the action refuses neither.
    const QString text = QString::fromStdString(name).trimmed();
    const QLocale locale(text);
    const bool asksForC = text.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ||
                          text.compare(QLatin1String("POSIX"), Qt::CaseInsensitive) == 0;
    // A name Qt does not recognise gives language C and is refused; "posix" passes because the
    // comparison ignores case.
    if (locale.language() == QLocale::C && !asksForC)
        throw ERavError(QStringLiteral("Unknown locale \"%1\"").arg(text));
    return locale;
}

} // namespace

TCommand RegisterReportCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("report", "The measurement sheet or the sail list of a data file as HTML");
    auto in = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto locale = std::make_shared<std::string>();
    auto sheet = std::make_shared<bool>(false);
    auto sailList = std::make_shared<bool>(false);
    sub->add_option("FILE", *in, "Data file")->required();
    auto *sheetFlag = sub->add_flag("--sheet", *sheet, "The measurement sheet");
    auto *sailsFlag = sub->add_flag("--sail-list", *sailList, "The sail list");
    sheetFlag->excludes(sailsFlag);
    sailsFlag->excludes(sheetFlag);
    sub->add_option("-o,--output", *out, "HTML file to write (UTF-8 with byte-order mark); standard output without");
    sub->add_option("--locale", *locale, "Locale whose separators the numbers use (default: the user's)");
    return {sub, [in, out, locale, sheet, sailList]() {
                if (!*sheet && !*sailList)
                    throw ERavError(QStringLiteral("Choose the report: --sheet or --sail-list"));
                // An empty --locale uses the system locale; any other name is checked before the
                // file is loaded.
                const QLocale loc = locale->empty() ? QLocale::system() : ReportLocale(*locale);
                const QString path = AbsolutePath(*in);
                auto record = LoadRecord(*in);
                QString html;
                try {
                    html = *sheet ? reports::MeasurementSheetHTML(*record, loc) : reports::SailListHTML(*record, loc);
                } catch (const ERavError &e) {
                    // A report failure is thrown again with the data file's path in front,
                    // separated by a carriage return.
                    throw ERavError(QStringLiteral("Error printing \"%1\":\r%2").arg(path, e.Message()));
                }
                if (out->empty()) {
                    // Standard output gets the bytes from HTMLBytes with false as its second
                    // argument, while a named file goes through SaveToHTML.
                    const QByteArray bytes = reports::HTMLBytes(html, false);
                    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
                    std::fflush(stdout);
                } else {
                    reports::SaveToHTML(AbsolutePath(*out), html);
                }
                return kExitOk;
            }};
}

} // namespace cli
