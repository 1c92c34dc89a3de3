#pragma once
// What the `rav offset` subcommands share: loading an offset file, numbers as
// JSON and text, standard output, and the rules for output files. Subcommands
// kept in files of their own register on the `offset` command through a
// Register…(CLI::App &offset) function listed in cmd_offset.cpp.

#include "cli/commands.h"
#include "geometry/vector.h"
#include "offset/offset_file.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace cli::offsetcli {

// A number as stored; what is not finite has no JSON number: null.
QJsonValue Num(double v);
QJsonArray Vec(const geometry::TVector &v);
// The shortest text that reads back as the same number; "inf", "-inf" and
// "nan" for what is not finite.
QString Text(double v);
// The bytes to standard output, as they are.
void Write(const QByteArray &bytes);
// An offset file of any format; a file that cannot be read raises EFileError
// naming it and the place.
std::unique_ptr<TOffsetFile> LoadOffset(const QString &path);
// Without a --format: .ofe the whitespace variant, .bof binary, anything else XML.
TOffsetFormat FormatByExtension(const QString &path);
// An output file that exists is replaced only when asked.
void RefuseExisting(const QString &out, bool force);

} // namespace cli::offsetcli

namespace cli {
// The subcommands of `rav offset` kept in files of their own.
TCommand RegisterOffsetValidateCommand(CLI::App &offset);
TCommand RegisterOffsetTransformCommand(CLI::App &offset);
TCommand RegisterOffsetMergeCommand(CLI::App &offset);
TCommand RegisterOffsetTrimCommand(CLI::App &offset);
TCommand RegisterOffsetDrawCommand(CLI::App &offset);
TCommand RegisterOffsetHydroCommand(CLI::App &offset);
} // namespace cli
