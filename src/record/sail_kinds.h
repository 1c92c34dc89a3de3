#pragma once
// Sail kinds, headsail flying kinds and asymmetric spinnaker kinds.

#include "core/enum_set.h"

#include <QString>
#include <cstdint>

enum class TSailKind : std::uint8_t { skUnknown, skMain, skJib, skSym, skAsym, skQuad, skMizzen, skMizss };

enum class TFlyingKind : std::uint8_t { flyNo = 0, flyYes = 1, flyInner = 2, flyInsideShrouds = 3 };

enum class TAsymKind : std::uint8_t { askAsym, askAsy85, askCode0, askError };

using TSailKinds = TEnumSet<TSailKind>;
using TFlyingKinds = TEnumSet<TFlyingKind>;
using TAsymKinds = TEnumSet<TAsymKind>;
inline constexpr TAsymKinds kAllAsymKinds{TAsymKind::askAsym, TAsymKind::askAsy85, TAsymKind::askCode0,
                                          TAsymKind::askError};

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
