/*
 * Reads closed curves from a JSON document, runs UnionOutline on them and writes the outlines back
 * as JSON. ReadCurvesJson checks the layout level by level and stops at the first problem by
 * throwing EFileError through Fail, so a partly valid document yields no curves at all.
 * WriteOutlinesJson assembles its text directly, with AppendFloat giving each coordinate its
 * shortest form that reads back to the same float.
 */
#include "geometry/curve_union_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <charconv>
#include <cmath>
#include <limits>

namespace geometry {

namespace {

[[noreturn]] void Fail(const QString &fileName, const QString &what)
{
    throw EFileError(QStringLiteral("%1: %2").arg(fileName, what));
}

void AppendFloat(QByteArray &out, float v)
{
    char buffer[32];
    // std::to_chars without a format writes the shortest text that parses back to the same float,
    // e.g. 0.1f becomes "0.1"; on an error, zero characters are appended.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, ec == std::errc() ? end - buffer : 0);
}

} // namespace

TCCArray ReadCurvesJson(const QByteArray &json, const QString &fileName)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        Fail(fileName, QStringLiteral("not valid JSON at byte offset %1 (%2)").arg(error.offset).arg(error.errorString()));
    // A top-level array, a missing "curves" key or a non-array value is rejected; other keys are
    // ignored.
    if (!doc.isObject() || !doc.object().value(QLatin1String("curves")).isArray())
        Fail(fileName, QStringLiteral("no \"curves\" array in the top-level object"));

    const QJsonArray curves = doc.object().value(QLatin1String("curves")).toArray();
    TCCArray result;
    result.reserve(size_t(curves.size()));
    for (qsizetype c = 0; c < curves.size(); ++c) {
        if (!curves.at(c).isArray())
            Fail(fileName, QStringLiteral("curve %1 is not an array of points").arg(c + 1));
        const QJsonArray points = curves.at(c).toArray();
        TPointFArray curve;
        curve.reserve(size_t(points.size()));
        for (qsizetype p = 0; p < points.size(); ++p) {
            const QJsonArray pair = points.at(p).toArray();
            // An entry that is not an array converts to an empty array, so it fails the size test
            // too; JSON integers pass as doubles.
            if (!points.at(p).isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
                Fail(fileName, QStringLiteral("curve %1, point %2 is not a pair of numbers [x, y]").arg(c + 1).arg(p + 1));
            const double x = pair.at(0).toDouble(), y = pair.at(1).toDouble();
            constexpr double limit = std::numeric_limits<float>::max();
            // The negated test also fails a NaN; values beyond the float range would become
            // infinities in the cast below.
            if (!(std::fabs(x) <= limit && std::fabs(y) <= limit))
                Fail(fileName, QStringLiteral("curve %1, point %2 is beyond single precision").arg(c + 1).arg(p + 1));
            curve.push_back({float(x), float(y)});
        }
        result.push_back(std::move(curve));
    }
    return result;
}

QByteArray WriteOutlinesJson(const TCCArray &outlines)
{
    // With no outlines the result is {"outlines": []} followed by a line feed.
    QByteArray out("{\"outlines\": [");
    for (size_t o = 0; o < outlines.size(); ++o) {
        out += o ? ", [" : "[";
        for (size_t p = 0; p < outlines[o].size(); ++p) {
            out += p ? ", [" : "[";
            AppendFloat(out, outlines[o][p].X);
            out += ", ";
            AppendFloat(out, outlines[o][p].Y);
            out += ']';
        }
        out += ']';
    }
    out += "]}\n";
    return out;
}

QByteArray UnionOutlineJson(const QByteArray &json, const QString &fileName)
{
    return WriteOutlinesJson(UnionOutline(ReadCurvesJson(json, fileName)));
}

} // namespace geometry
