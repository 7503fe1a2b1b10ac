// The checked tree a script compiles to, and its evaluation: each node
// runs itself on the frames of the routines being run.
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "actions/scripttexts.h"
#include "actions/scripttypes.h"

namespace script {

// --- Run time --------------------------------------------------------------------

struct Frame {
  std::vector<Value> values;
};

// Thrown to end a run: the message with its place.
struct Failure {
  QString message;
};

enum class Flow : std::uint8_t { Normal, Break, Continue, Exit };

constexpr int kMaxCallDepth = 1000;
// Operations chained without parentheses: a script never needs more, and
// evaluating such a chain recurses once per operation.
constexpr int kMaxExpressionDepth = 4096;
// Cells of one variable (array elements and record fields, all levels).
constexpr std::int64_t kMaxCells = std::int64_t{1} << 20;

struct Exec {
  std::vector<Frame*> display;  // the frame of each routine level being run
  int depth = 0;
  const std::atomic<bool>* stop = nullptr;
  const QString* stopReason = nullptr;
};

struct Node {
  int line = 0, column = 0;
  [[noreturn]] void Fail(const QString& message) const {
    throw Failure{QStringLiteral("(%1:%2) %3").arg(line).arg(column).arg(message)};
  }
};

struct Expr : Node {
  const Type* type = nullptr;
  bool constant = false;
  int depth = 1;  // of the tree under it, which evaluating it recurses through
  virtual ~Expr() = default;
  virtual Value Eval(Exec& exec) const = 0;
  // The storage of a variable, field or element; null for other values.
  virtual Value* Ref(Exec&) const { return nullptr; }
  virtual bool assignable() const { return false; }
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt : Node {
  virtual ~Stmt() = default;
  virtual Flow Run(Exec& exec) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;

struct ConstExpr : Expr {
  Value value;
  Value Eval(Exec&) const override { return value; }
};

struct VarExpr : Expr {
  int level = 0, slot = 0;
  bool byReference = false;
  bool readOnly = false;  // a const parameter
  Value* Ref(Exec& exec) const override {
    Value& v = exec.display[static_cast<std::size_t>(level)]->values[static_cast<std::size_t>(slot)];
    return byReference ? v.ref : &v;
  }
  Value Eval(Exec& exec) const override { return *Ref(exec); }
  bool assignable() const override { return true; }
};

struct FieldExpr : Expr {
  ExprPtr record;
  std::size_t field = 0;
  Value* Ref(Exec& exec) const override {
    Value* base = record->Ref(exec);
    return base ? &base->items[field] : nullptr;
  }
  Value Eval(Exec& exec) const override {
    if (Value* v = Ref(exec)) return *v;
    return record->Eval(exec).items[field];
  }
  bool assignable() const override { return record->assignable(); }
};

struct IndexExpr : Expr {
  ExprPtr array, index;
  std::size_t Position(Exec& exec) const {
    const std::int64_t at = index->Eval(exec).i;
    const Type* t = array->type;
    if (at < t->low || at > t->high)
      Fail(texts::Text(texts::kIndexOutOfRange).arg(at).arg(t->low).arg(t->high));
    return static_cast<std::size_t>(at - t->low);
  }
  Value* Ref(Exec& exec) const override {
    Value* base = array->Ref(exec);
    return base ? &base->items[Position(exec)] : nullptr;
  }
  Value Eval(Exec& exec) const override {
    if (Value* v = Ref(exec)) return *v;
    const Value whole = array->Eval(exec);
    return whole.items[Position(exec)];
  }
  bool assignable() const override { return array->assignable(); }
};

struct CharIndexExpr : Expr {
  ExprPtr text, index;
  qsizetype Position(Exec& exec, const QString& s) const {
    const std::int64_t at = index->Eval(exec).i;
    if (at < 1 || at > s.size()) Fail(texts::Text(texts::kCharIndexOutOfRange).arg(at).arg(s.size()));
    return static_cast<qsizetype>(at - 1);
  }
  Value Eval(Exec& exec) const override {
    const Value s = text->Eval(exec);
    return Value::Int(s.s[Position(exec, s.s)].unicode());
  }
};

enum class Op : std::uint8_t {
  Add, Sub, Mul, Div, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge, In,
  Concat, SetUnion, SetDiff, SetMul, BoolAnd, BoolOr, BoolXor,
  StrEq, StrNe, StrLt, StrLe, StrGt, StrGe, SetEq, SetNe, SetLe, SetGe,
};

inline std::int64_t Arith(const Node& at, Op op, std::int64_t a, std::int64_t b) {
  const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
  switch (op) {
    case Op::Add: return static_cast<std::int64_t>(ua + ub);
    case Op::Sub: return static_cast<std::int64_t>(ua - ub);
    case Op::Mul: return static_cast<std::int64_t>(ua * ub);
    case Op::Div:
    case Op::Mod:
      if (b == 0) at.Fail(texts::Text(texts::kDivisionByZero));
      if (a == std::numeric_limits<std::int64_t>::min() && b == -1) return op == Op::Div ? a : 0;
      return op == Op::Div ? a / b : a % b;
    case Op::And: return a & b;
    case Op::Or: return a | b;
    case Op::Xor: return a ^ b;
    case Op::Shl: return static_cast<std::int64_t>(ua << (ub & 63));
    case Op::Shr: return static_cast<std::int64_t>(ua >> (ub & 63));
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Le: return a <= b;
    case Op::Gt: return a > b;
    case Op::Ge: return a >= b;
    default: return 0;
  }
}

struct BinaryExpr : Expr {
  Op op = Op::Add;
  ExprPtr left, right;
  Value Eval(Exec& exec) const override {
    switch (op) {
      case Op::BoolAnd: return Value::Bool(left->Eval(exec).i && right->Eval(exec).i);
      case Op::BoolOr: return Value::Bool(left->Eval(exec).i || right->Eval(exec).i);
      case Op::BoolXor: return Value::Bool((left->Eval(exec).i != 0) != (right->Eval(exec).i != 0));
      default: break;
    }
    Value a = left->Eval(exec);
    const Value b = right->Eval(exec);
    switch (op) {
      case Op::Concat: return Value::Str(a.s + b.s);
      case Op::StrEq: return Value::Bool(a.s == b.s);
      case Op::StrNe: return Value::Bool(a.s != b.s);
      case Op::StrLt: return Value::Bool(a.s < b.s);
      case Op::StrLe: return Value::Bool(a.s <= b.s);
      case Op::StrGt: return Value::Bool(a.s > b.s);
      case Op::StrGe: return Value::Bool(a.s >= b.s);
      case Op::In: return Value::Bool(InSet(b, a.i));
      case Op::SetUnion:
      case Op::SetDiff:
      case Op::SetMul:
        for (std::size_t w = 0; w < 4; ++w)
          a.set[w] = op == Op::SetUnion ? a.set[w] | b.set[w] : op == Op::SetDiff ? a.set[w] & ~b.set[w] : a.set[w] & b.set[w];
        return a;
      case Op::SetEq: return Value::Bool(a.set == b.set);
      case Op::SetNe: return Value::Bool(a.set != b.set);
      case Op::SetLe:
      case Op::SetGe: {
        const Value& small = op == Op::SetLe ? a : b;
        const Value& big = op == Op::SetLe ? b : a;
        bool within = true;
        for (std::size_t w = 0; w < 4; ++w) within = within && (small.set[w] & ~big.set[w]) == 0;
        return Value::Bool(within);
      }
      default: return Value::Int(Arith(*this, op, a.i, b.i));
    }
  }
};

enum class Unary : std::uint8_t { Negate, Not, BoolNot };

struct UnaryExpr : Expr {
  Unary op = Unary::Negate;
  ExprPtr operand;
  Value Eval(Exec& exec) const override {
    const std::int64_t v = operand->Eval(exec).i;
    switch (op) {
      case Unary::Negate: return Value::Int(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v)));
      case Unary::Not: return Value::Int(~v);
      case Unary::BoolNot: return Value::Bool(v == 0);
    }
    return {};
  }
};

// A value converted to the type it is stored as: integers wrap, a character
// becomes a string.
struct ConvertExpr : Expr {
  ExprPtr operand;
  bool charToString = false;
  Value Eval(Exec& exec) const override {
    Value v = operand->Eval(exec);
    if (charToString) return Value::Str(QString(QChar(static_cast<char16_t>(v.i))));
    v.i = Wrap(v.i, type);
    return v;
  }
};

struct SetExpr : Expr {
  struct Item {
    ExprPtr first, last;  // last null for a single element
  };
  std::vector<Item> items;
  Value Eval(Exec& exec) const override {
    Value set;
    for (const Item& item : items) {
      const std::int64_t from = item.first->Eval(exec).i;
      const std::int64_t to = item.last ? item.last->Eval(exec).i : from;
      for (std::int64_t v = from; v <= to; ++v) {
        if (v < 0 || v > 255) Fail(texts::Text(texts::kSetElementRange).arg(v));
        set.set[static_cast<std::size_t>(v >> 6)] |= std::uint64_t{1} << (v & 63);
      }
    }
    return set;
  }
};

// --- Routines --------------------------------------------------------------------

enum class Mode : std::uint8_t { Value, Const, Var };

struct Parameter {
  QString name;
  const Type* type = nullptr;
  Mode mode = Mode::Value;
};

struct Routine {
  QString name;
  std::vector<Parameter> parameters;
  const Type* result = nullptr;  // null for a procedure
  int level = 1;                 // the level of its own frame
  int slotCount = 0;                // parameters, Result, locals
  std::vector<std::pair<int, const Type*>> locals;  // slot and type of each local to initialise
  StmtPtr body;
  HostCall host;
  bool defined = false;  // a forward declaration has no body yet
  int line = 0, column = 0;
  int resultSlot() const { return static_cast<int>(parameters.size()); }
};

struct CallExpr : Expr {
  const Routine* routine = nullptr;
  std::vector<ExprPtr> arguments;

