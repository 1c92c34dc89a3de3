// rav form FILE [--json]: the form the data editor shows for a data file.

#include "cli/commands.h"
#include "core/errors.h"
#include "form/editor_plan.h"
#include "record/dat_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace cli {

namespace {

// Filled in by CLI11 during parsing and read later by RunForm; json stays false unless --json is
// given.
struct TFormOptions {
    std::string file;
    bool json = false;
};

// A negative column or row becomes JSON null; 0 and above are kept, so 0 is a real position.
QJsonValue Position(int v) { return v < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(v); }

// One control with all of its keys, whether or not it is visible or enabled.
QJsonObject ControlJson(const form::TPlanControl &c) {
    QJsonObject o;
    o["field"] = c.Field;
    o["name"] = c.Name;
    o["control"] = c.ControlName;
    o["kind"] = form::KindName(c.Kind);
    o["label"] = c.Label;
    o["slot"] = c.Slot;
    o["column"] = Position(c.Column);
    o["row"] = Position(c.Row);
    o["visible"] = c.Visible;
    o["enabled"] = c.Enabled;
    o["text"] = c.Text;
    o["menu"] = QJsonArray::fromStringList(c.Menu);
    o["menuShown"] = c.MenuShown;
    return o;
}

// The plan is built from the record's own definitions and then adjusted with ApplyVersion for this
// record; both outputs read the plan only after that step.
int RunForm(const TFormOptions &opt) {
    // The path is made absolute first, so loading and the "file" key both use the same full path.
    const QString path = AbsolutePath(opt.file);
    TZanDatRecord record;
    LoadRecord(record, path);
    form::TEditorPlan plan = form::TEditorPlan::Build(record.Definitions());
    plan.ApplyVersion(form::TRecordRow(record));

    if (opt.json) {
        QJsonArray pages;
        for (const form::TPlanPage &p : plan.Pages) {
            QJsonArray boxes;
            for (const form::TPlanBox &b : p.Boxes) {
                QJsonArray controls;
                for (const form::TPlanControl &c : b.Controls)
                    if (!c.IsGap)
                        controls.append(ControlJson(c));
                QJsonObject bo;
                bo["caption"] = b.Caption;
                bo["visible"] = b.Visible;
                bo["rowsPerColumn"] = b.RowsPerColumn;
                // The key is left out when Installation is negative.
                if (b.Installation >= 0)
                    bo["installation"] = b.Installation;
                bo["controls"] = controls;
                boxes.append(bo);
            }
            QJsonObject po;
            po["name"] = p.Name;
            po["caption"] = p.Caption;
            po["visible"] = p.Visible;
            po["boxes"] = boxes;
            pages.append(po);
        }
        QJsonObject root;
        root["file"] = path;
        root["oneDesign"] = record.IsOneDesign();
        root["pages"] = pages;
        // fputs writes up to the first zero byte of the UTF-8 JSON.
        std::fputs(QJsonDocument(root).toJson(QJsonDocument::Indented).constData(), stdout);
        return kExitOk;
    }

    // The text form shows only what is visible: a hidden page hides all of its boxes, and a hidden
    // box all of its controls.
    QString out;
    for (const form::TPlanPage &p : plan.Pages) {
        if (!p.Visible)
            continue;
        // Page captions go through PlainCaption, while box captions below are printed as they are.
        out += QStringLiteral("== ") + form::PlainCaption(p.Caption) + QLatin1Char('\n');
        for (const form::TPlanBox &b : p.Boxes) {
            if (!b.Visible)
                continue;
            out += QStringLiteral("-- ") + b.Caption + QLatin1Char('\n');
            for (const form::TPlanControl &c : b.Controls) {
                if (c.IsGap || !c.Visible)
                    continue;
                // one line per control: a memo's line breaks are written as "\n"
                QString text = c.Text;
                // CRLF is replaced first so it becomes one "\n" rather than two; for example
                // "a\r\nb" becomes "a\nb", with a literal backslash and n.
                text.replace(QLatin1String("\r\n"), QLatin1String("\\n"))
                    .replace(QLatin1Char('\r'), QLatin1String("\\n"))
                    .replace(QLatin1Char('\n'), QLatin1String("\\n"));
                out += c.Label + QStringLiteral(": ") + text;
                // Disabled controls are still listed, marked at the end of their line.
                if (!c.Enabled)
                    out += QStringLiteral(" [disabled]");
                out += QLatin1Char('\n');
            }
        }
    }
    std::fputs(out.toUtf8().constData(), stdout);
    return kExitOk;
}

} // namespace

TCommand RegisterFormCommand(CLI::App &app) {
    // The options live in a shared_ptr so the action, run after parsing, sees what CLI11 wrote
    // into them.
    auto opt = std::make_shared<TFormOptions>();
    CLI::App *sub = app.add_subcommand("form", "Print the form the data editor shows for a data file");
    sub->add_option("FILE", opt->file, "Data file (.dxt, or .dat imported)")->required();
    sub->add_flag("--json", opt->json, "Print the form as JSON");
    return {sub, [opt] { return RunForm(*opt); }};
}

} // namespace cli
