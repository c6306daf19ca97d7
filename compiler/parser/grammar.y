/* The C grammar of the compiler: ANSI C 1989 with the 8051 dialect (memory spaces and models,
   reentrant, interrupt, using, _task_, _priority_, _at_, _syscall_, _acc_, alien, bit, sfr,
   sfr16, sbit and __asm lines). Each reduction calls the declaration, expression and statement
   operations; syntax errors are reported as C141 and recovered through the error productions. */
%code requires {
#include <cstdint>
struct ExprNode;
struct Symbol;
struct TypeRec;
int yyparse();
void ResetSpecifierRuns(); // drops specifier keywords read ahead (a new parse starts)
}

%{
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "parser/declarations.h"
#include "base/diagnostics.h"
#include "parser/expression_actions.h"
#include "parser/function_decl.h"
#include "storage/initialiser.h"
#include "parser/lexer.h"
#include "parser/statement_actions.h"
#include "parser/struct_enum.h"
#include "symbols/open_function.h"
#include "symbols/symbol_table.h"
#include "base/records.h"
#include "symbols/types.h"
#include "target/core.h"

#define YYMAXDEPTH 4096
#define YYINITDEPTH 4096

static int yylex();
static void yyerror(const char *message);
static void TypeSpecifierRead();

namespace {

// Declarator symbols saved across struct and enum bodies, which read declarators of their own.
constexpr int kSavedDeclDepth = kDeclaratorDepth;
Symbol *SavedDecls[kSavedDeclDepth];
int SavedDeclTop = 0;

void SaveDecl() {
    if (SavedDeclTop < kSavedDeclDepth) SavedDecls[SavedDeclTop] = CurDecl;
    else if (SavedDeclTop == kSavedDeclDepth) ReportDeclaratorTooComplex();
    ++SavedDeclTop;
    CurDecl = nullptr;
}

void RestoreDecl() {
    if (SavedDeclTop == 0) return;
    --SavedDeclTop;
    if (SavedDeclTop < kSavedDeclDepth) CurDecl = SavedDecls[SavedDeclTop];
}

uint8_t TagKind = TK_STRUCT;

void FunctionHeadDone() {
    FinishDeclarator(2);
    FunctionAttributes(CurDecl);
}

} // namespace
%}

%union {
    ExprNode *expr;
    Symbol *sym;
    TypeRec *type;
    const char *name;
    int32_t num;
}

%define parse.error custom
%define lr.default-reduction consistent

%token <expr> CONSTANT 257
%token <name> STRING 258
%token <name> IDENTIFIER 259
%token <type> TYPEDEF_NAME 260
%token ARROW 261 SHL 262 SHR 263 GE 264 LE 265 EQ 266 NE 267 ANDAND 268 OROR 269 INC 270 DEC 271
%token MULASSIGN 272 DIVASSIGN 273 SHLASSIGN 274 SHRASSIGN 275 ADDASSIGN 276 SUBASSIGN 277
%token MODASSIGN 278 ANDASSIGN 279 XORASSIGN 280 ORASSIGN 281
%token INT 282 CHAR 283 LONG 284 DOUBLE 285 FLOAT 286 SHORT 287 VOID 288 STRUCT 289 UNION 290
%token UNSIGNED 291 SIGNED 292 ENUM 293 AUTO 294 EXTERN 295 REGISTER 296 STATIC 297 ALIEN 298
%token TYPEDEF 299 GOTO 300 RETURN 301 SIZEOF 302 BREAK 303 CONTINUE 304 IF 305 ELSE 306 FOR 307
%token DO 308 WHILE 309 SWITCH 310 CASE 311 DEFAULT 312 ELLIPSIS 313 INTERRUPT 314 USING 315
%token CONST 316 VOLATILE 317 BIT 318 SBIT 319 SFR 320 XDATA 321 IDATA 322 PDATA 323 DATA 324
%token CODE 325 SFR16 326 SMALL 327 COMPACT 328 LARGE 329 REENTRANT 330 BDATA 331 TASK 332
%token PRIORITY 333 AT 334 ASM 335 FAR 337 SYSCALL 338 ACC 339

%type <sym> function_head function_declarator_part function_declarator declarator declarator_name
%type <sym> struct_tag_open enum_tag_open
%type <type> type_name abstract_declarator qualified_type base_type int_type unsigned_type char_type
%type <type> float_type struct_specifier struct_body enum_specifier enum_body
%type <num> number interrupt_clause using_clause priority_opt sfr_keyword memory_space qualifiers
%type <num> model_opt model_and_reentrant constant_expression address_expression assignment_operator
%type <num> unary_operator struct_keyword if_head else_part
%type <expr> expression assignment_expression conditional_expression logical_or_expression
%type <expr> logical_and_expression inclusive_or_expression exclusive_or_expression and_expression
%type <expr> equality_expression relational_expression shift_expression additive_expression
%type <expr> multiplicative_expression cast_expression unary_expression postfix_expression
%type <expr> primary_expression argument_list condition switch_condition for_first for_second
%type <expr> for_third