  Value Eval(Exec& exec) const override {
    if (routine->host) {
      std::vector<Value> values;
      values.reserve(arguments.size());
      for (const ExprPtr& argument : arguments) values.push_back(argument->Eval(exec));
      try {
        return routine->host(values);
      } catch (const RuntimeError& error) {
        Fail(error.message);
      }
    }
    if (++exec.depth > kMaxCallDepth) {
      --exec.depth;
      Fail(texts::Text(texts::kCallsTooDeep).arg(kMaxCallDepth));
    }
    Frame frame;
    frame.values.resize(static_cast<std::size_t>(routine->slotCount));
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if (routine->parameters[i].mode == Mode::Var) {
        Value* target = arguments[i]->Ref(exec);
        frame.values[i].ref = target;
      } else {
        frame.values[i] = arguments[i]->Eval(exec);
      }
    }
    if (routine->result) frame.values[static_cast<std::size_t>(routine->resultSlot())] = DefaultOf(routine->result);
    for (const auto& [slot, type] : routine->locals) frame.values[static_cast<std::size_t>(slot)] = DefaultOf(type);
    const auto level = static_cast<std::size_t>(routine->level);
    if (exec.display.size() <= level) exec.display.resize(level + 1, nullptr);
    Frame* saved = exec.display[level];
    exec.display[level] = &frame;
    struct Restore {
      Exec& exec;
      std::size_t level;
      Frame* saved;
      ~Restore() {
        exec.display[level] = saved;
        --exec.depth;
      }
    } restore{exec, level, saved};
    routine->body->Run(exec);
    return routine->result ? std::move(frame.values[static_cast<std::size_t>(routine->resultSlot())]) : Value();
  }
};

