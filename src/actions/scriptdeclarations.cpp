// The parser's set-up, its token stream, and the declarations: constants,
// variables, types and routines.
#include "actions/scriptparser.h"
#include "actions/scripttexts.h"

namespace script {

void Parser::Globals() {
  out_.scopes.emplace_back();
  global_ = &out_.scopes.back();
  scope_ = global_;
  const auto integer = [this](const char* name, int bits, bool isSigned) {
    Type t;
    t.name = QString::fromLatin1(name);
    t.bits = bits;
    t.isSigned = isSigned;
    if (bits < 64) {
      t.low = isSigned ? -(std::int64_t{1} << (bits - 1)) : 0;
      t.high = isSigned ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    }
    return out_.NewType(t);
  };
  integer_ = integer("Integer", 32, true);
  int64_ = integer("Int64", 64, true);
  const std::pair<const char*, const Type*> integers[] = {
      {"Byte", integer("Byte", 8, false)},           {"ShortInt", integer("ShortInt", 8, true)},
      {"Word", integer("Word", 16, false)},          {"SmallInt", integer("SmallInt", 16, true)},
      {"Cardinal", integer("Cardinal", 32, false)},  {"LongWord", nullptr},
      {"Integer", integer_},                         {"LongInt", integer_},
      {"Int64", int64_},
  };
  const Type* cardinal = nullptr;
  for (const auto& [name, type] : integers) {
    if (QLatin1String(name) == QLatin1String("Cardinal")) cardinal = type;
    DeclareType(QString::fromLatin1(name), type ? type : cardinal);
  }
  const auto ordinal = [this](Kind kind, const char* name, std::int64_t low, std::int64_t high) {
    Type t;
    t.kind = kind;
    t.name = QString::fromLatin1(name);
    t.low = low;
    t.high = high;
    const Type* made = out_.NewType(t);
    DeclareType(t.name, made);
    return made;
  };
  boolean_ = ordinal(Kind::Boolean, "Boolean", 0, 1);
  char_ = ordinal(Kind::Char, "Char", 0, 0xFFFF);
  DeclareType("WideChar", char_);
  Type text;
  text.kind = Kind::String;
  text.name = "string";
  string_ = out_.NewType(text);
  for (const char* name : {"string", "widestring", "AnsiString", "UnicodeString"}) DeclareType(QString::fromLatin1(name), string_);
  Type empty;
  empty.kind = Kind::EmptySet;
  empty.name = "[]";
  emptySet_ = out_.NewType(empty);
  DeclareConstant("True", boolean_, Value::Bool(true));
  DeclareConstant("False", boolean_, Value::Bool(false));
  for (const BuiltinRoutine& builtin : BuiltinRoutines()) {
    Symbol symbol;
    symbol.what = Symbol::What::BuiltinName;
    symbol.builtin = builtin.id;
    global_->symbols.insert(QString::fromLatin1(builtin.name), symbol);
  }
}

void Parser::HostFunction(HostCall call) {
  Routine& routine = Heading();
  routine.host = std::move(call);
  routine.defined = true;
  Accept(Tok::Semicolon);
  Expect(Tok::End);
}

void Parser::HostVariantProcedure(std::function<void(const QVariantList&)> call) {
  Routine& routine = Heading();
  std::vector<Kind> kinds;
  for (const Parameter& parameter : routine.parameters) kinds.push_back(Root(parameter.type)->kind);
  routine.host = [call = std::move(call), kinds](std::vector<Value>& arguments) {
    QVariantList values;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      switch (kinds[i]) {
        case Kind::String: values << arguments[i].s; break;
        case Kind::Char: values << QString(QChar(static_cast<char16_t>(arguments[i].i))); break;
        case Kind::Boolean: values << (arguments[i].i != 0); break;
        default: values << static_cast<qlonglong>(arguments[i].i); break;
      }
    }
    call(values);
    return Value();
  };
  routine.defined = true;
  Accept(Tok::Semicolon);
  Expect(Tok::End);
}

void Parser::HostType(const QString& name) {
  const Type* type = TypeSpec();
  Accept(Tok::Semicolon);
  Expect(Tok::End);
  DeclareType(name, Named(type, name));
}

void Parser::HostOpaque(const QString& name) {
  Type opaque;
  opaque.kind = Kind::Opaque;
  opaque.name = name;
  DeclareType(name, out_.NewType(opaque));
}

void Parser::HostConstant(const QString& name, const QString& typeName, const Value& value) {
  const Symbol* type = scope_->Find(typeName.toLower());
  if (!type || type->what != Symbol::What::TypeName) throw Error(texts::Text(texts::kUnknownType).arg(typeName));
  const QString key = name.toLower();
  if (const auto it = global_->symbols.constFind(key); it != global_->symbols.constEnd()) {
    // The same constant given again is no conflict.
    if (it->what == Symbol::What::Constant && it->type == type->type && it->value.i == value.i && it->value.s == value.s) return;
    throw Error(texts::Text(texts::kRedeclared).arg(name));
  }
  DeclareConstant(name, type->type, value);
}