%expect 31

%%

translation_unit
    : %empty
    | external_declarations
    ;

external_declarations
    : external_declaration { ResetDeclaration(); }
    | external_declarations external_declaration { ResetDeclaration(); }
    ;

external_declaration
    : function_definition
    | declaration
    | register_declaration
    | error
    ;

function_definition
    : function_head compound_statement { EndFunction($1); }
    ;

function_head
    : decl_specs_opt function_declarator_part {
          StatementLatch = true;
          OldStyleFlag = false;
          if (!MissingSemicolon && $2 && $2->type && IsFunctionKind($2->type->kind)) {
              DefineFunction($2);
              $$ = Func.function;
          } else {
              $$ = nullptr;
          }
      }
    ;

function_declarator_part
    : function_declarator function_extras old_style_declarations { $$ = $1; }
    | function_declarator function_extras { $$ = $1; }
    ;

function_declarator
    : declarator { $$ = $1; }
    ;

function_extras
    : %empty { FunctionHeadDone(); CheckInterruptSignature(CurDecl); }
    | interrupt_using { FunctionHeadDone(); CheckInterruptSignature(CurDecl); }
    | TASK number priority_opt {
          FunctionHeadDone();
          AddTaskDefinition(CurDecl, static_cast<uint16_t>($2), static_cast<uint16_t>($3 < 0 ? 0 : $3), $3 >= 0);
      }
    ;

priority_opt
    : %empty { $$ = -1; }
    | PRIORITY number { $$ = $2; }
    ;

interrupt_using
    : interrupt_clause using_clause
    | using_clause interrupt_clause
    | using_clause
    | interrupt_clause
    ;

interrupt_clause
    : INTERRUPT number { DeclInterrupt = static_cast<uint16_t>($2); $$ = $2; }
    | INTERRUPT error { DeclInterrupt = 0; $$ = 0; }
    ;

using_clause
    : USING number { DeclUsing = static_cast<uint16_t>($2); $$ = $2; }
    | USING error { DeclUsing = 0; $$ = 0; }
    ;

number
    : CONSTANT { ExprNode *e = $1; FoldExpression(&e, false); $$ = ConstantValue16(e); ResetExprPool(); }
    ;

register_declaration
    : sfr_declaration ';'
    | sbit_declaration ';'
    ;

sfr_declaration
    : sfr_keyword IDENTIFIER '=' number { DeclareSfr($1 != 0, $2, static_cast<uint16_t>($4)); }
    | sfr_keyword error '=' number { yyerrok; }
    | sfr_keyword IDENTIFIER error number { yyerrok; }
    | sfr_keyword IDENTIFIER '=' error { yyerrok; }
    ;

sfr_keyword
    : SFR { $$ = 0; }
    | SFR16 { $$ = 1; }
    ;

sbit_declaration
    : sbit_keyword sbit_binding { FoldSuppressed = false; }
    ;

/* The base and position of an sbit are read as written, not folded into one constant. */
sbit_keyword
    : SBIT { FoldSuppressed = true; }
    ;

sbit_binding
    : IDENTIFIER '=' expression { DeclareSbit($1, $3); }
    | IDENTIFIER error expression { ResetExprPool(); }
    | error '=' expression { ResetExprPool(); }
    ;

old_style_declarations
    : old_style_declaration
    | old_style_declarations old_style_declaration
    ;

/* Parameter declarations between an identifier-list head and the body name their type. */
old_style_declaration
    : declaration_specifiers init_declarator_list ';' { PopDeclLevel(); }
    | declaration_specifiers ';' { PopDeclLevel(); }
    ;

/* Declarations. */

declaration
    : decl_specs_opt init_declarator_list ';' { PopDeclLevel(); }
    | declaration_specifiers ';' { PopDeclLevel(); }
    ;

block_declarations
    : block_declaration { StatementLatch = true; }
    | block_declarations block_declaration { StatementLatch = true; }
    ;

block_declaration
    : declaration_specifiers init_declarator_list ';' { PopDeclLevel(); }
    | declaration_specifiers ';' { PopDeclLevel(); }
    | declaration_specifiers error { PopDeclLevel(); }
    ;

decl_specs_opt
    : %empty { yyerrok; PushDeclLevel(DC_ORDINARY); SetDefaultStorageClass(); BeginDeclaratorGroup(IntType); }
    | declaration_specifiers
    ;

/* A storage class may also follow a type that is not made of keywords (struct { ... } static s;
   T static t;), with qualifiers after it. */
