#pragma once
// Shared kinds of the in-memory table engine: column types and kinds, dataset
// states, change-log statuses, bookmarks and the error class.

#include "core/errors.h"

#include <bitset>
#include <cstdint>

// Misuse of a dataset or column (wrong state, read-only, bad value, unknown name).
class EDataSetError : public ERavError {
public:
    using ERavError::ERavError;
};

enum class TColumnType : std::uint8_t {
    WideString, // text cut to Size when stored (Size 0: no limit)
    Integer,    // 32-bit signed
    Word,       // 16-bit unsigned
    Byte,       // 0..255
    ShortInt,   // -128..127 (option selections)
    Boolean,
    Float,
    Date,       // day number without time of day
    DateTime,   // day number with time of day
    Memo,       // text without size limit
    Graphic,    // picture bytes
};

enum class TColumnKind : std::uint8_t {
    Data,         // stored, edited by the user
    Calculated,   // computed by OnCalcFields whenever read, never stored
    InternalCalc, // stored in the row, written by OnCalcFields while the row is edited
                  // (a row only read keeps its stored value), read-only to the user
    Aggregate,    // a summary over the rows (TAggregateColumn)
};

enum class TColumnAlignment : std::uint8_t { Left, Right, Center };

enum class TDataSetState : std::uint8_t { Inactive, Browse, Edit, Insert, CalcFields };

enum class TUpdateStatus : std::uint8_t { Unmodified, Modified, Inserted, Deleted };

// Characters an editor accepts; an empty set accepts everything.
using TColumnValidChars = std::bitset<256>;

// A row's identity: stable while the row exists, whatever happens to the other
// rows or to the order. 0 is no row.
using TBookmark = std::uint64_t;
