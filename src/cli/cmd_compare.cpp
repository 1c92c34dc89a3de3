// rav compare A B / rav gsd FILE.

#include "cli/commands.h"
#include "record/compare.h"
#include "record/dat_record.h"

#include <QFileInfo>
#include <cstdio>

namespace cli {

TCommand RegisterCompareCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("compare", "List the differences between two data files (exit 0 equal, 1 different)");
    auto a = std::make_shared<std::string>();
    auto b = std::make_shared<std::string>();
    sub->add_option("A", *a, "The reference data file")->required();
    sub->add_option("B", *b, "The data file compared with it")->required();
    // Both files are loaded before anything is printed, so a file that fails to load prints
    // nothing on standard output.
    return {sub, [a, b]() {
                const auto ra = LoadRecord(*a);
                const auto rb = LoadRecord(*b);
                QStringList lines;
                // CompareRecords returns whether the records are equal and fills `lines` with one
                // entry per difference.
                const bool equal = CompareRecords(*ra, *rb, lines);
                if (equal) {
                    std::printf("No differences\n");
                    return kExitOk;
                }
                // Each line is taken by copy; a carriage return inside it becomes a space so every
                // difference stays on one output line.
                for (QString line : lines) {
                    line.replace('\r', ' ');
                    std::printf("%s\n", line.toUtf8().constData());
                }
                return kExitFindings;
            }};
}

TCommand RegisterGsdCommand(CLI::App &app) {
    auto *sub = app.add_subcommand("gsd", "The dimensions of the largest sails (the diagram's gsd element) as XML");
    auto file = std::make_shared<std::string>();
    sub->add_option("FILE", *file, "Data file")->required();
    return {sub, [file]() {
                const auto record = LoadRecord(*file);
                // Greater_Sails_Dimensions writes its result into a "ZAN" root; only the children
                // of its first "gsd" element are copied into a document whose root is "gsd".
                xml::Document doc = xml::Document::create(QStringLiteral("ZAN"));
                record->Greater_Sails_Dimensions(doc.root());
                xml::Document gsd = xml::Document::create(QStringLiteral("gsd"));
                for (xml::Node c : xml::Children(doc.root().firstChildElement("gsd")))
                    gsd.root().appendCopy(c);
                const QByteArray bytes = gsd.toBytes();
                std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
                return kExitOk;
            }};
}

} // namespace cli