declaration_specifiers
    : storage_and_space type_specifier
    | storage_and_space { BeginDeclaratorGroup(IntType); }
    | type_specifier { PushDeclLevel(DC_ORDINARY); SetDefaultStorageClass(); }
    | type_specifier storage_class
    | type_specifier storage_class qualifiers { QualifyGroupSpecifier(static_cast<uint8_t>($3)); }
    ;

storage_and_space
    : storage_class memory_space { yyerrok; CurLevel().space = static_cast<uint8_t>($2); }
    | storage_class { yyerrok; CurLevel().space = 0; }
    | memory_space {
          yyerrok;
          PushDeclLevel(DC_ORDINARY);
          SetDefaultStorageClass();
          CurLevel().space = static_cast<uint8_t>($1);
      }
    ;

memory_space
    : IDATA { $$ = MS_IDATA; }
    | XDATA { $$ = MS_XDATA; }
    | PDATA { $$ = MS_PDATA; }
    | DATA { $$ = MS_DATA; }
    | CODE { $$ = MS_CODE; }
    | BDATA { $$ = MS_DATA | kBdataBit; }
    | FAR { $$ = MS_HDATA; }
    ;

storage_class
    : ALIEN { PushDeclLevel(DC_ALIEN); SetStorageClass(SC_ALIEN); }
    | TYPEDEF { PushDeclLevel(DC_TYPEDEF); SetStorageClass(SC_TYPEDEF); }
    | STATIC { PushDeclLevel(DC_ORDINARY); SetStorageClass(SC_STATIC); }
    | EXTERN ALIEN { PushDeclLevel(DC_ALIEN); SetStorageClass(SC_ALIEN); }
    | EXTERN { PushDeclLevel(DC_ORDINARY); SetStorageClass(SC_EXTERN); }
    | AUTO { PushDeclLevel(DC_ORDINARY); SetStorageClass(SC_AUTO); }
    | REGISTER { PushDeclLevel(DC_ORDINARY); SetStorageClass(SC_AUTO); }
    ;

init_declarator_list
    : init_declarator
    | init_declarator_list ',' init_declarator
    | init_declarator_list error init_declarator
    ;

init_declarator
    : declarator { DeclareDeclarator(); ResetExprPool(); }
    | declarator initialiser_start initialiser { EndInitialiser(); }
    ;

initialiser_start
    : '=' { BeginInitialiser(); yyerrok; }
    ;

initialiser
    : assignment_expression {
          ExprNode *e = $1;
          FoldExpression(&e, false);
          if (InitFromExpression(DescribeInitValue(e)) == IA_ASSIGN) AssignInitialiser(e);
          ResetExprPool();
      }
    | brace_open initialiser_list brace_close
    | brace_open error brace_close
    | brace_open initialiser_list ',' brace_close
    ;

initialiser_list
    : initialiser
    | initialiser_list ',' initialiser
    ;

brace_open
    : '{' { InitBraceOpen(); }
    ;

brace_close
    : '}' { InitBraceClose(); }
    ;

/* Declarators. */

type_name
    : type_specifier abstract_declarator { $$ = ResolveIncompleteTags($2, true); PopDeclaratorGroup(); }
    | type_specifier { $$ = ResolveIncompleteTags(GroupSpecifier(), true); PopDeclaratorGroup(); }
    ;

declarator
    : located_declarator { $$ = CurDecl; }
    ;

located_declarator
    : plain_declarator
    | plain_declarator at_clause
    ;

at_clause
    : AT address_expression {
          if (CurDecl) {
              CurDecl->offset = static_cast<uint16_t>($2);
              CurDecl->Set(SA_AT);
              CurDecl->absAddr = $2;
          }
      }
    ;

address_expression
    : conditional_expression {
          ExprNode *e = $1;
          FoldExpression(&e, false);
          $$ = static_cast<int32_t>(TargetCore().ExtendedAddressing() ? ConstantValue24(e) : ConstantValue16(e));
      }
    ;

plain_declarator
    : pointer direct_declarator
    | direct_declarator
    ;

direct_declarator
    : memory_space declarator_name { SetDeclMspace(static_cast<uint8_t>($1), $2->plainName); }
    | declarator_name
    | group_open plain_declarator ')' { CloseParenDeclarator(); }
    | direct_declarator array_part
    | direct_declarator parameter_part function_attributes { MakeFunctionType(CurDecl); }
    ;

declarator_name
    : IDENTIFIER { $$ = NewDeclaratorName($1); }
    ;

pointer
    : pointer_part
    | pointer pointer_part
    ;

pointer_part
    : memory_space '*' { AddPointerDeclarator(static_cast<uint8_t>($1)); }
    | '*' { AddPointerDeclarator(0); }
    | memory_space '*' qualifiers { PendingQual |= static_cast<uint8_t>($3); AddPointerDeclarator(static_cast<uint8_t>($1)); }
    | '*' qualifiers { PendingQual |= static_cast<uint8_t>($2); AddPointerDeclarator(0); }
    ;