void Parser::Restart(TokenStream& stream) {
  stream_ = &stream;
  ahead_.clear();
}

void Parser::Program() {
  if (Accept(Tok::Program)) {
    Ident();
    Expect(Tok::Semicolon);
  }
  Declarations();
  const Token begin = Current();
  Expect(Tok::Begin);
  out_.main = CompoundRest(begin);
  Expect(Tok::Dot);
  for (const Routine& routine : out_.routines)
    if (!routine.defined && !routine.host)
      throw CompileError{routine.line, routine.column, texts::Text(texts::kForwardWithoutBody).arg(routine.name)};
  out_.globalSlots = global_->slotCount;
  out_.globals = global_->locals;
}

void Parser::Fill(std::size_t count) const {
  while (ahead_.size() < count) ahead_.push_back(stream_->Next());
}

const Token& Parser::Current() const {
  Fill(1);
  return ahead_.front();
}

const Token& Parser::Peek(std::size_t ahead) const {
  Fill(ahead + 1);
  return ahead_[ahead];
}

void Parser::Next() {
  Fill(1);
  if (ahead_.front().kind != Tok::End) ahead_.pop_front();
}

bool Parser::Accept(Tok kind) {
  if (!Is(kind)) return false;
  Next();
  return true;
}

QString Parser::Shown(const Token& token) const {
  switch (token.kind) {
    case Tok::Ident:
    case Tok::Unsupported: return QStringLiteral("'%1'").arg(token.text.left(40));
    case Tok::Integer: return QString::number(token.number);
    case Tok::String: return texts::Text(texts::kStringWord);
    default: return TokenText(token.kind);
  }
}

void Parser::Expect(Tok kind) {
  if (Accept(kind)) return;
  if (Is(Tok::Unsupported))
    throw Error(texts::Text(texts::kNotSupported).arg(Current().text));
  throw Error(texts::Text(texts::kExpectedFound).arg(TokenText(kind), Shown(Current())));
}

QString Parser::Ident() {
  if (Is(Tok::Unsupported))
    throw Error(texts::Text(texts::kNotSupported).arg(Current().text));
  if (!Is(Tok::Ident)) throw Error(texts::Text(texts::kIdentifierExpected).arg(Shown(Current())));
  QString name = Current().text;
  Next();
  return name;
}

void Parser::Check(const QString& name, const Token& at) {
  if (scope_->symbols.contains(name.toLower()))
    throw CompileError{at.line, at.column, texts::Text(texts::kRedeclared).arg(name)};
}

void Parser::DeclareType(const QString& name, const Type* type) {
  Symbol symbol;
  symbol.what = Symbol::What::TypeName;
  symbol.type = type;
  scope_->symbols.insert(name.toLower(), symbol);
}

void Parser::DeclareConstant(const QString& name, const Type* type, const Value& value) {
  Symbol symbol;
  symbol.what = Symbol::What::Constant;
  symbol.type = type;
  symbol.value = value;
  scope_->symbols.insert(name.toLower(), symbol);
}

Symbol& Parser::DeclareVariable(const QString& name, const Type* type) {
  Symbol symbol;
  symbol.what = Symbol::What::Variable;
  symbol.type = type;
  symbol.level = scope_->level;
  symbol.slot = scope_->slotCount++;
  return *scope_->symbols.insert(name.toLower(), symbol);
}

const Type* Parser::Named(const Type* type, const QString& name) {
  if (type->name.isEmpty()) const_cast<Type*>(type)->name = name;
  return type;
}

void Parser::Declarations() {
  for (;;) {
    if (Accept(Tok::Const)) {
      while (Is(Tok::Ident)) ConstDeclaration();
    } else if (Accept(Tok::Type)) {
      while (Is(Tok::Ident)) {
        const Token at = Current();
        const QString name = Ident();
        Check(name, at);
        Expect(Tok::Equal);
        const Type* type = TypeSpec();
        Expect(Tok::Semicolon);
        DeclareType(name, Named(type, name));
      }
    } else if (Accept(Tok::Var)) {
      while (Is(Tok::Ident)) VarDeclaration();
    } else if (Is(Tok::Procedure) || Is(Tok::Function)) {
      RoutineDeclaration();
    } else {
      return;
    }
  }
}

