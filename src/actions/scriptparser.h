// The parser and checker: declarations, statements and expressions read
// from the tokens, checked, and built into the tree as they are read.
#pragma once

#include <QHash>
#include <deque>

#include "actions/scriptlexer.h"
#include "actions/scripttexts.h"
#include "actions/scripttree.h"

namespace script {

// --- Symbols ---------------------------------------------------------------------

struct Symbol {
  enum class What : std::uint8_t { Constant, TypeName, Variable, RoutineName, BuiltinName } what = What::Constant;
  const Type* type = nullptr;
  Value value;  // a constant's
  int level = 0, slot = 0;
  bool byReference = false;
  bool constParameter = false;
  Routine* routine = nullptr;
  Builtin builtin = Builtin::Ord;
};

struct Scope {
  Scope* parent = nullptr;
  QHash<QString, Symbol> symbols;
  Routine* routine = nullptr;  // the routine whose body this is; null for the program
  int level = 0;
  int slotCount = 0;
  std::vector<std::pair<int, const Type*>> locals;

  const Symbol* Find(const QString& key) const {
    for (const Scope* scope = this; scope; scope = scope->parent)
      if (const auto it = scope->symbols.constFind(key); it != scope->symbols.constEnd()) return &*it;
    return nullptr;
  }
};


// What a compilation produced: its types, routines and main program. The
// nodes point into it, so it is never copied.
class Compiled {
 public:
  std::deque<Type> types;
  std::deque<Routine> routines;
  std::deque<Scope> scopes;
  StmtPtr main;
  int globalSlots = 0;
  std::vector<std::pair<int, const Type*>> globals;
  std::vector<std::pair<int, Value>> initialised;  // globals with a value given in their declaration

  Type* NewType(const Type& model) {
    types.push_back(model);
    return &types.back();
  }
};


// --- Parser and checker ----------------------------------------------------------

struct CompileError {
  int line, column;
  QString text;
};


class Parser {
 public:
  explicit Parser(Compiled& out) : out_(out) {}

  void Globals();

  // The registration step's parts.
  void HostFunction(HostCall call);
  // A procedure taking its arguments as variants: texts as QString,
  // booleans as bool, other ordinals as qlonglong.
  void HostVariantProcedure(std::function<void(const QVariantList&)> call);
  void HostType(const QString& name);
  void HostOpaque(const QString& name);
  void HostConstant(const QString& name, const QString& typeName, const Value& value);
  void Restart(TokenStream& stream);

  void Program();

 private:
  // -- tokens
  void Fill(std::size_t count) const;
  const Token& Current() const;
  const Token& Peek(std::size_t ahead = 1) const;
  bool Is(Tok kind) const { return Current().kind == kind; }
  void Next();
  bool Accept(Tok kind);
  CompileError Error(const QString& text) const { return {Current().line, Current().column, text}; }
  CompileError ErrorAt(const Node& node, const QString& text) const { return {node.line, node.column, text}; }
  QString Shown(const Token& token) const;
  void Expect(Tok kind);
  QString Ident();
  template <typename T>
  T* At(T* node, const Token& token) {
    node->line = token.line;
    node->column = token.column;
    return node;
  }

  // Nesting is bounded, whatever the text: deep enough for any script, far
  // from the end of the stack.
  struct Deeper {
    Deeper(Parser& parser) : parser(parser) {
      if (++parser.nesting_ > kMaxNesting)
        throw parser.Error(texts::Text(texts::kNestingTooDeep).arg(kMaxNesting));
    }
    ~Deeper() { --parser.nesting_; }
    Parser& parser;
  };

  // -- declarations
  void Check(const QString& name, const Token& at);
  void DeclareType(const QString& name, const Type* type);
  void DeclareConstant(const QString& name, const Type* type, const Value& value);
  Symbol& DeclareVariable(const QString& name, const Type* type);
  // A new name for a type given by its definition (an enumeration or record
  // is named by its declaration, an alias stays the type it names).
  const Type* Named(const Type* type, const QString& name);

  void Declarations();

  void ConstDeclaration();

  void VarDeclaration();

  Value ConstantValue(const Expr& expr);

  // "procedure name(params): type" up to its ';', declared in the current
  // scope; the routine's own scope is made, not entered.
  Routine& Heading();

  void RoutineDeclaration();

  // -- types
  const Type* TypeSpec();

  // -- statements
  std::unique_ptr<CompoundStmt> CompoundRest(const Token& begin);

  void StatementList(std::vector<StmtPtr>& statements, Tok end);

  StmtPtr Statement();

  ExprPtr Condition();

  StmtPtr For(const Token& at);

  StmtPtr Case(const Token& at);

  // An assignment or a call, both beginning with a name.
  StmtPtr Simple(const Token& at);

  bool IsConstParameter(const Expr& target) const;

  ExprPtr ResultOf(const Routine& routine, const Token& at);

  ExprPtr Variable(const Symbol& symbol, const Token& at);

  // -- expressions
  ExprPtr Expression();

  ExprPtr SimpleExpression();

  ExprPtr Term();

  // A node is deeper than each of its operands; evaluating it recurses that
  // deep, so the depth is bounded.
  void Deepen(Expr& node, const Expr& operand) const;

  ExprPtr Constant(const Type* type, const Value& value, const Token& at);

  ExprPtr Factor();

  const Type* IntegerTypeOf(std::int64_t v) const;

  // A constant expression is worked out once, while compiling.
  ExprPtr Folded(ExprPtr expr);

  ExprPtr SetConstructor(const Token& at);

  static bool SameSetBase(const Type* a, const Type* b);

  static bool IsText(const Type* t) { return t->kind == Kind::String || t->kind == Kind::Char; }

  ExprPtr Binary(Op op, ExprPtr left, ExprPtr right, const Token& at);

  static QString TypeName(const Type* t);

  // Whether a value of `from` may be stored as `to`.
  bool Compatible(const Type* to, const Type* from) const;

  ExprPtr Converted(ExprPtr value, const Type* to, const Token& at);

  // A name with its selectors: a constant, a variable and its fields and
  // elements, a call, a built-in routine, a type cast.
  ExprPtr Designator(bool statement);

  std::vector<ExprPtr> Arguments();

  ExprPtr Call(Routine& routine, const Token& at, bool statement);

  ExprPtr BuiltinCall(Builtin id, const Token& at, bool statement);

  // Low or High of a type (a string's Low is 1).
  ExprPtr Bound(std::unique_ptr<BuiltinExpr> call, const Type* type, bool low, const Token& at);

  Compiled& out_;
  TokenStream* stream_ = nullptr;
  mutable std::deque<Token> ahead_;
  Scope* global_ = nullptr;
  Scope* scope_ = nullptr;
  int nesting_ = 0;
  int loops_ = 0;
  const Type* integer_ = nullptr;
  const Type* int64_ = nullptr;
  const Type* boolean_ = nullptr;
  const Type* char_ = nullptr;
  const Type* string_ = nullptr;
  const Type* emptySet_ = nullptr;
};

}  // namespace script
