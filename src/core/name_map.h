#pragma once
// Maps keyed by field and column names. Names are short and looked up many
// times per file, so the keys hash with FNV-1a rather than Qt's seeded string
// hash, the case-insensitive form folds case while hashing instead of building
// a lower-case copy, and a name written in the code (Latin-1) is looked up
// without building a QString.

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <unordered_map>

namespace names {

inline constexpr size_t kFnvBasis = 14695981039346656037ull;
inline constexpr size_t kFnvPrime = 1099511628211ull;

inline char16_t Folded(char16_t u) {
    if (u < 128)
        return (u >= 'A' && u <= 'Z') ? static_cast<char16_t>(u + ('a' - 'A')) : u;
    return QChar(u).toCaseFolded().unicode();
}

struct TExactHash {
    using is_transparent = void;
    size_t operator()(QStringView name) const noexcept {
        size_t h = kFnvBasis;
        for (QChar c : name)
            h = (h ^ c.unicode()) * kFnvPrime;
        return h;
    }
    size_t operator()(QLatin1String name) const noexcept {
        size_t h = kFnvBasis;
        for (char c : name)
            h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
        return h;
    }
    size_t operator()(const QString &name) const noexcept { return (*this)(QStringView(name)); }
};

struct TExactEqual {
    using is_transparent = void;
    bool operator()(const QString &a, const QString &b) const noexcept { return a == b; }
    bool operator()(const QString &a, QLatin1String b) const noexcept { return a == b; }
    bool operator()(QLatin1String a, const QString &b) const noexcept { return b == a; }
};

struct TFoldedHash {
    using is_transparent = void;
    size_t operator()(QStringView name) const noexcept {
        size_t h = kFnvBasis;
        for (QChar c : name)
            h = (h ^ Folded(c.unicode())) * kFnvPrime;
        return h;
    }
    size_t operator()(QLatin1String name) const noexcept {
        size_t h = kFnvBasis;
        for (char c : name)
            h = (h ^ Folded(static_cast<unsigned char>(c))) * kFnvPrime;
        return h;
    }
    size_t operator()(const QString &name) const noexcept { return (*this)(QStringView(name)); }
};

struct TFoldedEqual {
    using is_transparent = void;
    bool operator()(const QString &a, const QString &b) const noexcept {
        return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
    }
    bool operator()(const QString &a, QLatin1String b) const noexcept {
        return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
    }
    bool operator()(QLatin1String a, const QString &b) const noexcept { return (*this)(b, a); }
};

template <class T> using TExactMap = std::unordered_map<QString, T, TExactHash, TExactEqual>;
template <class T> using TFoldedMap = std::unordered_map<QString, T, TFoldedHash, TFoldedEqual>;

} // namespace names
