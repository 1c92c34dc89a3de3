/*
 * Maps unit-kind words to TSaveEntityType values and back, and converts a value of a given kind
 * between imperial and metric units. The word table follows the enum's order, so an entry's index
 * is the enum's numeric value, and both EntityFromText and EntityName index into it. ToMetric and
 * ToImperial are inverse switches over the same kinds: the five kinds that CanConvert accepts are
 * scaled, undefined and folder throw, and every other kind passes through unchanged.
 */
#include "fields/units.h"

#include "core/errors.h"

namespace units {

namespace {
// Entry 2 stands for sentNone: it is never matched by text, and EntityName names it "none"
// instead.
const char *const kEntityWords[] = {"undefined", "unknown", "",      "length", "area",  "weight",
                                    "volume",    "rm",      "velocity", "angle", "ratio", "rating",
                                    "percentage", "other",  "flag",  "folder"};
} // namespace

// The word is trimmed before comparing, so " Length " matches index 3 case-insensitively and gives
// sentLength.
TSaveEntityType EntityFromText(const QString &word) {
    const QString w = word.trimmed();
    if (w.isEmpty())
        return TSaveEntityType::sentNone;
    for (int i = 0; i < 16; ++i)
        if (i != 2 && w.compare(QLatin1String(kEntityWords[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TSaveEntityType>(i);
    return TSaveEntityType::sentUndefined;
}

QString EntityName(TSaveEntityType e) {
    const int i = static_cast<int>(e);
    if (i == 2)
        return QStringLiteral("none");
    return (i >= 0 && i < 16) ? QString::fromLatin1(kEntityWords[i]) : QString();
}

bool CanConvert(TSaveEntityType e) {
    switch (e) {
    case TSaveEntityType::sentLength:
    case TSaveEntityType::sentArea:
    case TSaveEntityType::sentWeight:
    case TSaveEntityType::sentVolume:
    case TSaveEntityType::sentRightingMoment:
        return true;
    default:
        return false;
    }
}

// Imperial to metric: for example, a length of 10 ft gives 10 × 0.3048 = 3.048 m, and a volume of
// 1 US gallon gives 1 / 0.264172 ≈ 3.785 l.
double ToMetric(TSaveEntityType e, double x) {
    switch (e) {
    case TSaveEntityType::sentLength: return x * kFoot;
    case TSaveEntityType::sentArea: return x * kFoot * kFoot;
    case TSaveEntityType::sentWeight: return x * kPound;
    case TSaveEntityType::sentVolume: return x / kGallonsPerLitre;
    case TSaveEntityType::sentRightingMoment: return x * kPound * kFoot;
    case TSaveEntityType::sentUndefined:
    case TSaveEntityType::sentFolder: throw EFieldError(QStringLiteral("Unhandled entity type"));
    default: return x;
    }
}

double ToImperial(TSaveEntityType e, double x) {
    switch (e) {
    case TSaveEntityType::sentLength: return x / kFoot;
    case TSaveEntityType::sentArea: return x / kSquareFoot;
    case TSaveEntityType::sentWeight: return x / kPound;
    case TSaveEntityType::sentVolume: return x * kGallonsPerLitre;
    case TSaveEntityType::sentRightingMoment: return x / kFootPound;
    case TSaveEntityType::sentUndefined:
    case TSaveEntityType::sentFolder: throw EFieldError(QStringLiteral("Unhandled entity type"));
    default: return x;
    }
}

} // namespace units
