#include "actions/scriptengine.h"

#include <QVariant>

#include "actions/scriptparser.h"
#include "actions/scripttexts.h"

namespace script {

namespace {

QString Message(bool error, int line, int column, const QString& text) {
  return texts::Text(texts::kMessageLine).arg(error ? texts::Text(texts::kError) : texts::Text(texts::kHint)).arg(line).arg(column).arg(text);
}

}  // namespace

// --- Registration and the engine ----------------------------------------------------

TScriptEngine::TScriptEngine() = default;
TScriptEngine::~TScriptEngine() = default;

namespace {

// The registration step's texts are parsed like the script's own.
template <typename Step>
bool Register(Parser* parser, QStringList* messages, const QString& text, const QString& what, Step step) {
  if (!parser) return false;
  TokenStream stream(text);
  try {
    parser->Restart(stream);
    step(*parser);
    if (!stream.ok()) {
      const LexMessage& error = stream.messages().back();
      throw CompileError{error.line, error.column, error.text};
    }
    return true;
  } catch (const CompileError& error) {
    if (messages)
      *messages << texts::Text(texts::kRegistrationRefused).arg(what, text.left(120), error.text);
    return false;
  }
}

}  // namespace

bool TScriptEngine::AddFunction(const QString& declaration, HostCall call) {
  return Register(registering_, messages_, declaration, texts::Text(texts::kDeclarationWhat),
                  [&](Parser& parser) { parser.HostFunction(std::move(call)); });
}

bool TScriptEngine::AddProcedure(const QString& declaration, std::function<void(const QVariantList&)> call) {
  return Register(registering_, messages_, declaration, texts::Text(texts::kDeclarationWhat),
                  [&](Parser& parser) { parser.HostVariantProcedure(std::move(call)); });
}

bool TScriptEngine::AddConstant(const QString& name, const QString& typeName, const Value& value) {
  return Register(registering_, messages_, QString(), texts::Text(texts::kConstantWhat) + name,
                  [&](Parser& parser) { parser.HostConstant(name, typeName, value); });
}

bool TScriptEngine::AddType(const QString& name, const QString& definition) {
  return Register(registering_, messages_, definition, texts::Text(texts::kTypeWhat) + name,
                  [&](Parser& parser) { parser.HostType(name); });
}

bool TScriptEngine::AddOpaqueType(const QString& name) {
  return Register(registering_, messages_, QString(), texts::Text(texts::kTypeWhat) + name,
                  [&](Parser& parser) { parser.HostOpaque(name); });
}

bool TScriptEngine::Compile(const QString& text, QStringList& messages) {
  if (running_ || registering_) {
    // The program being run, or registered for, stays as it is.
    messages << texts::Text(texts::kRecompileWhileRunning);
    return false;
  }
  program_.reset();
  auto compiled = std::make_unique<Compiled>();
  Parser parser(*compiled);
  parser.Globals();
  messages_ = &messages;
  registering_ = &parser;
  const qsizetype before = messages.size();
  if (onRegister) onRegister(*this);
  registering_ = nullptr;
  messages_ = nullptr;
  if (messages.size() != before) return false;
  TokenStream stream(text);
  std::optional<CompileError> failed;
  try {
    parser.Restart(stream);
    parser.Program();
  } catch (const CompileError& error) {
    failed = error;
  }
  // The lexer's hints, and its error, which is what stopped the parser.
  for (const LexMessage& message : stream.messages())
    messages << Message(message.error, message.line, message.column, message.text);
  if (!stream.ok()) return false;
  if (failed) {
    messages << Message(true, failed->line, failed->column, failed->text);
    return false;
  }
  program_ = std::move(compiled);
  return true;
}

void TScriptEngine::Abort(const QString& reason) {
  if (!running_) return;
  abortReason_ = reason;
  stopRequested_.store(true);
}

bool TScriptEngine::Run(QString* error) {
  if (!program_) {
    if (error) *error = texts::Text(texts::kNothingCompiled);
    return false;
  }
  if (running_) {
    if (error) *error = texts::Text(texts::kAlreadyRunning);
    return false;
  }
  running_ = true;
  stopRequested_.store(false);
  abortReason_.clear();
  Frame globals;
  globals.values.resize(static_cast<std::size_t>(program_->globalSlots));
  for (const auto& [slot, type] : program_->globals) globals.values[static_cast<std::size_t>(slot)] = DefaultOf(type);
  for (const auto& [slot, value] : program_->initialised) globals.values[static_cast<std::size_t>(slot)] = value;
  Exec exec;
  exec.display.push_back(&globals);
  exec.stop = &stopRequested_;
  exec.stopReason = &abortReason_;
  // The program stays compiled while it runs, even if a host call compiles
  // another one: this one is kept until the run ends.
  Compiled* program = program_.get();
  bool ok = true;
  try {
    program->main->Run(exec);
  } catch (const Failure& failure) {
    ok = false;
    if (error) *error = failure.message;
  }
  running_ = false;
  return ok;
}

}  // namespace script