function_attributes
    : model_attribute
    | model_attribute acc_attribute
    | model_attribute syscall_attribute
    ;

syscall_attribute
    : SYSCALL constant_expression { SetSyscallAttribute($2); }
    ;

acc_attribute
    : ACC constant_expression { SetAccAttribute($2); }
    ;

model_attribute
    : model_and_reentrant {
          if (CurLevel().sclass == SC_ALIEN && ($1 & 0x100)) ReportNameError(256, DeclName(), "conflicting memory model");
          PushModel(static_cast<uint8_t>($1 & 0xFF));
      }
    ;

model_and_reentrant
    : model_opt REENTRANT { $$ = $1 | kModelReentrant; }
    | model_opt { $$ = $1; }
    ;

model_opt
    : %empty { $$ = CurLevel().sclass == SC_ALIEN ? 0 : Opt.memoryModel; }
    | SMALL { $$ = 0x100; }
    | COMPACT { $$ = 0x101; }
    | LARGE { $$ = 0x102; }
    ;

constant_expression
    : conditional_expression { ExprNode *e = $1; FoldExpression(&e, false); $$ = ConstantValue16(e); }
    ;

parameter_part
    : parameter_open parameter_list_opt ')' { PopParamList(); }
    ;

parameter_open
    : '(' { PushParamList(); CurDecl = nullptr; }
    ;

group_open
    : '(' { OpenParenDeclarator(); }
    ;

parameter_list_opt
    : %empty
    | parameter_list
    | parameter_list ',' ELLIPSIS { ParamCount |= kEllipsisFlag; }
    ;

parameter_list
    : parameter { TypedefNameFlag = true; }
    | parameter_list ',' parameter { TypedefNameFlag = true; }
    ;

parameter
    : IDENTIFIER { AddIdentifierParameter($1); yyerrok; }
    | error
    | parameter_specifiers { yyerrok; AddPrototypeParameter(GroupSpecifier()); PopDeclaratorGroup(); }
    | parameter_specifiers abstract_declarator { AddPrototypeParameter($2); PopDeclaratorGroup(); }
    | parameter_specifiers declarator { DeclareDeclarator(); PopDeclaratorGroup(); }
    | parameter_specifiers error { PopDeclaratorGroup(); }
    ;

parameter_specifiers
    : REGISTER type_specifier { TypeSpecifierRead(); }
    | REGISTER { BeginDeclaratorGroup(IntType); TypeSpecifierRead(); }
    | type_specifier { TypeSpecifierRead(); }
    ;

abstract_declarator
    : abstract_declarator_body { yyerrok; CheckTypeValidity(DeclaratorHead()); $$ = DeclaratorHead(); }
    ;

abstract_declarator_body
    : pointer direct_abstract_declarator
    | direct_abstract_declarator
    | pointer
    ;

direct_abstract_declarator
    : group_open abstract_declarator_body ')' { CloseParenDeclarator(); }
    | direct_abstract_declarator parameter_part function_attributes { MakeFunctionType(nullptr); }
    | direct_abstract_declarator array_part
    | array_part
    ;

array_part
    : '[' conditional_expression ']' { AddArrayDeclarator($2); }
    | '[' ']' { AddArrayDeclarator(nullptr); }
    ;

/* Type specifiers. */

type_specifier
    : qualified_type { BeginDeclaratorGroup($1); TypeSpecifierRead(); }
    ;

qualified_type
    : qualifiers base_type { PendingQual |= static_cast<uint8_t>($1); $$ = $2; }
    | qualifiers { PendingQual |= static_cast<uint8_t>($1); $$ = IntType; }
    | base_type { $$ = $1; }
    | base_type qualifiers { PendingQual |= static_cast<uint8_t>($2); $$ = $1; }
    ;

qualifiers
    : CONST VOLATILE { $$ = 3; }
    | VOLATILE CONST { $$ = 3; }
    | CONST { $$ = 1; }
    | VOLATILE { $$ = 2; }
    ;

base_type
    : int_type { $$ = $1; TypeSpecifierRead(); }
    | unsigned_type { $$ = $1; TypeSpecifierRead(); }
    | char_type { $$ = $1; TypeSpecifierRead(); }
    | float_type { $$ = $1; TypeSpecifierRead(); }
    | VOID { $$ = VoidType; TypeSpecifierRead(); }
    | BIT { $$ = BitType; TypeSpecifierRead(); }
    | TYPEDEF_NAME {
          $$ = $1;
          if ($1 && $1->typedefSym) $1->typedefSym->Set(SU_REFERENCED);
          if (IsArrayType($1)) PendingQual |= kArrayTypedefMark;
          TypeSpecifierRead();
      }
    | struct_specifier { $$ = $1; TypeSpecifierRead(); }
    | enum_specifier { $$ = $1; TypeSpecifierRead(); }
    ;

