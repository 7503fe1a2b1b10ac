#include "actions/scripttree.h"

#include <algorithm>

#include "actions/scripttexts.h"

namespace script {

namespace {

Value IntToStr(const BuiltinExpr& call, Exec& exec) { return Value::Str(QString::number(call.arguments[0]->Eval(exec).i)); }

Value StrToInt(const BuiltinExpr& call, Exec& exec) {
  const QString text = call.arguments[0]->Eval(exec).s;
  if (const auto v = ParseInt(text)) return Value::Int(*v);
  call.Fail(texts::Text(texts::kNotAnInteger).arg(text.left(80)));
}

Value StrToIntDef(const BuiltinExpr& call, Exec& exec) {
  const QString text = call.arguments[0]->Eval(exec).s;
  const std::int64_t fallback = call.arguments[1]->Eval(exec).i;
  return Value::Int(ParseInt(text).value_or(fallback));
}

Value Length(const BuiltinExpr& call, Exec& exec) {
  const Value v = call.arguments[0]->Eval(exec);
  return Value::Int(call.arguments[0]->type->kind == Kind::Array ? static_cast<std::int64_t>(v.items.size()) : v.s.size());
}

Value Copy(const BuiltinExpr& call, Exec& exec) {
  const QString s = call.arguments[0]->Eval(exec).s;
  std::int64_t from = call.arguments[1]->Eval(exec).i;
  std::int64_t count =
      call.arguments.size() > 2 ? call.arguments[2]->Eval(exec).i : std::numeric_limits<std::int64_t>::max();
  if (from < 1) from = 1;
  if (from > s.size() || count <= 0) return Value::Str({});
  count = std::min<std::int64_t>(count, s.size() - from + 1);
  return Value::Str(s.mid(static_cast<qsizetype>(from - 1), static_cast<qsizetype>(count)));
}

Value Pos(const BuiltinExpr& call, Exec& exec) {
  const QString sub = call.arguments[0]->Eval(exec).s;
  const QString s = call.arguments[1]->Eval(exec).s;
  return Value::Int(sub.isEmpty() ? 0 : s.indexOf(sub) + 1);
}

Value UpperCase(const BuiltinExpr& call, Exec& exec) { return Value::Str(call.arguments[0]->Eval(exec).s.toUpper()); }
Value LowerCase(const BuiltinExpr& call, Exec& exec) { return Value::Str(call.arguments[0]->Eval(exec).s.toLower()); }
Value Trim(const BuiltinExpr& call, Exec& exec) { return Value::Str(call.arguments[0]->Eval(exec).s.trimmed()); }

Value Step(const BuiltinExpr& call, Exec& exec) {
  const std::int64_t step = call.arguments.size() > 1 ? call.arguments[1]->Eval(exec).i : 1;
  Value* target = call.arguments[0]->Ref(exec);
  const std::int64_t v = Arith(call, call.id == Builtin::Inc ? Op::Add : Op::Sub, target->i, step);
  target->i = Wrap(v, call.arguments[0]->type);
  return {};
}

Value Ord(const BuiltinExpr& call, Exec& exec) { return Value::Int(call.arguments[0]->Eval(exec).i); }

Value Chr(const BuiltinExpr& call, Exec& exec) {
  const std::int64_t code = call.arguments[0]->Eval(exec).i;
  if (code < 0 || code > 0xFFFF) call.Fail(texts::Text(texts::kCharacterCodeRange).arg(code));
  return Value::Int(code);
}

// Low and High of a type are folded into `fixed`; High of a string is its
// length.
Value Bound(const BuiltinExpr& call, Exec& exec) {
  if (call.id == Builtin::High && !call.arguments.empty()) return Value::Int(call.arguments[0]->Eval(exec).s.size());
  return Value::Int(call.fixed);
}

// A statement reached as a value: the checker refuses it before.
Value Nothing(const BuiltinExpr&, Exec&) { return {}; }

constexpr BuiltinRoutine kRoutines[] = {
    {"inttostr", Builtin::IntToStr, 1, 1, "I", 'S', true, IntToStr},
    {"strtoint", Builtin::StrToInt, 1, 1, "S", 'I', false, StrToInt},
    {"strtointdef", Builtin::StrToIntDef, 2, 2, "SI", 'I', true, StrToIntDef},
    {"length", Builtin::Length, 1, 1, "*", 'i', true, Length},
    {"copy", Builtin::Copy, 2, 3, "SII", 'S', true, Copy},
    {"pos", Builtin::Pos, 2, 2, "SS", 'i', true, Pos},
    {"uppercase", Builtin::UpperCase, 1, 1, "S", 'S', true, UpperCase},
    {"lowercase", Builtin::LowerCase, 1, 1, "S", 'S', true, LowerCase},
    {"trim", Builtin::Trim, 1, 1, "S", 'S', true, Trim},
    {"inc", Builtin::Inc, 1, 2, "*I", 'B', false, Step},
    {"dec", Builtin::Dec, 1, 2, "*I", 'B', false, Step},
    {"ord", Builtin::Ord, 1, 1, "*", 'I', true, Ord},
    {"chr", Builtin::Chr, 1, 1, "I", 'C', true, Chr},
    {"low", Builtin::Low, 1, 1, "*", '*', true, Bound},
    {"high", Builtin::High, 1, 1, "*", '*', true, Bound},
    {"exit", Builtin::Exit, 0, 1, "*", '*', false, Nothing},
    {"break", Builtin::Break, 0, 0, "", '*', false, Nothing},
    {"continue", Builtin::Continue, 0, 0, "", '*', false, Nothing},
};

constexpr bool InBuiltinOrder() {
  for (std::size_t i = 0; i < std::size(kRoutines); ++i)
    if (static_cast<std::size_t>(kRoutines[i].id) != i) return false;
  return true;
}
static_assert(InBuiltinOrder(), "the table of built-in routines follows Builtin");

}  // namespace

std::span<const BuiltinRoutine> BuiltinRoutines() { return kRoutines; }

const BuiltinRoutine& RoutineOf(Builtin id) { return kRoutines[static_cast<std::size_t>(id)]; }

std::optional<std::int64_t> ParseInt(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  qsizetype at = 0;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    ++at;
  }
  const bool hex = at < t.size() && t[at] == '$';
  if (hex) ++at;
  if (at >= t.size()) return std::nullopt;
  std::uint64_t value = 0;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  for (; at < t.size(); ++at) {
    const QChar c = t[at];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c.unicode() - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c.unicode() - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c.unicode() - 'A' + 10;
    if (digit < 0) return std::nullopt;
    const std::uint64_t radix = hex ? 16 : 10;
    if (value > (limit - static_cast<std::uint64_t>(digit)) / radix) return std::nullopt;
    value = value * radix + static_cast<std::uint64_t>(digit);
  }
  return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

}  // namespace script
