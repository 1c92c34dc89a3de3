#pragma once
// Certificate types and their families. The record's `Override` field holds
// the code; codes compare trimmed and ignoring case.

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

namespace certtypes {

QString Code(TCertType t);          // "RAV", "SYCR", ... ("" for unknown)
QString Name(TCertType t);          // "International", ... ("?" for unknown)
TCertFamily Family(TCertType t);
QString FamilyName(TCertFamily f);  // "ZAN", "SY", ...
// The type whose code (or, for International, also "INTL") equals the trimmed text.
TCertType FromCode(const QString &code);
// International types: measured; all others but unknown are declared.
bool IsMeasured(TCertType t);

} // namespace certtypes