float_type
    : FLOAT { $$ = FloatType; }
    | DOUBLE { $$ = FloatType; }
    | LONG FLOAT { $$ = FloatType; }
    | LONG DOUBLE { $$ = FloatType; }
    ;

char_type
    : CHAR { $$ = CharType; }
    | SIGNED CHAR { $$ = CharType; }
    | UNSIGNED CHAR { $$ = UCharType; }
    ;

opt_int
    : %empty
    | INT { TypeSpecifierRead(); }
    ;

int_type
    : SHORT opt_int { $$ = IntType; }
    | SHORT qualifiers opt_int { PendingQual |= static_cast<uint8_t>($2); $$ = IntType; }
    | INT qualifiers LONG { PendingQual |= static_cast<uint8_t>($2); $$ = LongType; }
    | SIGNED opt_int { $$ = IntType; }
    | INT { $$ = IntType; }
    | INT SIGNED { $$ = IntType; }
    | SIGNED SHORT opt_int { $$ = IntType; }
    | SIGNED LONG opt_int { $$ = LongType; }
    | LONG opt_int { $$ = LongType; }
    ;

unsigned_type
    : INT UNSIGNED { $$ = UIntType; }
    | UNSIGNED SHORT opt_int { $$ = UIntType; }
    | UNSIGNED opt_int { $$ = UIntType; }
    | SHORT UNSIGNED opt_int { $$ = UIntType; }
    | SHORT SIGNED opt_int { $$ = IntType; }
    | UNSIGNED LONG opt_int { $$ = ULongType; }
    | LONG UNSIGNED opt_int { $$ = ULongType; }
    | LONG SIGNED opt_int { $$ = LongType; }
    ;

struct_specifier
    : struct_keyword struct_body { $$ = $2; RestoreDecl(); }
    ;

struct_keyword
    : STRUCT { SaveDecl(); TagKind = TK_STRUCT; TypeSpecifierRead(); $$ = TK_STRUCT; }
    | UNION { SaveDecl(); TagKind = TK_UNION; TypeSpecifierRead(); $$ = TK_UNION; }
    ;

struct_body
    : struct_tag_open member_part { $$ = EndStructOrUnion($1); LowerDeclLevel(); }
    | IDENTIFIER { $$ = MakeTagReference($1, static_cast<uint8_t>($<num>0)); yyerrok; }
    ;

struct_tag_open
    : IDENTIFIER '{' {
          $$ = BeginTagBody($1, static_cast<uint8_t>($<num>0));
          PushDeclLevel(DC_MEMBER);
          SetStorageClass(SC_MEMBER);
      }
    | '{' {
          $$ = BeginTagBody(nullptr, static_cast<uint8_t>($<num>0));
          PushDeclLevel(DC_MEMBER);
          SetStorageClass(SC_MEMBER);
      }
    ;

member_part
    : member_declarations '}' { yyerrok; }
    | member_declarations error
    ;

member_declarations
    : member_declaration
    | member_declarations member_declaration
    ;

member_declaration
    : type_specifier member_declarator_list ';' { PopDeclaratorGroup(); }
    | type_specifier member_declarator_list error { PopDeclaratorGroup(); }
    ;

member_declarator_list
    : member_declarator
    | member_declarator_list ',' member_declarator
    ;

member_declarator
    : declarator { DeclareDeclarator(); }
    | declarator ':' constant_expression {
          Symbol *m = $1;
          DeclareDeclarator();
          DeclareBitField(m, static_cast<uint16_t>($3), GroupSpecifier());
      }
    | declarator ':' error { DeclareDeclarator(); }
    | ':' constant_expression { yyerrok; DeclareBitField(nullptr, static_cast<uint16_t>($2), GroupSpecifier()); }
    | ':' error
    ;

enum_specifier
    : ENUM { SaveDecl(); TypeSpecifierRead(); } enum_body { $$ = $3; RestoreDecl(); }
    ;

enum_body
    : enum_tag_open enumerator_part { $$ = EndEnum($1); }
    | IDENTIFIER { $$ = LookupTag($1, TK_ENUM); yyerrok; }
    ;

enum_tag_open
    : IDENTIFIER '{' { $$ = BeginTagBody($1, TK_ENUM); }
    | '{' { $$ = BeginTagBody(nullptr, TK_ENUM); }
    ;

enumerator_part
    : enumerator_list '}'
    | enumerator_list error
    ;

enumerator_list
    : enumerator
    | enumerator_list ',' enumerator
    | enumerator_list ','
    ;

enumerator
    : IDENTIFIER '=' constant_expression { EnumCounter = static_cast<uint16_t>($3); DeclareEnumerator($1); }
    | IDENTIFIER '=' error
    | IDENTIFIER { DeclareEnumerator($1); yyerrok; }
    | error
    ;

/* Statements. */

