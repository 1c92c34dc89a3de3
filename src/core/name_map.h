#pragma once
// Maps keyed by field and column names. Names are short and looked up many
// times per file, so the keys hash with FNV-1a rather than Qt's seeded string
// hash, and the case-insensitive form folds case while hashing instead of
// building a lower-case copy.

#include <QString>

#include <cstddef>
#include <unordered_map>

namespace names {

struct TExactHash {
    size_t operator()(const QString &name) const noexcept {
        size_t h = 14695981039346656037ull;
        for (QChar c : name) {
            h ^= c.unicode();
            h *= 1099511628211ull;
        }
        return h;
    }
};

struct TFoldedHash {
    size_t operator()(const QString &name) const noexcept {
        size_t h = 14695981039346656037ull;
        for (QChar c : name) {
            char16_t u = c.unicode();
            if (u < 128)
                u = (u >= 'A' && u <= 'Z') ? static_cast<char16_t>(u + ('a' - 'A')) : u;
            else
                u = c.toCaseFolded().unicode();
            h ^= u;
            h *= 1099511628211ull;
        }
        return h;
    }
};

struct TFoldedEqual {
    bool operator()(const QString &a, const QString &b) const noexcept {
        return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
    }
};

template <class T> using TExactMap = std::unordered_map<QString, T, TExactHash>;
template <class T> using TFoldedMap = std::unordered_map<QString, T, TFoldedHash, TFoldedEqual>;

} // namespace names
