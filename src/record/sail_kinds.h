#pragma once
// Sail kinds, headsail flying kinds and asymmetric spinnaker kinds.

#include <QString>
#include <cstdint>

enum class TSailKind : std::uint8_t { skUnknown, skMain, skJib, skSym, skAsym, skQuad, skMizzen, skMizss };

enum class TFlyingKind : std::uint8_t { flyNo = 0, flyYes = 1, flyInner = 2, flyInsideShrouds = 3 };

enum class TAsymKind : std::uint8_t { askAsym, askAsy85, askCode0, askError };

using TAsymKinds = std::uint8_t;  // bit set of TAsymKind
constexpr TAsymKinds AsymKindSet(TAsymKind k) { return static_cast<TAsymKinds>(1u << static_cast<unsigned>(k)); }

namespace sailkinds {

// "main", "jib", ... ; raises "sail kind is unknown" for skUnknown.
QString Code(TSailKind kind);
// "Mainsail", "Headsail", ... (empty for skUnknown).
QString Name(TSailKind kind);
// Raises "Unknown sailcode \"%s\"" for a code that is not one of the seven.
TSailKind FromCode(const QString &code);
// A headsail is flying when its Flying value is 1 (yes) or 3 (inside the shrouds).
bool IsFlying(int flyingValue);

} // namespace sailkinds