compound_statement
    : block_open block_body '}' { CloseBlock(); StatementLatch = true; yyerrok; }
    ;

block_open
    : '{' { OpenBlock(); StatementLatch = true; }
    ;

block_body
    : %empty
    | block_declarations statement_list
    | block_declarations
    | statement_list
    ;

statement_list
    : statement
    | statement_list statement
    ;

statement
    : labeled_statement
    | compound_statement
    | expression_statement
    | error
    | selection_statement
    | loop_statement
    | do_statement ';' { StatementLatch = true; yyerrok; }
    | jump_statement ';' { StatementLatch = true; yyerrok; }
    | asm_statement
    ;

asm_statement
    : ASM { AsmStatement(AsmText); }
    ;

jump_statement
    : GOTO IDENTIFIER { GotoStatement($2); yyerrok; }
    | GOTO error
    | BREAK { BreakStatement(); }
    | CONTINUE { ContinueStatement(); }
    | RETURN expression { ReturnStatement($2); }
    | RETURN { ReturnStatement(nullptr); }
    ;

labeled_statement
    : name_label statement
    | default_label statement
    | case_label statement
    ;

name_label
    : IDENTIFIER ':' { LabelStatement($1); StatementLatch = true; yyerrok; }
    ;

default_label
    : DEFAULT ':' { DefaultStatement(); StatementLatch = true; yyerrok; }
    ;

case_label
    : case_keyword expression ':' { CaseStatement($2); StatementLatch = true; yyerrok; }
    ;

case_keyword
    : CASE { StatementLatch = true; }
    ;

do_statement
    : do_keyword statement WHILE condition { DoWhileCondition($4); EndStatement(); }
    ;

do_keyword
    : DO { BeginStatement(SK_DO); StatementLatch = true; yyerrok; }
    ;

selection_statement
    : if_head statement { EndIf(static_cast<uint16_t>($1)); }
    | if_head statement else_part statement { EndIf(static_cast<uint16_t>($3)); }
    | switch_head statement { EndStatement(); }
    ;

if_head
    : IF condition { $$ = IfCondition($2); }
    ;

else_part
    : ELSE { StatementLatch = true; $$ = ElsePart(static_cast<uint16_t>($<num>-1)); }
    ;

switch_head
    : SWITCH switch_condition { BeginSwitch($2); }
    ;

loop_statement
    : for_keyword for_control statement { EndStatement(); }
    | while_keyword while_condition statement { EndStatement(); }
    ;

for_keyword
    : FOR { yyerrok; }
    ;

for_control
    : '(' for_first for_second for_third ')' { ForStatement($2, $3, $4); StatementLatch = true; yyerrok; }
    ;

for_first
    : expression ';' { $$ = $1; StatementLatch = true; }
    | ';' { $$ = nullptr; StatementLatch = true; }
    ;

for_second
    : expression ';' { $$ = $1; StatementLatch = true; }
    | ';' { $$ = nullptr; StatementLatch = true; }
    ;

for_third
    : %empty { $$ = nullptr; }
    | expression { $$ = $1; }
    ;

while_keyword
    : WHILE { BeginStatement(SK_WHILE); }
    ;

while_condition
    : condition { WhileCondition($1); }
    ;

expression_statement
    : expression ';' {
          ExprNode *e = UndefinedIdentifierCheck($1);
          CheckNoEffect(e);
          ExpressionStatement(e, 0);
          StatementLatch = true;
          yyerrok;
      }
    | ';' { StatementLatch = true; yyerrok; }
    ;

condition
    : '(' expression ')' { $$ = $2; StatementLatch = true; yyerrok; }
    | '(' error ')' { $$ = nullptr; yyerrok; }
    | '(' expression error { $$ = nullptr; }
    ;

switch_condition
    : '(' expression ')' { $$ = $2; StatementLatch = true; yyerrok; }
    | '(' error ')' { $$ = nullptr; yyerrok; }
    | '(' expression error { $$ = nullptr; }
    ;

/* Expressions. */

expression
    : assignment_expression { $$ = $1; }
    | expression ',' assignment_expression { $$ = BinaryOp(52, $1, $3); }
    ;

assignment_expression
    : conditional_expression { $$ = $1; }
    | cast_expression assignment_operator assignment_expression { $$ = BinaryOp(static_cast<uint8_t>($2), $1, $3); }
    ;

assignment_operator
    : '=' { $$ = 19; yyerrok; }
    | ORASSIGN { $$ = 20; yyerrok; }
    | XORASSIGN { $$ = 21; yyerrok; }
    | ANDASSIGN { $$ = 22; yyerrok; }
    | SHLASSIGN { $$ = 23; yyerrok; }
    | SHRASSIGN { $$ = 24; yyerrok; }
    | ADDASSIGN { $$ = 25; yyerrok; }
    | SUBASSIGN { $$ = 26; yyerrok; }
    | MULASSIGN { $$ = 27; yyerrok; }
    | DIVASSIGN { $$ = 28; yyerrok; }
    | MODASSIGN { $$ = 29; yyerrok; }
    ;

