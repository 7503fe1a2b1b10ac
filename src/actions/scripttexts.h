// Every text of the script language, in French, in one table: the
// compiler's errors and hints, the run-time errors, and the words its
// messages name tokens and types with. "%1"... are filled in with arg().
#pragma once

#include <QString>

namespace script::texts {

inline constexpr char kArgumentCount[] = "%1 attend %2 argument(s), %3 donné(s)";
inline constexpr char kExpectedFound[] = "%1 attendu mais %2 trouvé";
inline constexpr char kIntegerVariableNeeded[] = "%1 demande une variable entière";
inline constexpr char kForwardWithoutBody[] = "%1 déclarée forward sans corps";
inline constexpr char kTypeNotValue[] = "%1 est un type, pas une valeur";
inline constexpr char kStatementNotValue[] = "%1 est une instruction, pas une valeur";
inline constexpr char kIsProcedure[] = "%1 est une procédure";
inline constexpr char kOutsideLoop[] = "%1 hors d'une boucle";
inline constexpr char kNotSupported[] = "'%1' n'est pas pris en charge par ce langage";
inline constexpr char kNotAnInteger[] = "'%1' n'est pas un entier valide";
inline constexpr char kDotAfterNonRecord[] = "'.' après une valeur qui n'est pas un enregistrement";
inline constexpr char kRealDivision[] = "'/' donne un nombre réel, non pris en charge : utilisez div";
inline constexpr char kSemicolonExpected[] = "';' attendu mais %1 trouvé";
inline constexpr char kIndexAfterNonArray[] = "'[' après une valeur qui n'est ni un tableau ni une chaîne";
inline constexpr char kNotOperand[] = "'not' demande un booléen ou un entier";
inline constexpr char kRoutineExpected[] = "'procedure' ou 'function' attendu";
inline constexpr char kConstantWhat[] = "Constante ";
inline constexpr char kDeclarationWhat[] = "Déclaration";
inline constexpr char kError[] = "Erreur";
inline constexpr char kExitValueOutsideFunction[] = "Exit avec une valeur hors d'une fonction";
inline constexpr char kHint[] = "Indice";
inline constexpr char kBoundsOperand[] = "Low et High demandent un type ordinal, un tableau ou une chaîne";
inline constexpr char kOrdOperand[] = "Ord demande une valeur ordinale";
inline constexpr char kTypeWhat[] = "Type ";
inline constexpr char kMessageLine[] = "[%1] (%2:%3) %4";
inline constexpr char kRegistrationRefused[] = "[Erreur] %1 refusé(e) « %2 » : %3";
inline constexpr char kRecompileWhileRunning[] = "[Erreur] (0:0) un script est en cours d'exécution : il ne peut pas être recompilé";
inline constexpr char kNothingCompiled[] = "aucun programme compilé";
inline constexpr char kUnexpectedCharacter[] = "caractère inattendu %1";
inline constexpr char kNotAssignable[] = "cette expression ne peut pas être modifiée";
inline constexpr char kUnknownField[] = "champ inconnu : %1";
inline constexpr char kFieldRedeclared[] = "champ redéclaré : %1";
inline constexpr char kUnterminatedString[] = "chaîne non terminée";
inline constexpr char kStringWord[] = "chaîne";
inline constexpr char kCharacterCodeRange[] = "code de caractère hors limites : %1";
inline constexpr char kBadCharacterCode[] = "code de caractère invalide après #";
inline constexpr char kUnterminatedComment[] = "commentaire non terminé";
inline constexpr char kUnknownDirective[] = "directive {$%1} inconnue, ignorée";
inline constexpr char kDirectivesTooDeep[] = "directives imbriquées trop profondément (plus de %1)";
inline constexpr char kDivisionByZero[] = "division par zéro";
inline constexpr char kRecordTooLarge[] = "enregistrement trop grand";
inline constexpr char kRecordWord[] = "enregistrement";
inline constexpr char kSetWord[] = "ensemble";
inline constexpr char kIntegerExpected[] = "entier attendu";
inline constexpr char kExpressionExpected[] = "expression attendue mais %1 trouvé";
inline constexpr char kBooleanExpected[] = "expression booléenne attendue";
inline constexpr char kConstantExpected[] = "expression constante attendue";
inline constexpr char kExpressionTooLong[] = "expression trop longue (plus de %1 opérations enchaînées)";
inline constexpr char kEndOfTextWord[] = "fin du texte";
inline constexpr char kIdentifierExpected[] = "identificateur attendu mais %1 trouvé";
inline constexpr char kUndeclared[] = "identificateur non déclaré : %1";
inline constexpr char kRedeclared[] = "identificateur redéclaré : %1";
inline constexpr char kIdentifierWord[] = "identificateur";
inline constexpr char kNestingTooDeep[] = "imbrication trop profonde (plus de %1 niveaux)";
inline constexpr char kArrayIndexType[] = "indice de tableau : un intervalle ou un type ordinal borné est attendu";
inline constexpr char kIndexWrongType[] = "indice du mauvais type";
inline constexpr char kIndexOutOfRange[] = "indice hors limites : %1 (de %2 à %3)";
inline constexpr char kCharIndexOutOfRange[] = "indice hors limites : %1 (de 1 à %2)";
inline constexpr char kStatementNeeded[] = "instruction attendue (une affectation ou un appel)";
inline constexpr char kStatementExpected[] = "instruction attendue mais %1 trouvé";
inline constexpr char kSubrangeExpected[] = "intervalle de constantes ordinales de même type attendu";
inline constexpr char kEmptySubrange[] = "intervalle vide";
inline constexpr char kForwardMismatch[] = "la déclaration de %1 diffère de sa déclaration forward";
inline constexpr char kProcedureHasNoValue[] = "la procédure %1 ne donne pas de valeur";
inline constexpr char kControlVariableNotLocal[] = "la variable de contrôle doit être une variable locale : %1";
inline constexpr char kVarParameterType[] = "le paramètre var %1 demande exactement le type %2";
inline constexpr char kOpaqueType[] = "le type %1 ne peut pas être utilisé par un script";
inline constexpr char kRealNumbers[] = "les nombres réels ne sont pas pris en charge";
inline constexpr char kReservedWord[] = "mot réservé";
inline constexpr char kSymbolExpected[] = "nom de symbole attendu après {$%1}";
inline constexpr char kWrongArgumentCount[] = "nombre d'arguments incorrect pour %1";
inline constexpr char kNumberTooLarge[] = "nombre trop grand";
inline constexpr char kNumberWord[] = "nombre";
inline constexpr char kOperatorTypes[] = "opérateur %1 impossible entre %2 et %3";
inline constexpr char kRoutinesTooDeep[] = "routines imbriquées trop profondément";
inline constexpr char kStoppedByUser[] = "script arrêté par l'utilisateur";
inline constexpr char kInitialValueNotGlobal[] = "seules les variables globales peuvent recevoir une valeur initiale";
inline constexpr char kOrdinalSelector[] = "sélecteur ordinal attendu";
inline constexpr char kArrayTooLarge[] = "tableau trop grand";
inline constexpr char kArrayWord[] = "tableau";
inline constexpr char kCallsTooDeep[] = "trop d'appels imbriqués (plus de %1)";
inline constexpr char kTypeExpected[] = "type attendu";
inline constexpr char kUnknownType[] = "type inconnu : %1";
inline constexpr char kIncompatibleTypes[] = "types incompatibles : %1 attendu, %2 donné";
inline constexpr char kSetBase[] = "un ensemble ne peut contenir que des ordinaux de 0 à 255";
inline constexpr char kAlreadyRunning[] = "un script est déjà en cours d'exécution";
inline constexpr char kInitialValueOneVariable[] = "une seule variable peut recevoir une valeur initiale";
inline constexpr char kVarParameterNeedsVariable[] = "une variable est attendue pour le paramètre var %1";
inline constexpr char kOrdinalExpected[] = "valeur ordinale attendue";
inline constexpr char kOrdinalControlVariable[] = "variable de contrôle ordinale attendue";
inline constexpr char kElseWithoutIfdef[] = "{$ELSE} sans {$IFDEF}";
inline constexpr char kEndifMissing[] = "{$ENDIF} manquant";
inline constexpr char kEndifWithoutIfdef[] = "{$ENDIF} sans {$IFDEF}";
inline constexpr char kSetElementRange[] = "élément d'ensemble hors de 0..255 : %1";
inline constexpr char kSetElementOrdinal[] = "élément ordinal attendu dans un ensemble";
inline constexpr char kSetElementsMixed[] = "éléments de types différents dans un ensemble";
inline constexpr char kEnumerationWord[] = "énumération";
inline constexpr char kCaseLabel[] = "étiquette constante du type du sélecteur attendue";

// A text of the table, ready for arg().
inline QString Text(const char* text) { return QString::fromUtf8(text); }

}  // namespace script::texts
