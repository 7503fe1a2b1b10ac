// The parser's statements.
#include "actions/scriptparser.h"
#include "actions/scripttexts.h"

namespace script {

std::unique_ptr<CompoundStmt> Parser::CompoundRest(const Token& begin) {
  auto compound = std::make_unique<CompoundStmt>();
  At(compound.get(), begin);
  StatementList(compound->statements, Tok::End_);
  Expect(Tok::End_);
  return compound;
}

void Parser::StatementList(std::vector<StmtPtr>& statements, Tok end) {
  for (;;) {
    if (StmtPtr statement = Statement()) statements.push_back(std::move(statement));
    if (Accept(Tok::Semicolon)) continue;
    if (Is(end)) return;
    throw Error(texts::Text(texts::kSemicolonExpected).arg(Shown(Current())));
  }
}

StmtPtr Parser::Statement() {
  const Deeper deeper(*this);
  const Token at = Current();
  switch (at.kind) {
    case Tok::Begin: Next(); return CompoundRest(at);
    case Tok::If: {
      Next();
      auto statement = std::make_unique<IfStmt>();
      At(statement.get(), at);
      statement->condition = Condition();
      Expect(Tok::Then);
      statement->then = Statement();
      if (Accept(Tok::Else)) statement->otherwise = Statement();
      return statement;
    }
    case Tok::While: {
      Next();
      auto statement = std::make_unique<WhileStmt>();
      At(statement.get(), at);
      statement->condition = Condition();
      Expect(Tok::Do);
      ++loops_;
      statement->body = Statement();
      --loops_;
      return statement;
    }
    case Tok::Repeat: {
      Next();
      auto statement = std::make_unique<RepeatStmt>();
      At(statement.get(), at);
      ++loops_;
      StatementList(statement->statements, Tok::Until);
      --loops_;
      Expect(Tok::Until);
      statement->condition = Condition();
      return statement;
    }
    case Tok::For: return For(at);
    case Tok::Case: return Case(at);
    case Tok::Ident: return Simple(at);
    case Tok::Semicolon:
    case Tok::End_:
    case Tok::Until:
    case Tok::Else: return nullptr;  // the empty statement
    case Tok::Unsupported: throw Error(texts::Text(texts::kNotSupported).arg(at.text));
    default: throw Error(texts::Text(texts::kStatementExpected).arg(Shown(at)));
  }
}

ExprPtr Parser::Condition() {
  ExprPtr condition = Expression();
  if (condition->type->kind != Kind::Boolean) throw ErrorAt(*condition, texts::Text(texts::kBooleanExpected));
  return condition;
}

StmtPtr Parser::For(const Token& at) {
  Next();
  auto statement = std::make_unique<ForStmt>();
  At(statement.get(), at);
  const Token variableAt = Current();
  const QString name = Ident();
  const Symbol* symbol = scope_->Find(name.toLower());
  if (!symbol || symbol->what != Symbol::What::Variable || symbol->byReference || symbol->level != scope_->level)
    throw CompileError{variableAt.line, variableAt.column, texts::Text(texts::kControlVariableNotLocal).arg(name)};
  if (!symbol->type->ordinal()) throw CompileError{variableAt.line, variableAt.column, texts::Text(texts::kOrdinalControlVariable)};
  statement->variable = Variable(*symbol, variableAt);
  Expect(Tok::Assign);
  statement->from = Converted(Expression(), symbol->type, variableAt);
  if (Accept(Tok::Downto)) statement->down = true;
  else Expect(Tok::To);
  statement->to = Converted(Expression(), symbol->type, variableAt);
  Expect(Tok::Do);
  ++loops_;
  statement->body = Statement();
  --loops_;
  return statement;
}

StmtPtr Parser::Case(const Token& at) {
  Next();
  auto statement = std::make_unique<CaseStmt>();
  At(statement.get(), at);
  statement->selector = Expression();
  const Type* selector = statement->selector->type;
  if (!selector->ordinal()) throw ErrorAt(*statement->selector, texts::Text(texts::kOrdinalSelector));
  Expect(Tok::Of);
  while (!Is(Tok::Else) && !Is(Tok::End_)) {
    CaseStmt::Branch branch;
    do {
      ExprPtr first = Expression();
      ExprPtr last;
      if (Accept(Tok::DotDot)) last = Expression();
      for (const ExprPtr* label : {&first, &last}) {
        if (!*label) continue;
        if (!(*label)->constant || !Compatible(selector, (*label)->type))
          throw ErrorAt(**label, texts::Text(texts::kCaseLabel));
      }
      const std::int64_t from = ConstantValue(*first).i;
      branch.ranges.emplace_back(from, last ? ConstantValue(*last).i : from);
    } while (Accept(Tok::Comma));
    Expect(Tok::Colon);
    branch.statement = Statement();
    statement->branches.push_back(std::move(branch));
    if (!Accept(Tok::Semicolon)) break;
  }
  if (Accept(Tok::Else)) {
    auto otherwise = std::make_unique<CompoundStmt>();
    At(otherwise.get(), Current());
    StatementList(otherwise->statements, Tok::End_);
    statement->otherwise = std::move(otherwise);
  }
  Expect(Tok::End_);
  return statement;
}

StmtPtr Parser::Simple(const Token& at) {
  const Symbol* symbol = scope_->Find(at.text.toLower());
  if (symbol && symbol->what == Symbol::What::BuiltinName) {
    switch (symbol->builtin) {
      case Builtin::Break:
      case Builtin::Continue: {
        Next();
        if (loops_ == 0) throw CompileError{at.line, at.column, texts::Text(texts::kOutsideLoop).arg(at.text)};
        auto jump = std::make_unique<JumpStmt>();
        At(jump.get(), at);
        jump->flow = symbol->builtin == Builtin::Break ? Flow::Break : Flow::Continue;
        return jump;
      }
      case Builtin::Exit: {
        Next();
        auto jump = std::make_unique<JumpStmt>();
        At(jump.get(), at);
        jump->flow = Flow::Exit;
        if (Accept(Tok::LParen)) {
          Routine* routine = scope_->routine;
          if (!routine || !routine->result) throw CompileError{at.line, at.column, texts::Text(texts::kExitValueOutsideFunction)};
          jump->result = Converted(Expression(), routine->result, at);
          Expect(Tok::RParen);
          jump->resultSlot = ResultOf(*routine, at);
        }
        return jump;
      }
      default: break;
    }
  }
  // The name of a function being defined, assigned to, is its result.
  if (symbol && symbol->what == Symbol::What::RoutineName && Peek().kind == Tok::Assign) {
    for (const Scope* scope = scope_; scope; scope = scope->parent)
      if (scope->routine == symbol->routine && symbol->routine->result) {
        Next();
        Next();
        auto assign = std::make_unique<AssignStmt>();
        At(assign.get(), at);
        assign->target = ResultOf(*symbol->routine, at);
        assign->value = Converted(Expression(), symbol->routine->result, at);
        return assign;
      }
  }
  ExprPtr target = Designator(true);
  if (Accept(Tok::Assign)) {
    if (auto* character = dynamic_cast<CharIndexExpr*>(target.get())) {
      if (!character->text->assignable()) throw ErrorAt(*target, texts::Text(texts::kNotAssignable));
      auto assign = std::make_unique<CharAssignStmt>();
      At(assign.get(), at);
      assign->value = Converted(Expression(), char_, at);
      assign->target.reset(static_cast<CharIndexExpr*>(target.release()));
      return assign;
    }
    if (!target->assignable() || IsConstParameter(*target))
      throw ErrorAt(*target, texts::Text(texts::kNotAssignable));
    auto assign = std::make_unique<AssignStmt>();
    At(assign.get(), at);
    assign->value = Converted(Expression(), target->type, at);
    assign->target = std::move(target);
    return assign;
  }
  if (!dynamic_cast<CallExpr*>(target.get()) && !dynamic_cast<BuiltinExpr*>(target.get()))
    throw ErrorAt(*target, texts::Text(texts::kStatementNeeded));
  auto statement = std::make_unique<ExprStmt>();
  At(statement.get(), at);
  statement->call = std::move(target);
  return statement;
}

bool Parser::IsConstParameter(const Expr& target) const {
  const Expr* e = &target;
  for (;;) {
    if (const auto* field = dynamic_cast<const FieldExpr*>(e)) e = field->record.get();
    else if (const auto* index = dynamic_cast<const IndexExpr*>(e)) e = index->array.get();
    else break;
  }
  const auto* variable = dynamic_cast<const VarExpr*>(e);
  return variable && variable->readOnly;
}

ExprPtr Parser::ResultOf(const Routine& routine, const Token& at) {
  auto result = std::make_unique<VarExpr>();
  At(result.get(), at);
  result->type = routine.result;
  result->level = routine.level;
  result->slot = routine.resultSlot();
  return result;
}

ExprPtr Parser::Variable(const Symbol& symbol, const Token& at) {
  auto variable = std::make_unique<VarExpr>();
  At(variable.get(), at);
  variable->type = symbol.type;
  variable->level = symbol.level;
  variable->slot = symbol.slot;
  variable->byReference = symbol.byReference;
  variable->readOnly = symbol.constParameter;
  return variable;
}

}  // namespace script