conditional_expression
    : logical_or_expression { $$ = $1; }
    | logical_or_expression '?' expression ':' conditional_expression { $$ = Conditional($1, $3, $5); }
    | logical_or_expression '?' error ':' conditional_expression { $$ = Conditional($1, nullptr, $5); }
    | logical_or_expression '?' expression error conditional_expression { $$ = Conditional($1, $3, $5); }
    ;

logical_or_expression
    : logical_and_expression { $$ = $1; }
    | logical_or_expression OROR logical_and_expression { $$ = BinaryOp(32, $1, $3); }
    ;

logical_and_expression
    : inclusive_or_expression { $$ = $1; }
    | logical_and_expression ANDAND inclusive_or_expression { $$ = BinaryOp(31, $1, $3); }
    ;

inclusive_or_expression
    : exclusive_or_expression { $$ = $1; }
    | inclusive_or_expression '|' exclusive_or_expression { $$ = BinaryOp(34, $1, $3); }
    ;

exclusive_or_expression
    : and_expression { $$ = $1; }
    | exclusive_or_expression '^' and_expression { $$ = BinaryOp(35, $1, $3); }
    ;

and_expression
    : equality_expression { $$ = $1; }
    | and_expression '&' equality_expression { $$ = BinaryOp(33, $1, $3); }
    ;

equality_expression
    : relational_expression { $$ = $1; }
    | equality_expression EQ relational_expression { $$ = BinaryOp(36, $1, $3); }
    | equality_expression NE relational_expression { $$ = BinaryOp(37, $1, $3); }
    ;

relational_expression
    : shift_expression { $$ = $1; }
    | relational_expression '<' shift_expression { $$ = BinaryOp(41, $1, $3); }
    | relational_expression '>' shift_expression { $$ = BinaryOp(40, $1, $3); }
    | relational_expression LE shift_expression { $$ = BinaryOp(38, $1, $3); }
    | relational_expression GE shift_expression { $$ = BinaryOp(39, $1, $3); }
    ;

shift_expression
    : additive_expression { $$ = $1; }
    | shift_expression SHR additive_expression { $$ = BinaryOp(43, $1, $3); }
    | shift_expression SHL additive_expression { $$ = BinaryOp(42, $1, $3); }
    ;

additive_expression
    : multiplicative_expression { $$ = $1; }
    | additive_expression '+' multiplicative_expression { $$ = BinaryOp(44, $1, $3); }
    | additive_expression '-' multiplicative_expression { $$ = BinaryOp(45, $1, $3); }
    ;

multiplicative_expression
    : cast_expression { $$ = $1; }
    | multiplicative_expression '*' cast_expression { $$ = BinaryOp(48, $1, $3); }
    | multiplicative_expression '/' cast_expression { $$ = BinaryOp(47, $1, $3); }
    | multiplicative_expression '%' cast_expression { $$ = BinaryOp(46, $1, $3); }
    ;

cast_expression
    : unary_expression { $$ = $1; }
    | '(' type_name ')' cast_expression { $$ = Cast($4, $2, true); }
    | '(' type_name error cast_expression { $$ = $4; }
    ;

unary_expression
    : postfix_expression { $$ = UndefinedIdentifierCheck($1); }
    | INC cast_expression { $$ = UnaryOp(49, $2); }
    | DEC cast_expression { $$ = UnaryOp(50, $2); }
    | unary_operator cast_expression { $$ = UnaryOp(static_cast<uint8_t>($1), $2); }
    | SIZEOF unary_expression { $$ = SizeofExpr($2); }
    | SIZEOF '(' type_name ')' { $$ = SizeofTypeName($3); }
    ;

unary_operator
    : '&' { $$ = 13; yyerrok; }
    | '*' { $$ = 14; yyerrok; }
    | '+' { $$ = 15; yyerrok; }
    | '-' { $$ = 16; yyerrok; }
    | '~' { $$ = 18; yyerrok; }
    | '!' { $$ = 17; yyerrok; }
    ;

postfix_expression
    : primary_expression { $$ = $1; }
    | postfix_expression call_open argument_list ')' { $$ = EndCall($1, $3, false); }
    | postfix_expression call_open argument_list error { $$ = EndCall($1, $3, false); }
    | postfix_expression call_open ')' { $$ = EndCall($1, nullptr, false); }
    | postfix_expression call_open error { $$ = EndCall($1, nullptr, false); }
    | postfix_expression '[' expression ']' { $$ = Subscript($1, $3); yyerrok; }
    | postfix_expression '.' IDENTIFIER { $$ = MemberAccess($1, $3, false); yyerrok; }
    | postfix_expression ARROW IDENTIFIER { $$ = MemberAccess($1, $3, true); yyerrok; }
    | postfix_expression INC { $$ = UnaryOp(11, $1); yyerrok; }
    | postfix_expression DEC { $$ = UnaryOp(12, $1); yyerrok; }
    ;

