/*
 * Maps each certificate type to its code, display name and family through one table, and parses
 * codes back into types. Code, Name and Family look up the row for the enum's value through Of,
 * while FromCode searches the rows in order.
 */
#include "record/cert_types.h"

namespace certtypes {

namespace {

struct Entry {
    TCertType type;
    const char *code;
    const char *name;
    TCertFamily family;
};

// Row i must describe the type whose value is i, because Of indexes by the enum value, so the rows
// follow TCertType's order.
const Entry kEntries[] = {
    {TCertType::crtUnknown, "", "?", TCertFamily::famUnknown},
    {TCertType::crtSYCor, "SYCR", "SY Corinthian", TCertFamily::famSY},
    {TCertType::crtIntl, "RAV", "International", TCertFamily::famZAN},
    {TCertType::crtClub, "CLUB", "Club", TCertFamily::famZAN},
    {TCertType::crtSYIntl, "SYIN", "SY Measured", TCertFamily::famSY},
    {TCertType::crtSYClub, "SYCL", "SY Declared", TCertFamily::famSY},
    {TCertType::crtMuIntl, "MUIN", "Mu International", TCertFamily::famMu},
    {TCertType::crtMuClub, "MUCL", "Mu Club", TCertFamily::famMu},
    {TCertType::crtDHIntl, "DHIN", "DH International", TCertFamily::famDH},
    {TCertType::crtDHClub, "DHCL", "DH Club", TCertFamily::famDH},
    {TCertType::crtNSIntl, "NSIN", "NS International", TCertFamily::famNS},
    {TCertType::crtNSClub, "NSCL", "NS Club", TCertFamily::famNS},
    {TCertType::crtJClass, "JAYC", "J Class", TCertFamily::famZAN},
    {TCertType::crtLight, "LITE", "Light", TCertFamily::famLight},
    {TCertType::crtMuMOCRA, "MUMC", "MOCRA", TCertFamily::famMu},
};

const Entry &Of(TCertType t) {
    const auto i = static_cast<size_t>(t);
    // A value outside the table gets the unknown row, so Code gives "", Name gives "?" and Family
    // gives famUnknown.
    return i < std::size(kEntries) ? kEntries[i] : kEntries[0];
}

} // namespace

QString Code(TCertType t) { return QString::fromLatin1(Of(t).code); }
QString Name(TCertType t) { return QString::fromLatin1(Of(t).name); }
TCertFamily Family(TCertType t) { return Of(t).family; }

QString FamilyName(TCertFamily f) {
    switch (f) {
    case TCertFamily::famZAN: return QStringLiteral("ZAN");
    case TCertFamily::famSY: return QStringLiteral("SY");
    case TCertFamily::famDH: return QStringLiteral("DH");
    case TCertFamily::famMu: return QStringLiteral("Mu");
    case TCertFamily::famNS: return QStringLiteral("NS");
    case TCertFamily::famLight: return QStringLiteral("Light");
    // Unknown, and any value not listed, falls through to "?".
    case TCertFamily::famUnknown: break;
    }
    return QStringLiteral("?");
}

TCertType FromCode(const QString &code) {
    const QString c = code.trimmed();
    // Empty or blank text is unknown without searching the table.
    if (c.isEmpty())
        return TCertType::crtUnknown;
    // "INTL" is accepted for International beside its table code.
    if (c.compare(QLatin1String("INTL"), Qt::CaseInsensitive) == 0)
        return TCertType::crtIntl;
    for (const Entry &e : kEntries)
        if (*e.code && c.compare(QLatin1String(e.code), Qt::CaseInsensitive) == 0)
            return e.type;
    return TCertType::crtUnknown;
}

bool IsMeasured(TCertType t) { return kMeasured.contains(t); }

} // namespace certtypes