// --- Statements ------------------------------------------------------------------

inline void Poll(const Exec& exec, const Node& at) {
  if (exec.stop && exec.stop->load(std::memory_order_relaxed))
    at.Fail(exec.stopReason && !exec.stopReason->isEmpty() ? *exec.stopReason
                                                           : texts::Text(texts::kStoppedByUser));
}

struct CompoundStmt : Stmt {
  std::vector<StmtPtr> statements;
  Flow Run(Exec& exec) const override {
    for (const StmtPtr& statement : statements) {
      Poll(exec, *statement);
      const Flow flow = statement->Run(exec);
      if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
  }
};

struct AssignStmt : Stmt {
  ExprPtr target, value;
  Flow Run(Exec& exec) const override {
    Value v = value->Eval(exec);
    *target->Ref(exec) = std::move(v);
    return Flow::Normal;
  }
};

struct CharAssignStmt : Stmt {
  std::unique_ptr<CharIndexExpr> target;
  ExprPtr value;
  Flow Run(Exec& exec) const override {
    const std::int64_t c = value->Eval(exec).i;
    Value* text = target->text->Ref(exec);
    text->s[target->Position(exec, text->s)] = QChar(static_cast<char16_t>(c));
    return Flow::Normal;
  }
};

struct ExprStmt : Stmt {
  ExprPtr call;
  Flow Run(Exec& exec) const override {
    call->Eval(exec);
    return Flow::Normal;
  }
};

struct IfStmt : Stmt {
  ExprPtr condition;
  StmtPtr then, otherwise;
  Flow Run(Exec& exec) const override {
    if (condition->Eval(exec).i) return then ? then->Run(exec) : Flow::Normal;
    return otherwise ? otherwise->Run(exec) : Flow::Normal;
  }
};

struct CaseStmt : Stmt {
  struct Branch {
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    StmtPtr statement;
  };
  ExprPtr selector;
  std::vector<Branch> branches;
  StmtPtr otherwise;
  Flow Run(Exec& exec) const override {
    const std::int64_t v = selector->Eval(exec).i;
    for (const Branch& branch : branches)
      for (const auto& [from, to] : branch.ranges)
        if (v >= from && v <= to) return branch.statement ? branch.statement->Run(exec) : Flow::Normal;
    return otherwise ? otherwise->Run(exec) : Flow::Normal;
  }
};

struct ForStmt : Stmt {
  ExprPtr variable, from, to;
  bool down = false;
  StmtPtr body;
  Flow Run(Exec& exec) const override {
    const std::int64_t first = from->Eval(exec).i, last = to->Eval(exec).i;
    if (down ? first < last : first > last) return Flow::Normal;
    for (std::int64_t v = first;; down ? --v : ++v) {
      Value* control = variable->Ref(exec);
      control->i = Wrap(v, variable->type);
      Poll(exec, *this);
      const Flow flow = body ? body->Run(exec) : Flow::Normal;
      if (flow == Flow::Break) break;
      if (flow == Flow::Exit) return flow;
      if (v == last) break;
    }
    return Flow::Normal;
  }
};

struct WhileStmt : Stmt {
  ExprPtr condition;
  StmtPtr body;
  Flow Run(Exec& exec) const override {
    while (condition->Eval(exec).i) {
      Poll(exec, *this);
      const Flow flow = body ? body->Run(exec) : Flow::Normal;
      if (flow == Flow::Break) break;
      if (flow == Flow::Exit) return flow;
    }
    return Flow::Normal;
  }
};

struct RepeatStmt : Stmt {
  std::vector<StmtPtr> statements;
  ExprPtr condition;
  Flow Run(Exec& exec) const override {
    for (;;) {
      Flow flow = Flow::Normal;
      for (const StmtPtr& statement : statements) {
        Poll(exec, *statement);
        flow = statement->Run(exec);
        if (flow != Flow::Normal) break;
      }
      if (flow == Flow::Break) break;
      if (flow == Flow::Exit) return flow;
      if (condition->Eval(exec).i) break;
    }
    return Flow::Normal;
  }
};

struct JumpStmt : Stmt {
  Flow flow = Flow::Break;
  ExprPtr result;  // Exit(value)
  ExprPtr resultSlot;
  Flow Run(Exec& exec) const override {
    if (result) *resultSlot->Ref(exec) = result->Eval(exec);
    return flow;
  }
};

// --- Built-in routines -----------------------------------------------------------

enum class Builtin : std::uint8_t {
  IntToStr, StrToInt, StrToIntDef, Length, Copy, Pos, UpperCase, LowerCase, Trim, Inc, Dec, Ord, Chr, Low, High,
  Exit, Break, Continue,
};

struct BuiltinExpr;

// One built-in routine: its name, its arguments, what it gives and how it
// runs. Each argument is 'S' (converted to a string), 'I' (to an Int64) or
// '*' (checked by the routine's own rule); the result is 'S', 'I' (Int64),
// 'i' (Integer), 'C' (Char), 'B' (Boolean) or '*' (the routine's own rule).
// Exit, Break and Continue are statements: they have no evaluation.
struct BuiltinRoutine {
  const char* name;
  Builtin id;
  std::uint8_t least, most;
  const char* arguments;
  char result;
  bool foldable;  // constant when all its arguments are
  Value (*eval)(const BuiltinExpr& call, Exec& exec);
};

// Every built-in routine, in the order of `Builtin`.
std::span<const BuiltinRoutine> BuiltinRoutines();
const BuiltinRoutine& RoutineOf(Builtin id);

// A decimal or $hexadecimal Int64 with an optional sign; none when the text
// is not one or does not fit.
std::optional<std::int64_t> ParseInt(const QString& text);

struct BuiltinExpr : Expr {
  Builtin id = Builtin::Ord;
  std::vector<ExprPtr> arguments;
  std::int64_t fixed = 0;  // Low and High of a type
  Value Eval(Exec& exec) const override { return RoutineOf(id).eval(*this, exec); }
};

}  // namespace script
