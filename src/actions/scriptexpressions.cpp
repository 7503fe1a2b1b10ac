// The parser's expressions: operators, designators, calls, conversions and
// constant folding.
#include "actions/scriptparser.h"
#include "actions/scripttexts.h"

namespace script {

ExprPtr Parser::Expression() {
  ExprPtr left = SimpleExpression();
  for (;;) {
    const Token at = Current();
    Op op;
    switch (at.kind) {
      case Tok::Equal: op = Op::Eq; break;
      case Tok::NotEqual: op = Op::Ne; break;
      case Tok::Less: op = Op::Lt; break;
      case Tok::LessEqual: op = Op::Le; break;
      case Tok::Greater: op = Op::Gt; break;
      case Tok::GreaterEqual: op = Op::Ge; break;
      case Tok::In: op = Op::In; break;
      default: return left;
    }
    Next();
    left = Binary(op, std::move(left), SimpleExpression(), at);
  }
}

ExprPtr Parser::SimpleExpression() {
  ExprPtr left = Term();
  for (;;) {
    const Token at = Current();
    Op op;
    switch (at.kind) {
      case Tok::Plus: op = Op::Add; break;
      case Tok::Minus: op = Op::Sub; break;
      case Tok::Or: op = Op::Or; break;
      case Tok::Xor: op = Op::Xor; break;
      default: return left;
    }
    Next();
    left = Binary(op, std::move(left), Term(), at);
  }
}

ExprPtr Parser::Term() {
  ExprPtr left = Factor();
  for (;;) {
    const Token at = Current();
    Op op;
    switch (at.kind) {
      case Tok::Star: op = Op::Mul; break;
      case Tok::Div: op = Op::Div; break;
      case Tok::Mod: op = Op::Mod; break;
      case Tok::And: op = Op::And; break;
      case Tok::Shl: op = Op::Shl; break;
      case Tok::Shr: op = Op::Shr; break;
      case Tok::Slash: throw Error(texts::Text(texts::kRealDivision));
      default: return left;
    }
    Next();
    left = Binary(op, std::move(left), Factor(), at);
  }
}

void Parser::Deepen(Expr& node, const Expr& operand) const {
  node.depth = std::max(node.depth, operand.depth + 1);
  if (node.depth > kMaxExpressionDepth)
    throw CompileError{node.line, node.column, texts::Text(texts::kExpressionTooLong).arg(kMaxExpressionDepth)};
}

ExprPtr Parser::Constant(const Type* type, const Value& value, const Token& at) {
  auto constant = std::make_unique<ConstExpr>();
  At(constant.get(), at);
  constant->type = type;
  constant->value = value;
  constant->constant = true;
  return constant;
}

ExprPtr Parser::Factor() {
  const Deeper deeper(*this);
  const Token at = Current();
  switch (at.kind) {
    case Tok::Integer: Next(); return Constant(IntegerTypeOf(at.number), Value::Int(at.number), at);
    case Tok::String:
      Next();
      // One character is a Char, which a string takes as well.
      if (at.text.size() == 1) return Constant(char_, Value::Int(at.text[0].unicode()), at);
      return Constant(string_, Value::Str(at.text), at);
    case Tok::LParen: {
      Next();
      ExprPtr inner = Expression();
      Expect(Tok::RParen);
      return inner;
    }
    case Tok::Not: {
      Next();
      ExprPtr operand = Factor();
      auto expr = std::make_unique<UnaryExpr>();
      At(expr.get(), at);
      if (operand->type->kind == Kind::Boolean) expr->op = Unary::BoolNot;
      else if (Root(operand->type)->kind == Kind::Integer) expr->op = Unary::Not;
      else throw ErrorAt(*operand, texts::Text(texts::kNotOperand));
      expr->type = expr->op == Unary::BoolNot ? boolean_ : int64_;
      expr->constant = operand->constant;
      Deepen(*expr, *operand);
      expr->operand = std::move(operand);
      return Folded(std::move(expr));
    }
    case Tok::Minus:
    case Tok::Plus: {
      Next();
      ExprPtr operand = Factor();
      if (Root(operand->type)->kind != Kind::Integer) throw ErrorAt(*operand, texts::Text(texts::kIntegerExpected));
      if (at.kind == Tok::Plus) return operand;
      auto expr = std::make_unique<UnaryExpr>();
      At(expr.get(), at);
      expr->op = Unary::Negate;
      expr->type = int64_;
      expr->constant = operand->constant;
      Deepen(*expr, *operand);
      expr->operand = std::move(operand);
      return Folded(std::move(expr));
    }
    case Tok::LBracket: return SetConstructor(at);
    case Tok::Ident: return Designator(false);
    case Tok::Unsupported: throw Error(texts::Text(texts::kNotSupported).arg(at.text));
    default: throw Error(texts::Text(texts::kExpressionExpected).arg(Shown(at)));
  }
}

const Type* Parser::IntegerTypeOf(std::int64_t v) const {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max() ? integer_ : int64_;
}

ExprPtr Parser::Folded(ExprPtr expr) {
  if (!expr->constant || dynamic_cast<ConstExpr*>(expr.get())) return expr;
  const Value value = ConstantValue(*expr);
  return Constant(expr->type, value, Token{Tok::End, {}, 0, expr->line, expr->column});
}

ExprPtr Parser::SetConstructor(const Token& at) {
  Next();
  auto set = std::make_unique<SetExpr>();
  At(set.get(), at);
  set->type = emptySet_;
  set->constant = true;
  const Type* base = nullptr;
  if (!Is(Tok::RBracket)) {
    do {
      SetExpr::Item item;
      item.first = Expression();
      if (Accept(Tok::DotDot)) item.last = Expression();
      for (const ExprPtr* element : {&item.first, &item.last}) {
        if (!*element) continue;
        const Type* type = (*element)->type;
        if (!type->ordinal()) throw ErrorAt(**element, texts::Text(texts::kSetElementOrdinal));
        if (base && !SameFamily(base, type)) throw ErrorAt(**element, texts::Text(texts::kSetElementsMixed));
        if (!base) base = type;
        set->constant = set->constant && (*element)->constant;
        Deepen(*set, **element);
      }
      set->items.push_back(std::move(item));
    } while (Accept(Tok::Comma));
  }
  Expect(Tok::RBracket);
  if (base) {
    Type type;
    type.kind = Kind::Set;
    type.base = Root(base);
    set->type = out_.NewType(type);
  }
  return Folded(std::move(set));
}

bool Parser::SameSetBase(const Type* a, const Type* b) {
  if (a->kind == Kind::EmptySet || b->kind == Kind::EmptySet) return true;
  return SameFamily(a->base, b->base);
}

ExprPtr Parser::Binary(Op op, ExprPtr left, ExprPtr right, const Token& at) {
  auto expr = std::make_unique<BinaryExpr>();
  At(expr.get(), at);
  const Type* a = left->type;
  const Type* b = right->type;
  const auto refuse = [&]() -> CompileError {
    return {at.line, at.column, texts::Text(texts::kOperatorTypes).arg(TokenText(at.kind), TypeName(a), TypeName(b))};
  };
  const bool integers = Root(a)->kind == Kind::Integer && Root(b)->kind == Kind::Integer;
  const bool booleans = a->kind == Kind::Boolean && b->kind == Kind::Boolean;
  const bool sets = (a->kind == Kind::Set || a->kind == Kind::EmptySet) && (b->kind == Kind::Set || b->kind == Kind::EmptySet);
  const bool comparison = op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge;
  if (op == Op::In) {
    if (!a->ordinal() || !(b->kind == Kind::Set || b->kind == Kind::EmptySet) ||
        (b->kind == Kind::Set && !SameFamily(a, b->base)))
      throw refuse();
    expr->type = boolean_;
  } else if (comparison) {
    if (IsText(a) && IsText(b) && (a->kind == Kind::String || b->kind == Kind::String)) {
      left = Converted(std::move(left), string_, at);
      right = Converted(std::move(right), string_, at);
      op = static_cast<Op>(static_cast<int>(Op::StrEq) + (static_cast<int>(op) - static_cast<int>(Op::Eq)));
    } else if (sets) {
      if (!SameSetBase(a, b) || op == Op::Lt || op == Op::Gt) throw refuse();
      op = op == Op::Eq ? Op::SetEq : op == Op::Ne ? Op::SetNe : op == Op::Le ? Op::SetLe : Op::SetGe;
    } else if (!(a->ordinal() && b->ordinal() && SameFamily(a, b))) {
      throw refuse();
    }
    expr->type = boolean_;
  } else if (op == Op::Add && IsText(a) && IsText(b)) {
    left = Converted(std::move(left), string_, at);
    right = Converted(std::move(right), string_, at);
    op = Op::Concat;
    expr->type = string_;
  } else if (sets && (op == Op::Add || op == Op::Sub || op == Op::Mul)) {
    if (!SameSetBase(a, b)) throw refuse();
    op = op == Op::Add ? Op::SetUnion : op == Op::Sub ? Op::SetDiff : Op::SetMul;
    expr->type = a->kind == Kind::EmptySet ? b : a;
  } else if (booleans && (op == Op::And || op == Op::Or || op == Op::Xor)) {
    op = op == Op::And ? Op::BoolAnd : op == Op::Or ? Op::BoolOr : Op::BoolXor;
    expr->type = boolean_;
  } else if (integers) {
    expr->type = int64_;
  } else {
    throw refuse();
  }
  expr->op = op;
  expr->constant = left->constant && right->constant;
  Deepen(*expr, *left);
  Deepen(*expr, *right);
  expr->left = std::move(left);
  expr->right = std::move(right);
  return Folded(std::move(expr));
}

QString Parser::TypeName(const Type* t) {
  if (!t->name.isEmpty()) return t->name;
  switch (t->kind) {
    case Kind::Set: return texts::Text(texts::kSetWord);
    case Kind::Array: return texts::Text(texts::kArrayWord);
    case Kind::Record: return texts::Text(texts::kRecordWord);
    case Kind::Enum: return texts::Text(texts::kEnumerationWord);
    default: return Root(t)->name;
  }
}

bool Parser::Compatible(const Type* to, const Type* from) const {
  if (to == from) return true;
  const Type* a = Root(to);
  const Type* b = Root(from);
  if (a == b) return true;
  if (a->kind == Kind::Integer && b->kind == Kind::Integer) return true;
  if (a->kind == Kind::String && b->kind == Kind::Char) return true;
  if (to->kind == Kind::Set && from->kind == Kind::EmptySet) return true;
  if (to->kind == Kind::Set && from->kind == Kind::Set) return SameFamily(to->base, from->base);
  return false;
}

ExprPtr Parser::Converted(ExprPtr value, const Type* to, const Token& at) {
  if (!Compatible(to, value->type))
    throw CompileError{value->line ? value->line : at.line, value->line ? value->column : at.column,
                       texts::Text(texts::kIncompatibleTypes).arg(TypeName(to), TypeName(value->type))};
  const bool toString = to->kind == Kind::String && value->type->kind == Kind::Char;
  const bool narrower = Root(to)->kind == Kind::Integer && to->bits < 64 && value->type != to;
  if (!toString && !narrower) return value;
  auto convert = std::make_unique<ConvertExpr>();
  convert->line = value->line;
  convert->column = value->column;
  convert->type = Root(to)->kind == Kind::Integer ? Root(to) : to;
  convert->charToString = toString;
  convert->constant = value->constant;
  Deepen(*convert, *value);
  convert->operand = std::move(value);
  return Folded(std::move(convert));
}

ExprPtr Parser::Designator(bool statement) {
  const Token at = Current();
  const QString name = Ident();
  const Symbol* symbol = scope_->Find(name.toLower());
  if (!symbol) throw CompileError{at.line, at.column, texts::Text(texts::kUndeclared).arg(name)};
  ExprPtr expr;
  switch (symbol->what) {
    case Symbol::What::Constant: expr = Constant(symbol->type, symbol->value, at); break;
    case Symbol::What::Variable: expr = Variable(*symbol, at); break;
    case Symbol::What::RoutineName: expr = Call(*symbol->routine, at, statement); break;
    case Symbol::What::BuiltinName: expr = BuiltinCall(symbol->builtin, at, statement); break;
    case Symbol::What::TypeName: {
      // Integer(x), TAlignment(1): an ordinal as another ordinal type.
      const Type* type = symbol->type;
      if (!type->ordinal() || !Accept(Tok::LParen)) throw CompileError{at.line, at.column, texts::Text(texts::kTypeNotValue).arg(name)};
      ExprPtr operand = Expression();
      Expect(Tok::RParen);
      if (!operand->type->ordinal()) throw ErrorAt(*operand, texts::Text(texts::kOrdinalExpected));
      auto cast = std::make_unique<ConvertExpr>();
      At(cast.get(), at);
      cast->type = type;
      cast->constant = operand->constant;
      Deepen(*cast, *operand);
      cast->operand = std::move(operand);
      expr = Folded(std::move(cast));
      break;
    }
  }
  for (;;) {
    const Token selectorAt = Current();
    if (Accept(Tok::Dot)) {
      if (expr->type->kind != Kind::Record) throw CompileError{selectorAt.line, selectorAt.column, texts::Text(texts::kDotAfterNonRecord)};
      const Token fieldAt = Current();
      const QString field = Ident();
      qsizetype index = -1;
      for (qsizetype i = 0; i < expr->type->names.size() && index < 0; ++i)
        if (expr->type->names[i].compare(field, Qt::CaseInsensitive) == 0) index = i;
      if (index < 0) throw CompileError{fieldAt.line, fieldAt.column, texts::Text(texts::kUnknownField).arg(field)};
      auto selected = std::make_unique<FieldExpr>();
      At(selected.get(), fieldAt);
      selected->type = expr->type->fields[static_cast<std::size_t>(index)];
      selected->field = static_cast<std::size_t>(index);
      Deepen(*selected, *expr);
      selected->record = std::move(expr);
      expr = std::move(selected);
    } else if (Accept(Tok::LBracket)) {
      do {
        ExprPtr index = Expression();
        if (expr->type->kind == Kind::String) {
          auto character = std::make_unique<CharIndexExpr>();
          At(character.get(), selectorAt);
          character->type = char_;
          character->index = Converted(std::move(index), int64_, selectorAt);
          Deepen(*character, *character->index);
          Deepen(*character, *expr);
          character->text = std::move(expr);
          expr = std::move(character);
        } else if (expr->type->kind == Kind::Array) {
          if (!Compatible(expr->type->base, index->type)) throw ErrorAt(*index, texts::Text(texts::kIndexWrongType));
          auto element = std::make_unique<IndexExpr>();
          At(element.get(), selectorAt);
          element->type = expr->type->element;
          Deepen(*element, *index);
          Deepen(*element, *expr);
          element->index = std::move(index);
          element->array = std::move(expr);
          expr = std::move(element);
        } else {
          throw ErrorAt(*index, texts::Text(texts::kIndexAfterNonArray));
        }
      } while (Accept(Tok::Comma));
      Expect(Tok::RBracket);
    } else {
      return expr;
    }
  }
}

std::vector<ExprPtr> Parser::Arguments() {
  std::vector<ExprPtr> arguments;
  if (Accept(Tok::LParen)) {
    if (!Is(Tok::RParen)) {
      do {
        arguments.push_back(Expression());
      } while (Accept(Tok::Comma));
    }
    Expect(Tok::RParen);
  }
  return arguments;
}

ExprPtr Parser::Call(Routine& routine, const Token& at, bool statement) {
  std::vector<ExprPtr> arguments = Arguments();
  if (arguments.size() != routine.parameters.size())
    throw CompileError{at.line, at.column, texts::Text(texts::kArgumentCount).arg(routine.name).arg(routine.parameters.size()).arg(arguments.size())};
  if (!routine.result && !statement) throw CompileError{at.line, at.column, texts::Text(texts::kProcedureHasNoValue).arg(routine.name)};
  auto call = std::make_unique<CallExpr>();
  At(call.get(), at);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Parameter& parameter = routine.parameters[i];
    if (parameter.mode == Mode::Var) {
      if (!arguments[i]->assignable() || IsConstParameter(*arguments[i]))
        throw ErrorAt(*arguments[i], texts::Text(texts::kVarParameterNeedsVariable).arg(parameter.name));
      if (arguments[i]->type != parameter.type && !(Root(arguments[i]->type) == Root(parameter.type) && arguments[i]->type->bits == parameter.type->bits))
        throw ErrorAt(*arguments[i], texts::Text(texts::kVarParameterType).arg(parameter.name, TypeName(parameter.type)));
    } else {
      arguments[i] = Converted(std::move(arguments[i]), parameter.type, at);
    }
  }
  for (const ExprPtr& argument : arguments) Deepen(*call, *argument);
  call->routine = &routine;
  call->type = routine.result ? routine.result : boolean_;
  call->arguments = std::move(arguments);
  return call;
}

