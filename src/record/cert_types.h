#pragma once
// Certificate types and their families. The record's `Override` field holds
// the code; codes compare trimmed and ignoring case.

#include "core/enum_set.h"

#include <QString>
#include <cstdint>

enum class TCertType : std::uint8_t {
    crtUnknown,
    crtSYCor,
    crtIntl,
    crtClub,
    crtSYIntl,
    crtSYClub,
    crtMuIntl,
    crtMuClub,
    crtDHIntl,
    crtDHClub,
    crtNSIntl,
    crtNSClub,
    crtJClass,
    crtLight,
    crtMuMOCRA,
};

enum class TCertFamily : std::uint8_t { famUnknown, famZAN, famSY, famDH, famMu, famNS, famLight };

using TCertTypes = TEnumSet<TCertType>;
using TCertFamilies = TEnumSet<TCertFamily>;

namespace certtypes {

QString Code(TCertType t);          // "RAV", "SYCR", ... ("" for unknown)
QString Name(TCertType t);          // "International", ... ("?" for unknown)
TCertFamily Family(TCertType t);
QString FamilyName(TCertFamily f);  // "ZAN", "SY", ...
// The type whose code (or, for International, also "INTL") equals the trimmed text.
TCertType FromCode(const QString &code);
// The international types are measured; all others but unknown are declared.
inline constexpr TCertTypes kMeasured{TCertType::crtIntl, TCertType::crtSYIntl, TCertType::crtMuIntl,
                                      TCertType::crtDHIntl, TCertType::crtNSIntl};
bool IsMeasured(TCertType t);

// The families rated under the rule's own regulations (not the super-yacht and
// multihull families): ZAN, DH, NS and Light.
inline constexpr TCertFamilies kRegularFamilies{TCertFamily::famZAN, TCertFamily::famDH, TCertFamily::famNS,
                                                TCertFamily::famLight};

} // namespace certtypes