call_open
    : '(' { BeginCall($<expr>0); }
    ;

argument_list
    : assignment_expression { $$ = AppendArgument(nullptr, $1); }
    | argument_list ',' assignment_expression { $$ = AppendArgument($1, $3); }
    ;

primary_expression
    : IDENTIFIER { $$ = NameReference($1, yychar == '('); }
    | CONSTANT { $$ = $1; yyerrok; }
    | STRING { $$ = StringLiteral($1); yyerrok; }
    | '(' expression ')' { $$ = $2; yyerrok; }
    ;

%%

namespace {

// Declaration specifiers may be written in any order C89 allows (int static, const static char,
// char unsigned, int long). A run of specifier keywords reaches the grammar in the order its
// rules are written for: storage class, qualifiers, signedness, size, base type; keywords of one
// rank keep their order, so every form accepted in the written order keeps its meaning.
int SpecifierRank(int token) {
    switch (token) {
    case AUTO: case EXTERN: case REGISTER: case STATIC: case TYPEDEF: case ALIEN: return 1;
    case CONST: case VOLATILE: return 2;
    case SIGNED: case UNSIGNED: return 3;
    case SHORT: case LONG: return 4;
    case CHAR: case INT: case FLOAT: case DOUBLE: return 5;
    default: return 0;
    }
}

// A token read ahead, with what the diagnostics show for it.
struct HeldToken {
    int token;
    YYSTYPE value;
    uint16_t line;
    std::string text;
};

// Tokens of a specifier run in delivery order, and the next one to deliver.
std::vector<HeldToken> Held;
size_t HeldNext = 0;

HeldToken ReadToken() {
    HeldToken t{NextToken(), YYSTYPE{}, 0, {}};
    switch (t.token) {
    case CONSTANT: t.value.expr = TokenValue.expr; break;
    case STRING: t.value.name = TokenValue.string; break;
    case IDENTIFIER: t.value.name = TokenValue.name; break;
    case TYPEDEF_NAME: t.value.type = TokenValue.type; break;
    default: break;
    }
    t.line = TokenLine;
    return t;
}

// Reads a run of specifier keywords and the token after it, and orders the run.
void HoldSpecifierRun(HeldToken first) {
    Held.clear();
    HeldNext = 0;
    first.text = TokenText;
    Held.push_back(first);
    for (;;) {
        HeldToken t = ReadToken();
        t.text = TokenText;
        Held.push_back(t);
        if (SpecifierRank(t.token) == 0) break;
    }
    std::stable_sort(Held.begin(), Held.end() - 1, [](const HeldToken &a, const HeldToken &b) {
        return SpecifierRank(a.token) < SpecifierRank(b.token);
    });
}

} // namespace

static int yylex() {
    if (HeldNext == Held.size()) {
        HeldToken t = ReadToken();
        if (SpecifierRank(t.token) == 0) {
            yylval = t.value;
            return t.token;
        }
        HoldSpecifierRun(t);
    }
    const HeldToken &t = Held[HeldNext++];
    yylval = t.value;
    TokenLine = t.line;
    std::snprintf(TokenText, sizeof TokenText, "%s", t.text.c_str());
    return t.token;
}

void ResetSpecifierRuns() {
    Held.clear();
    HeldNext = 0;
}

// A type specifier is complete: an identifier read next declares a name and does not use a
// typedef name. When the parser has already read the next token to get here, the lexer has
// decided that token, and the flag already follows it (a ';' or ',' read ahead has set it for
// the token after); clearing it then would misread a typedef name after the lookahead.
static void TypeSpecifierRead() {
    if (yychar == YYEMPTY) TypedefNameFlag = false;
}

static void yyerror(const char *) {
    // The only message left to yyerror is the exhausted state stack.
    ReportFatal(nullptr, SE_PARSE_STACK, FT_SOURCE);
}

// Token code of a grammar symbol kind, for the ", expected" part of a syntax error.
static int TokenOfKind(yysymbol_kind_t kind) {
    for (int code = 0; code <= TOK_ACC; ++code)
        if (YYTRANSLATE(code) == kind) return code;
    return -1;
}

static int yyreport_syntax_error(const yypcontext_t *ctx) {
    std::string text = std::string("syntax error near '") + TokenText + "'";
    yysymbol_kind_t expected[YYNTOKENS];
    int n = yypcontext_expected_tokens(ctx, expected, YYNTOKENS);
    if (n == 1) {
        int code = TokenOfKind(expected[0]);
        if (code >= 0) text += std::string(", expected '") + TokenName(code) + "'";
    }
    ReportError(141, text.c_str());
    return 0;
}
