// The compiled form of a script: expression and statement trees whose names are resolved to slots
// (procedure locals, global entries, class fields) once, after parsing, so running never looks
// names up by text.
#pragma once

#include "vbscript/builtins.h"
#include "vbscript/operators.h"
#include "vbscript/variant.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace vbs {

struct Frame;
struct Proc;
struct ClassDef;
struct Unit;

enum class NameKind : uint8_t {
    Unresolved,
    Local,
    Global,
    Field,
    MeMember,
    Builtin,
    Intrinsic,
    Constant,
    Undefined
};

// Functions the runtime itself implements because they need its internals.
enum class Intrinsic : uint8_t {
    None,
    Eval,
    Execute,
    ExecuteGlobal,
    GetRef,
    CreateObject,
    TypeName,
    VarType,
    IsObject,
    IsArray,
    IsEmpty,
    IsNull
};

enum class ExprKind : uint8_t { Literal, Name, Call, Member, Unary, Binary, New, Me, Paren };

struct Expr {
    explicit Expr(ExprKind k) : kind(k) {}
    virtual ~Expr() = default;
    ExprKind kind;
    int line = 0;
    int column = 0;
};
using ExprPtr = std::unique_ptr<Expr>;

struct GlobalEntry {
    enum Kind : uint8_t { Var, Const, Procedure, Class, HostObject } kind = Var;
    String name;
    Variant value;
    Proc* proc = nullptr;
    ClassDef* cls = nullptr;
    bool declared = false; // by Dim/Const/Sub...; implicit variables are not
};

struct LiteralExpr : Expr {
    explicit LiteralExpr(Variant v, bool lit = true)
        : Expr(ExprKind::Literal), value(std::move(v)), literal(lit) {}
    Variant value;
    bool literal; // a number or string written in the source (matters for comparisons)
};

struct NameExpr : Expr {
    NameExpr() : Expr(ExprKind::Name) {}
    String name;
    String folded;
    NameKind resolved = NameKind::Unresolved;
    int index = 0;                            // Local slot, Field index, MeMember index
    GlobalEntry* global = nullptr;            // Global
    const BuiltinFunction* builtin = nullptr; // Builtin
    Intrinsic intrinsic = Intrinsic::None;
    Variant constant;      // Constant
    bool declares = false; // a ReDim target: declared when no variable of that name exists
    // Called (`name args`, `name(args)`): when undefined it stays unresolved, to find a procedure
    // that a later text defines, instead of becoming an implicit variable.
    bool callTarget = false;
    bool explicitVars = false; // Option Explicit applies where the name is used
};

struct CallExpr : Expr {
    CallExpr() : Expr(ExprKind::Call) {}
    ExprPtr callee;            // a NameExpr, MemberExpr or any expression (f(1)(2))
    std::vector<ExprPtr> args; // nullptr marks a left-out argument
};

struct MemberExpr : Expr {
    MemberExpr() : Expr(ExprKind::Member) {}
    ExprPtr object; // nullptr: the object of the enclosing With
    String name;
    // The id found for `name` on the last object, for objects with the same member table.
    mutable const void* cachedTable = nullptr;
    mutable DispId cachedId = 0;
};

enum class UnaryOp : uint8_t { Neg, Plus, Not };

struct UnaryExpr : Expr {
    UnaryExpr() : Expr(ExprKind::Unary) {}
    UnaryOp op = UnaryOp::Neg;
    ExprPtr operand;
};

struct BinaryExpr : Expr {
    BinaryExpr() : Expr(ExprKind::Binary) {}
    BinaryOp op = BinaryOp::Add;
    ExprPtr left, right;
};

struct NewExpr : Expr {
    NewExpr() : Expr(ExprKind::New) {}
    String className;
    GlobalEntry* global = nullptr;
    bool explicitVars = false; // Option Explicit: an unknown class name is an undefined name
};

struct MeExpr : Expr {
    MeExpr() : Expr(ExprKind::Me) {}
};

struct ParenExpr : Expr {
    ParenExpr() : Expr(ExprKind::Paren) {}
    ExprPtr inner;
};

// --- Statements

enum class Flow : uint8_t { Normal, ExitDo, ExitFor, ExitProc };

enum class StmtKind : uint8_t {
    Assign,
    Call,
    If,
    Select,
    For,
    ForEach,
    Do,
    While,
    With,
    Exit,
    ReDim,
    Erase,
    OnError,
    Nop,
    Append,
};