ExprPtr Parser::BuiltinCall(Builtin id, const Token& at, bool statement) {
  const BuiltinRoutine& routine = RoutineOf(id);
  auto call = std::make_unique<BuiltinExpr>();
  At(call.get(), at);
  call->id = id;
  const auto fail = [&](const QString& text) { return CompileError{at.line, at.column, text}; };
  if (id == Builtin::Exit || id == Builtin::Break || id == Builtin::Continue)
    throw fail(texts::Text(texts::kStatementNotValue).arg(at.text));
  // Low and High of a type name.
  if ((id == Builtin::Low || id == Builtin::High) && Is(Tok::LParen) && Peek().kind == Tok::Ident && Peek(2).kind == Tok::RParen) {
    const Symbol* named = scope_->Find(Peek().text.toLower());
    if (named && named->what == Symbol::What::TypeName) {
      Next();
      Next();
      Next();
      return Bound(std::move(call), named->type, id == Builtin::Low, at);
    }
  }
  std::vector<ExprPtr> arguments = Arguments();
  if ((id == Builtin::Inc || id == Builtin::Dec) && !statement) throw fail(texts::Text(texts::kIsProcedure).arg(at.text));
  if (arguments.size() < routine.least || arguments.size() > routine.most)
    throw fail(texts::Text(texts::kWrongArgumentCount).arg(at.text));
  const auto want = [&](std::size_t i, const Type* type) { arguments[i] = Converted(std::move(arguments[i]), type, at); };
  // The routines' own rules first, then the arguments the table types.
  switch (id) {
    case Builtin::Length:
      if (arguments[0]->type->kind != Kind::Array) want(0, string_);
      break;
    case Builtin::Inc:
    case Builtin::Dec:
      if (!arguments[0]->assignable() || IsConstParameter(*arguments[0]) || Root(arguments[0]->type)->kind != Kind::Integer)
        throw fail(texts::Text(texts::kIntegerVariableNeeded).arg(at.text));
      break;
    case Builtin::Ord:
      if (!arguments[0]->type->ordinal()) throw fail(texts::Text(texts::kOrdOperand));
      break;
    case Builtin::Low:
    case Builtin::High: {
      const Type* type = arguments[0]->type;
      if (type->kind != Kind::String) return Bound(std::move(call), type, id == Builtin::Low, at);
      if (id == Builtin::Low) return Bound(std::move(call), nullptr, true, at);
      call->type = integer_;
      call->arguments = std::move(arguments);
      return call;
    }
    default: break;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (routine.arguments[i] == 'S') want(i, string_);
    else if (routine.arguments[i] == 'I') want(i, int64_);
  }
  switch (routine.result) {
    case 'S': call->type = string_; break;
    case 'I': call->type = int64_; break;
    case 'i': call->type = integer_; break;
    case 'C': call->type = char_; break;
    case 'B': call->type = boolean_; break;
    default: break;
  }
  for (const ExprPtr& argument : arguments) Deepen(*call, *argument);
  call->arguments = std::move(arguments);
  bool constant = routine.foldable;
  for (const ExprPtr& argument : call->arguments) constant = constant && argument->constant;
  call->constant = constant;
  return Folded(std::move(call));
}

ExprPtr Parser::Bound(std::unique_ptr<BuiltinExpr> call, const Type* type, bool low, const Token& at) {
  if (!type) return Constant(integer_, Value::Int(1), at);
  if (type->kind == Kind::Array) {
    const Type* index = type->base;
    return Constant(index, Value::Int(low ? type->low : type->high), at);
  }
  if (!type->ordinal()) throw CompileError{at.line, at.column, texts::Text(texts::kBoundsOperand)};
  (void)call;
  return Constant(type, Value::Int(low ? type->low : type->high), at);
}

}  // namespace script
