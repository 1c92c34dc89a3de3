#pragma once
// Unit kinds of field values and the conversion between the metric system
// (m, m², kg, l, kg·m) and the imperial one (ft, ft², lb, US gallon, lb·ft).

#include <QString>
#include <cstdint>

enum class TSaveEntityType : std::uint8_t {
    sentUndefined,
    sentUnknown,
    sentNone,
    sentLength,
    sentArea,
    sentWeight,
    sentVolume,
    sentRightingMoment,
    sentVelocity,
    sentAngle,
    sentRatio,
    sentRating,
    sentPercentage,
    sentOther,
    sentFlag,
    sentFolder,
};

namespace units {

constexpr double kFoot = 0.3048;            // m per ft
constexpr double kSquareFoot = 0.09290304;  // m² per ft²
constexpr double kPound = 0.45359;          // kg per lb (five decimals, as the rules use)
constexpr double kGallonsPerLitre = 0.264172;
constexpr double kFootPound = 0.138254232;  // kg·m per lb·ft, = 0.45359 × 0.3048

// The unit kind named by an `entity` word (case-insensitive); empty gives
// sentNone, an unknown word sentUndefined.
TSaveEntityType EntityFromText(const QString &word);
QString EntityName(TSaveEntityType e);

// Length, area, weight, volume and righting moment convert between the systems.
bool CanConvert(TSaveEntityType e);

// Raise "Unhandled entity type" for undefined and folder.
double ToMetric(TSaveEntityType e, double x);
double ToImperial(TSaveEntityType e, double x);

} // namespace units