void Parser::ConstDeclaration() {
  const Token at = Current();
  const QString name = Ident();
  Check(name, at);
  const Type* declared = nullptr;
  if (Accept(Tok::Colon)) declared = TypeSpec();
  Expect(Tok::Equal);
  ExprPtr value = Expression();
  if (declared) value = Converted(std::move(value), declared, at);
  if (!value->constant) throw ErrorAt(*value, texts::Text(texts::kConstantExpected));
  Expect(Tok::Semicolon);
  DeclareConstant(name, value->type, ConstantValue(*value));
}

void Parser::VarDeclaration() {
  std::vector<std::pair<QString, Token>> names;
  do {
    const Token at = Current();
    names.emplace_back(Ident(), at);
  } while (Accept(Tok::Comma));
  Expect(Tok::Colon);
  const Type* type = TypeSpec();
  if (type->kind == Kind::Opaque) throw Error(texts::Text(texts::kOpaqueType).arg(type->name));
  std::optional<Value> initial;
  if (Accept(Tok::Equal)) {
    if (names.size() != 1) throw Error(texts::Text(texts::kInitialValueOneVariable));
    ExprPtr value = Converted(Expression(), type, names[0].second);
    if (!value->constant) throw ErrorAt(*value, texts::Text(texts::kConstantExpected));
    initial = ConstantValue(*value);
  }
  Expect(Tok::Semicolon);
  for (const auto& [name, at] : names) {
    Check(name, at);
    const Symbol& symbol = DeclareVariable(name, type);
    scope_->locals.emplace_back(symbol.slot, type);
    if (initial) {
      if (scope_ != global_) throw CompileError{at.line, at.column, texts::Text(texts::kInitialValueNotGlobal)};
      out_.initialised.emplace_back(symbol.slot, *initial);
    }
  }
}

Value Parser::ConstantValue(const Expr& expr) {
  Exec exec;
  try {
    return expr.Eval(exec);
  } catch (const Failure& failure) {
    throw ErrorAt(expr, failure.message.section(QChar(' '), 1));
  }
}

Routine& Parser::Heading() {
  const bool function = Is(Tok::Function);
  if (!function && !Is(Tok::Procedure)) throw Error(texts::Text(texts::kRoutineExpected));
  Next();
  const Token at = Current();
  const QString name = Ident();
  std::vector<Parameter> parameters;
  if (Accept(Tok::LParen)) {
    if (!Is(Tok::RParen)) {
      do {
        Mode mode = Mode::Value;
        if (Accept(Tok::Var)) mode = Mode::Var;
        else if (Accept(Tok::Const)) mode = Mode::Const;
        std::vector<QString> names;
        do {
          names.push_back(Ident());
        } while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        const Type* type = TypeSpec();
        for (const QString& parameter : names) parameters.push_back({parameter, type, mode});
      } while (Accept(Tok::Semicolon));
    }
    Expect(Tok::RParen);
  }
  const Type* result = nullptr;
  if (function) {
    Expect(Tok::Colon);
    result = TypeSpec();
  }
  // A forward declaration is completed by the routine of the same name.
  const QString key = name.toLower();
  if (const auto it = scope_->symbols.find(key); it != scope_->symbols.end()) {
    if (it->what == Symbol::What::RoutineName && !it->routine->defined && !it->routine->host) {
      Routine& earlier = *it->routine;
      if (earlier.parameters.size() != parameters.size() || earlier.result != result)
        throw CompileError{at.line, at.column, texts::Text(texts::kForwardMismatch).arg(name)};
      return earlier;
    }
    throw CompileError{at.line, at.column, texts::Text(texts::kRedeclared).arg(name)};
  }
  out_.routines.emplace_back();
  Routine& routine = out_.routines.back();
  routine.name = name;
  routine.parameters = std::move(parameters);
  routine.result = result;
  routine.level = scope_->level + 1;
  routine.line = at.line;
  routine.column = at.column;
  Symbol symbol;
  symbol.what = Symbol::What::RoutineName;
  symbol.routine = &routine;
  scope_->symbols.insert(key, symbol);
  return routine;
}

void Parser::RoutineDeclaration() {
  const Deeper deeper(*this);
  Routine& routine = Heading();
  Expect(Tok::Semicolon);
  if (Is(Tok::Ident) && Current().text.compare("forward", Qt::CaseInsensitive) == 0) {
    Next();
    Expect(Tok::Semicolon);
    return;
  }
  if (routine.level > kMaxNesting) throw Error(texts::Text(texts::kRoutinesTooDeep));
  out_.scopes.emplace_back();
  Scope& scope = out_.scopes.back();
  scope.parent = scope_;
  scope.routine = &routine;
  scope.level = routine.level;
  scope_ = &scope;
  for (const Parameter& parameter : routine.parameters) {
    Check(parameter.name, Current());
    Symbol& symbol = DeclareVariable(parameter.name, parameter.type);
    symbol.byReference = parameter.mode == Mode::Var;
    symbol.constParameter = parameter.mode == Mode::Const;
  }
  if (routine.result) {
    Symbol& result = DeclareVariable("Result", routine.result);
    (void)result;
  }
  Declarations();
  const Token begin = Current();
  Expect(Tok::Begin);
  routine.body = CompoundRest(begin);
  Expect(Tok::Semicolon);
  routine.slotCount = scope.slotCount;
  routine.locals = scope.locals;
  routine.defined = true;
  scope_ = scope.parent;
}

