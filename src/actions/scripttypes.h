// The script language's types, and what values of each hold by default.
#pragma once

#include <QStringList>
#include <cstdint>
#include <limits>
#include <vector>

#include "actions/scriptengine.h"

namespace script {

// --- Types -----------------------------------------------------------------------

enum class Kind : std::uint8_t { Integer, Boolean, Char, String, Enum, Set, Record, Array, EmptySet, Opaque };

struct Type {
  Kind kind = Kind::Integer;
  QString name;
  // Integers: how a stored value wraps.
  int bits = 64;
  bool isSigned = true;
  // Ordinals: the range (a subrange narrows it); arrays: the index range.
  std::int64_t low = std::numeric_limits<std::int64_t>::min();
  std::int64_t high = std::numeric_limits<std::int64_t>::max();
  const Type* base = nullptr;     // a subrange's or set's ordinal type; an array's index type
  const Type* element = nullptr;  // an array's elements
  QStringList names;              // enumeration values; record fields
  std::vector<const Type*> fields;
  std::int64_t cells = 1;         // values a variable of it holds

  bool ordinal() const {
    return kind == Kind::Integer || kind == Kind::Boolean || kind == Kind::Char || kind == Kind::Enum;
  }
};


inline std::int64_t Wrap(std::int64_t v, const Type* type) {
  if (type->kind != Kind::Integer) return v;
  // Each branch widens on its own: a conditional between a signed and an
  // unsigned type would make both unsigned.
  switch (type->bits) {
    case 8:
      if (type->isSigned) return static_cast<std::int8_t>(v);
      return static_cast<std::uint8_t>(v);
    case 16:
      if (type->isSigned) return static_cast<std::int16_t>(v);
      return static_cast<std::uint16_t>(v);
    case 32:
      if (type->isSigned) return static_cast<std::int32_t>(v);
      return static_cast<std::uint32_t>(v);
    default: return v;
  }
}

// The families that mix freely: every integer type with another, a
// subrange with its base.
inline const Type* Root(const Type* type) {
  while (type->base && type->kind != Kind::Set && type->kind != Kind::Array) type = type->base;
  return type;
}

// Ordinals of one family compare and mix: every integer type with another,
// a subrange with its base, an enumeration with itself.
inline bool SameFamily(const Type* a, const Type* b) {
  const Type* ra = Root(a);
  const Type* rb = Root(b);
  return ra == rb || (ra->kind == Kind::Integer && rb->kind == Kind::Integer);
}

inline Value DefaultOf(const Type* type) {
  Value value;
  if (type->kind == Kind::Record) {
    value.items.reserve(type->fields.size());
    for (const Type* field : type->fields) value.items.push_back(DefaultOf(field));
  } else if (type->kind == Kind::Array) {
    const Value element = DefaultOf(type->element);
    value.items.assign(static_cast<std::size_t>(type->high - type->low + 1), element);
  } else if (type->ordinal() && type->low > 0 && type->low != std::numeric_limits<std::int64_t>::min()) {
    value.i = type->low;
  }
  return value;
}

inline bool InSet(const Value& set, std::int64_t v) {
  return v >= 0 && v < 256 && (set.set[static_cast<std::size_t>(v >> 6)] >> (v & 63) & 1) != 0;
}

}  // namespace script
