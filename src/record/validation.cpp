/*
 * Keeps a validation's findings in the order they were added and derives counts, the worst
 * severity and message text from them, as well as severity names. Add stamps each item with the
 * current context depth, so Count and Valid with currentContext keep to items added at that depth
 * or deeper, that is, since the matching PushC. Items are removed only by Clear, which also resets
 * the depth.
 */
#include "record/validation.h"

#include "core/text_format.h"

#include <algorithm>

namespace validation {

namespace {
const char *const kNames[] = {"valid", "warning", "serious", "fatal", "hellish"};
}

QString SeverityName(TZANValidationErrorSeverity s) {
    const auto i = static_cast<size_t>(s);
    // An index beyond the five names yields an empty string.
    return i < std::size(kNames) ? QString::fromLatin1(kNames[i]) : QString();
}

bool SeverityFromName(const QString &name, TZANValidationErrorSeverity &s) {
    for (size_t i = 0; i < std::size(kNames); ++i) {
        // Surrounding spaces are ignored and case does not matter, so " Fatal " gives sevFatal.
        if (name.trimmed().compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0) {
            s = static_cast<TZANValidationErrorSeverity>(i);
            return true;
        }
    }
    return false;
}

} // namespace validation

void TZANValidation::Add(const QString &description, TZANValidationErrorSeverity severity) {
    FItems.push_back({description, severity, FContext});
}

int TZANValidation::Count(TZANValidationErrorSeverity minimum, bool currentContext) const {
    return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [&](const TZANValidationResult &r) {
        // Items from a deeper context that has already been popped still count, because their
        // depth is greater than the current one.
        return r.Severity >= minimum && (!currentContext || r.Context >= FContext);
    }));
}

TZANValidationErrorSeverity TZANValidation::Valid(bool currentContext) const {
    TZANValidationErrorSeverity worst = TZANValidationErrorSeverity::sevValid;
    for (const TZANValidationResult &r : FItems)
        if ((!currentContext || r.Context >= FContext) && r.Severity > worst)
            worst = r.Severity;
    return worst;
}

void TZANValidation::Messages(QStringList &lines, TZANValidationErrorSeverity minimum) const {
    for (const TZANValidationResult &r : FItems) {
        if (r.Severity < minimum)
            continue;
        // Only the first line gets the prefix: serious "a\nb" gives "[serious] a " and "b".
        const QStringList parts = textformat::ToLineFeeds(r.Description).split('\n');
        lines << QStringLiteral("[%1] %2 ").arg(validation::SeverityName(r.Severity), parts.first());
        for (int i = 1; i < parts.size(); ++i)
            lines << parts[i];
    }
}

QString TZANValidation::ErrorText(TZANValidationErrorSeverity minimum) const {
    QStringList lines;
    Messages(lines, minimum);
    return lines.join('\n');
}

void TZANValidation::Clear() {
    FItems.clear();
    FContext = 0;
}