struct Stmt {
    explicit Stmt(StmtKind k) : kind(k) {}
    virtual ~Stmt() = default;
    StmtKind kind;
    int line = 0;
    int column = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct AssignStmt : Stmt {
    AssignStmt() : Stmt(StmtKind::Assign) {}
    ExprPtr target, value;
    bool isSet = false;
};

// `s = s & x` on a plain variable: appends in place so building a string is linear. The parts are
// all evaluated before the target changes; when user code ran meanwhile (and so may have read or
// changed the target) the statement is completed from the target's value as it was before.
struct AppendStmt : Stmt {
    AppendStmt() : Stmt(StmtKind::Append) {}
    ExprPtr target;           // NameExpr
    ExprPtr value;            // the whole chain `s & a & b`
    std::vector<Expr*> parts; // its right operands in order: a, b
};

struct CallStmt : Stmt {
    CallStmt() : Stmt(StmtKind::Call) {}
    ExprPtr call;
};

struct IfStmt : Stmt {
    IfStmt() : Stmt(StmtKind::If) {}
    std::vector<std::pair<ExprPtr, Block>> branches;
    Block elseBlock;
};

struct SelectStmt : Stmt {
    SelectStmt() : Stmt(StmtKind::Select) {}
    ExprPtr subject;
    std::vector<std::pair<std::vector<ExprPtr>, Block>> cases;
    Block elseBlock;
    bool hasElse = false;
};

struct ForStmt : Stmt {
    ForStmt() : Stmt(StmtKind::For) {}
    ExprPtr counter, from, to, step;
    Block body;
};

struct ForEachStmt : Stmt {
    ForEachStmt() : Stmt(StmtKind::ForEach) {}
    ExprPtr element, collection;
    Block body;
};

struct DoStmt : Stmt {
    DoStmt() : Stmt(StmtKind::Do) {}
    ExprPtr condition; // may be null (endless)
    bool testFirst = true;
    bool until = false;
    Block body;
};

struct WhileStmt : Stmt {
    WhileStmt() : Stmt(StmtKind::While) {}
    ExprPtr condition;
    Block body;
};

struct WithStmt : Stmt {
    WithStmt() : Stmt(StmtKind::With) {}
    ExprPtr object;
    Block body;
};

struct ExitStmt : Stmt {
    explicit ExitStmt(Flow f) : Stmt(StmtKind::Exit), flow(f) {}
    Flow flow;
};

struct ReDimStmt : Stmt {
    ReDimStmt() : Stmt(StmtKind::ReDim) {}
    bool preserve = false;
    bool fixedDim = false; // a script-level `Dim a(3)`: makes the fixed array unless it exists
    bool ran = false;      // fixedDim: this statement made its arrays (it may run again in a loop)
    std::vector<std::pair<ExprPtr, std::vector<ExprPtr>>> items;
};

struct EraseStmt : Stmt {
    EraseStmt() : Stmt(StmtKind::Erase) {}
    ExprPtr target;
};

struct OnErrorStmt : Stmt {
    OnErrorStmt() : Stmt(StmtKind::OnError) {}
    bool resumeNext = false;
};

struct NopStmt : Stmt {
    NopStmt() : Stmt(StmtKind::Nop) {}
};

// --- Procedures, classes, compile units

struct ArrayInit {
    int slot;
    std::vector<int32_t> bounds; // empty: a dynamic array `Dim a()`
};

struct Proc {
    enum Kind : uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet, Global } kind = Sub;
    String name;
    int line = 0;
    size_t paramCount = 0;
    std::vector<uint8_t> byVal; // per parameter (bytes: read on every call)
    std::vector<String> locals; // folded names; slot 0 is the return value, then the parameters
    std::unordered_map<String, int> localIndex;
    std::vector<uint8_t> localConst; // per slot
    std::vector<ArrayInit> arrays;
    std::vector<std::pair<int, ExprPtr>> consts; // Const slots with their values, set at entry
    Block body;
    ClassDef* owner = nullptr;
    Unit* unit = nullptr;
    bool isPublic = true;
    bool isDefault = false;
    std::vector<NameExpr*> names; // every name used in the body, resolved after parsing
    std::vector<NewExpr*> news;

    int addLocal(const String& folded) {
        auto it = localIndex.find(folded);
        if (it != localIndex.end()) return it->second;
        int slot = static_cast<int>(locals.size());
        locals.push_back(folded);
        localConst.push_back(false);
        localIndex.emplace(folded, slot);
        return slot;
    }
};

struct ClassMember {
    String name;
    bool isPublic = true;
    int field = -1; // a variable member
    Proc* method = nullptr;
    Proc* get = nullptr;
    Proc* let = nullptr;
    Proc* set = nullptr;
};

struct ClassDef {
    String name;
    int line = 0;
    std::vector<ClassMember> members;
    std::unordered_map<String, int> memberIndex;
    int fieldCount = 0;
    std::vector<ArrayInit> arrays; // slot = field index
    Proc* initialize = nullptr;
    Proc* terminate = nullptr;
    int defaultMember = -1;
    std::vector<std::unique_ptr<Proc>> procs;
    Unit* unit = nullptr;

    ClassMember& member(const String& name) {
        String f = foldCase(name);
        auto it = memberIndex.find(f);
        if (it != memberIndex.end()) return members[static_cast<size_t>(it->second)];
        memberIndex.emplace(f, static_cast<int>(members.size()));
        members.push_back(ClassMember{});
        members.back().name = name;
        return members.back();
    }
};

struct GlobalDecl {
    String name;
    int line = 0;
    std::vector<int32_t> bounds;
    bool isArray = false;
};

struct Unit {
    String name;
    bool optionExplicit = false;
    Proc global; // the unit's global statements
    std::vector<GlobalDecl> vars;
    std::vector<std::pair<String, ExprPtr>> consts;
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<std::unique_ptr<ClassDef>> classes;
};

} // namespace vbs