const Type* Parser::TypeSpec() {
  const Deeper deeper(*this);
  const Token at = Current();
  if (Accept(Tok::LParen)) {
    Type enumeration;
    enumeration.kind = Kind::Enum;
    enumeration.low = 0;
    Type* type = out_.NewType(enumeration);
    do {
      const Token valueAt = Current();
      const QString name = Ident();
      Check(name, valueAt);
      DeclareConstant(name, type, Value::Int(type->names.size()));
      type->names << name;
    } while (Accept(Tok::Comma));
    Expect(Tok::RParen);
    type->high = type->names.size() - 1;
    return type;
  }
  if (Accept(Tok::Set)) {
    Expect(Tok::Of);
    const Type* base = TypeSpec();
    if (!base->ordinal() || base->low < 0 || base->high > 255)
      throw CompileError{at.line, at.column, texts::Text(texts::kSetBase)};
    Type set;
    set.kind = Kind::Set;
    set.base = base;
    return out_.NewType(set);
  }
  if (Accept(Tok::Array)) {
    Expect(Tok::LBracket);
    std::vector<const Type*> indexes;
    do {
      indexes.push_back(TypeSpec());
    } while (Accept(Tok::Comma));
    Expect(Tok::RBracket);
    Expect(Tok::Of);
    const Type* element = TypeSpec();
    for (const Type* index : indexes) {
      if (!index->ordinal() || index->low == std::numeric_limits<std::int64_t>::min())
        throw CompileError{at.line, at.column, texts::Text(texts::kArrayIndexType)};
      if (index->high - index->low >= kMaxCells) throw CompileError{at.line, at.column, texts::Text(texts::kArrayTooLarge)};
    }
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
      Type array;
      array.kind = Kind::Array;
      array.base = *it;
      array.low = (*it)->low;
      array.high = (*it)->high;
      array.element = element;
      array.cells = (array.high - array.low + 1) * element->cells;
      if (array.cells > kMaxCells) throw CompileError{at.line, at.column, texts::Text(texts::kArrayTooLarge)};
      element = out_.NewType(array);
    }
    return element;
  }
  if (Accept(Tok::Record)) {
    Type record;
    record.kind = Kind::Record;
    Type* type = out_.NewType(record);
    while (!Is(Tok::End_)) {
      std::vector<std::pair<QString, Token>> names;
      do {
        const Token fieldAt = Current();
        names.emplace_back(Ident(), fieldAt);
      } while (Accept(Tok::Comma));
      Expect(Tok::Colon);
      const Type* field = TypeSpec();
      for (const auto& [name, fieldAt] : names) {
        if (type->names.contains(name, Qt::CaseInsensitive))
          throw CompileError{fieldAt.line, fieldAt.column, texts::Text(texts::kFieldRedeclared).arg(name)};
        type->names << name;
        type->fields.push_back(field);
        type->cells += field->cells;
        if (type->cells > kMaxCells) throw CompileError{fieldAt.line, fieldAt.column, texts::Text(texts::kRecordTooLarge)};
      }
      if (!Accept(Tok::Semicolon)) break;
    }
    Expect(Tok::End_);
    return type;
  }
  // A type's name, or a subrange of constants.
  if (Is(Tok::Ident) && !(Peek().kind == Tok::DotDot)) {
    if (const Symbol* symbol = scope_->Find(Current().text.toLower()); symbol && symbol->what == Symbol::What::TypeName) {
      Next();
      return symbol->type;
    }
  }
  ExprPtr low = Expression();
  if (!Accept(Tok::DotDot)) {
    throw ErrorAt(*low, texts::Text(texts::kTypeExpected));
  }
  ExprPtr high = Expression();
  if (!low->constant || !high->constant || !low->type->ordinal() || Root(low->type) != Root(high->type))
    throw CompileError{at.line, at.column, texts::Text(texts::kSubrangeExpected)};
  Type subrange = *Root(low->type);
  subrange.name.clear();
  subrange.base = Root(low->type);
  subrange.low = ConstantValue(*low).i;
  subrange.high = ConstantValue(*high).i;
  if (subrange.low > subrange.high) throw CompileError{at.line, at.column, texts::Text(texts::kEmptySubrange)};
  return out_.NewType(subrange);
}

}  // namespace script
