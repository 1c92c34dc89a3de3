/*
 * Maps each sail kind to its file code and display name through one table, which all three lookups
 * scan from the start, and tells which headsail flying values count as flying. Code and FromCode
 * raise ERavError for a kind or code the table lacks, while Name returns an empty string;
 * skUnknown has no entry, so it always takes those paths.
 */
#include "record/sail_kinds.h"

#include "core/errors.h"

namespace sailkinds {

namespace {
struct Entry {
    TSailKind kind;
    const char *code;
    const char *name;
};
const Entry kKinds[] = {{TSailKind::skMain, "main", "Mainsail"},
                        {TSailKind::skJib, "jib", "Headsail"},
                        {TSailKind::skSym, "sym_spin", "Symmetric spinnaker"},
                        {TSailKind::skAsym, "asym_spin", "Asymmetric spinnaker"},
                        {TSailKind::skQuad, "quad", "Quadrilateral"},
                        {TSailKind::skMizzen, "mizzen", "Mizzen"},
                        {TSailKind::skMizss, "mizss", "Mizzen staysail"}};
} // namespace

QString Code(TSailKind kind) {
    for (const Entry &e : kKinds)
        if (e.kind == kind)
            return QString::fromLatin1(e.code);
    throw ERavError(QStringLiteral("sail kind is unknown"));
}

QString Name(TSailKind kind) {
    for (const Entry &e : kKinds)
        if (e.kind == kind)
            return QString::fromLatin1(e.name);
    return QString();
}

TSailKind FromCode(const QString &code) {
    // The match is exact and case-sensitive, so "Main" or " main" finds nothing and raises.
    for (const Entry &e : kKinds)
        if (code == QLatin1String(e.code))
            return e.kind;
    throw ERavError(QStringLiteral("Unknown sailcode \"%1\"").arg(code));
}

// Takes the raw int, so a stored value outside the enum, such as 7, yields false.
bool IsFlying(int flyingValue) {
    return flyingValue == static_cast<int>(TFlyingKind::flyYes) ||
           flyingValue == static_cast<int>(TFlyingKind::flyInsideShrouds);
}

} // namespace sailkinds
