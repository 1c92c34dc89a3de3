#pragma once
// The list of findings of a validation: messages with a severity, added in
// nested contexts so that a check can tell its own findings from earlier ones.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

enum class TZANValidationErrorSeverity : std::uint8_t { sevValid, sevWarning, sevSerious, sevFatal, sevHellish };

namespace validation {
// "valid", "warning", "serious", "fatal", "hellish".
QString SeverityName(TZANValidationErrorSeverity s);
// By name (case-insensitive); false when no severity has that name.
bool SeverityFromName(const QString &name, TZANValidationErrorSeverity &s);
} // namespace validation

struct TZANValidationResult {
    QString Description;   // may hold several lines
    TZANValidationErrorSeverity Severity = TZANValidationErrorSeverity::sevValid;
    int Context = 0;
};

class TZANValidation {
public:
    void Add(const QString &description, TZANValidationErrorSeverity severity);
    void Add(const TZANValidationResult &result) { FItems.push_back(result); }

    int PushC() { return ++FContext; }
    int PopC() { return FContext--; }
    int PeekC() const { return FContext; }

    // Items of at least `minimum`, and with `currentContext` only those added in the current context or deeper.
    int Count(TZANValidationErrorSeverity minimum = TZANValidationErrorSeverity::sevValid,
              bool currentContext = false) const;
    // The highest severity (of the current context when asked); sevValid when none.
    TZANValidationErrorSeverity Valid(bool currentContext = false) const;
    // "[%s] %s " (severity name, first description line) and the further lines unchanged.
    void Messages(QStringList &lines,
                  TZANValidationErrorSeverity minimum = TZANValidationErrorSeverity::sevValid) const;
    QString ErrorText(TZANValidationErrorSeverity minimum = TZANValidationErrorSeverity::sevValid) const;
    void Clear();

    const std::vector<TZANValidationResult> &Items() const { return FItems; }

private:
    int FContext = 0;
    std::vector<TZANValidationResult> FItems;
};

// Pushes a context for the lifetime of a check and pops it on every way out.
class TValidationContext {
public:
    explicit TValidationContext(TZANValidation &list) : FList(list) { FList.PushC(); }
    ~TValidationContext() { FList.PopC(); }
    TValidationContext(const TValidationContext &) = delete;
    TValidationContext &operator=(const TValidationContext &) = delete;

private:
    TZANValidation &FList;
};
