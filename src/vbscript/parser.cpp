// Recursive-descent parser for VBScript statements, declarations and expressions.
#include "vbscript/parser.h"

#include "vbscript/errors.h"
#include "vbscript/interp.h"
#include "vbscript/lexer.h"

#include <algorithm>
#include <unordered_set>

namespace vbs {

namespace {

const char16_t* const kReserved[] = {
    u"and",  u"byref", u"byval",    u"call",     u"case",   u"class",  u"const",   u"dim",
    u"do",   u"each",  u"else",     u"elseif",   u"empty",  u"end",    u"eqv",     u"erase",
    u"exit", u"false", u"for",      u"function", u"if",     u"imp",    u"in",      u"is",
    u"loop", u"me",    u"mod",      u"new",      u"next",   u"not",    u"nothing", u"null",
    u"on",   u"or",    u"preserve", u"private",  u"public", u"redim",  u"select",  u"set",
    u"sub",  u"then",  u"to",       u"true",     u"until",  u"wend",   u"while",   u"with",
    u"xor",  u"let",   u"get",      u"goto",     u"option", u"resume", u"stop",
};

bool isReserved(const Token& t) {
    if (t.type != Tok::Name || t.bracketed) return false;
    for (const char16_t* k : kReserved)
        if (t.folded == k) return true;
    return false;
}

constexpr int kMaxNesting = 200;
// Operator and member chains nest to the left, and running and freeing them recurse as deep as they
// are long. A chain may be as long as the thread's stack allows for that (about 512 bytes a link,
// from half of what is left; at least 1,000, at most 50,000 links); chains nested inside one another
// add up, to at most three times that in one statement. Longer ones are refused at compile time.
constexpr size_t kBytesPerLink = 512;

class Parser {
public:
    Parser(std::vector<Token> tokens, Unit* unit) : m_t(std::move(tokens)), m_unit(unit) {
        // Nesting is limited by count and by the stack the thread has left.
        m_stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        m_stackBudget = std::min<size_t>(size_t(2) << 20, stackRoomBelow(m_stackBase) / 2);
        m_maxChain = static_cast<int>(std::clamp<size_t>(stackRoomBelow(m_stackBase) / 2 / kBytesPerLink, 1000, 50000));
    }

    void parseUnitBody() {
        m_scope = &m_unit->global;
        m_unit->global.kind = Proc::Global;
        m_unit->global.unit = m_unit;
        m_unit->global.addLocal(String()); // slot 0 unused in global code
        while (true) {
            skipNewlines();
            if (peek().type == Tok::End) break;
            parseTopLevel();
        }
    }

    ExprPtr parseLoneExpression(Proc& collector) {
        m_scope = &collector;
        skipNewlines();
        ExprPtr e = expression();
        skipNewlines();
        if (peek().type != Tok::End) fail(1025);
        return e;
    }

    Block parseLoneStatements(Proc& collector) {
        m_scope = &collector;
        Block b;
        while (true) {
            skipNewlines();
            if (peek().type == Tok::End) break;
            if (StmtPtr s = statement()) b.push_back(std::move(s));
            endOfStatement();
        }
        return b;
    }

private:
    // --- token helpers
    const Token& peek(size_t ahead = 0) const { return m_t[std::min(m_pos + ahead, m_t.size() - 1)]; }
    const Token& next() {
        const Token& t = m_t[m_pos];
        if (m_pos + 1 < m_t.size()) ++m_pos;
        return t;
    }
    bool word(const char16_t* kw) const { return peek().isWord(kw) && !peek().afterDot; }
    bool acceptWord(const char16_t* kw) {
        if (!word(kw)) return false;
        next();
        return true;
    }
    void expectWord(const char16_t* kw, int err) {
        if (!acceptWord(kw)) fail(err);
    }
    bool op(const char16_t* o) const { return peek().is(o); }
    bool acceptOp(const char16_t* o) {
        if (!op(o)) return false;
        next();
        return true;
    }
    void expectOp(const char16_t* o, int err) {
        if (!acceptOp(o)) fail(err);
    }
    // A statement ends at a line break or ':', and also where the `End` of its block follows on the
    // same line (`Else x = 3 End If`, `Sub S() stmt End Sub`); in a single-line If, at its Else.
    bool atStatementEnd() const {
        const Token& t = peek();
        return t.type == Tok::Newline || t.type == Tok::End || blockEndAhead() ||
               (m_inlineIf > 0 && t.isWord(u"else"));
    }
    bool blockEndAhead() const { return peek().isWord(u"end") && !peek().afterDot; }
    void skipNewlines() {
        while (peek().type == Tok::Newline)
            next();
    }
    void endOfStatement() {
        if (peek().type == Tok::End || blockEndAhead()) return;
        if (peek().type != Tok::Newline) fail(1025);
        next();
    }
    // `Property` starts a procedure only before Get, Let or Set; else it is a plain name.
    bool propertyAhead() const {
        return word(u"property") && (peek(1).isWord(u"get") || peek(1).isWord(u"let") || peek(1).isWord(u"set"));
    }
    bool procedureAhead() const { return word(u"sub") || word(u"function") || propertyAhead(); }
    [[noreturn]] void fail(int number) { failAt(number, peek()); }
    [[noreturn]] void chainTooLong() {
        ScriptError e(ERR_OUT_OF_STACK, u"Out of stack space: an expression may chain at most " +
                                            fromUtf8(std::to_string(m_maxChain)) + u" operators");
        e.compileError = true;
        e.line = peek().line;
        e.column = peek().column;
        throw e;
    }
    [[noreturn]] void failAt(int number, const Token& t) {
        ScriptError e(number);
        e.compileError = true;
        e.line = t.line;
        e.column = t.column;
        throw e;
    }
    template <class T> std::unique_ptr<T> node(const Token& at) {
        auto n = std::make_unique<T>();
        n->line = at.line;
        n->column = at.column;
        return n;
    }
    String identifier() {
        const Token& t = peek();
        if (t.type != Tok::Name || isReserved(t)) fail(1010);
        next();
        return t.text;
    }
    struct Depth {
        Parser& p;
        explicit Depth(Parser& pp) : p(pp) {
            char probe;
            uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
            bool deepStack = here < p.m_stackBase && p.m_stackBase - here > p.m_stackBudget;
            if (++p.m_depth > kMaxNesting || deepStack) p.fail(ERR_OUT_OF_STACK);
        }
        ~Depth() { --p.m_depth; }
    };

    // --- top level and declarations
    void parseTopLevel() {
        const Token& t = peek();
        if (t.isWord(u"option")) {
            next();
            expectWord(u"explicit", 1002);
            m_unit->optionExplicit = true;
            endOfStatement();
            return;
        }
        bool isPublic = true, isDefault = false, hasVis = false;
        if (word(u"public") || word(u"private")) {
            isPublic = word(u"public");
            hasVis = true;
            size_t save = m_pos;
            next();
            if (acceptWord(u"default")) isDefault = true;
            if (!(procedureAhead() || word(u"property"))) {
                if (isDefault) fail(1056);
                m_pos = save;
            }
        }
        if (procedureAhead() || (hasVis && word(u"property"))) {
            m_unit->procs.push_back(procedure(nullptr, isPublic, isDefault));
            return;
        }
        if (word(u"class")) {
            if (hasVis) fail(1002);
            classDef();
            return;
        }
        if (StmtPtr s = statement()) m_unit->global.body.push_back(std::move(s));
        endOfStatement();
    }

    std::vector<int32_t> constantBounds() {
        std::vector<int32_t> bounds;
        expectOp(u"(", 1005);
        if (acceptOp(u")")) return bounds;
        do {
            bool neg = acceptOp(u"-");
            const Token& t = peek();
            if (t.type != Tok::Number) fail(1026);
            next();
            double d = toDouble(t.value);
            if (neg) d = -d;
            if (!(d >= -2147483648.0 && d <= 2147483647.0)) fail(ERR_OVERFLOW);
            bounds.push_back(static_cast<int32_t>(d));
        } while (acceptOp(u","));
        expectOp(u")", 1006);
        return bounds;
    }

    // Dim/Public/Private variable lists.
    void declareVariables(ClassDef* cls, bool isPublic) {
        do {
            const Token& at = peek();
            String name = identifier();
            std::vector<int32_t> bounds;
            bool isArray = op(u"(");
            if (isArray) bounds = constantBounds();
            if (cls) {
                ClassMember& m = cls->member(name);
                if (m.field >= 0 || m.method || m.get || m.let || m.set) failAt(1041, at);
                m.isPublic = isPublic;
                m.field = cls->fieldCount++;
                if (isArray) cls->arrays.push_back(ArrayInit{m.field, bounds});
            } else if (m_scope->kind == Proc::Global) {
                if (!m_globalNames.insert(foldCase(name)).second) failAt(1041, at);
                m_unit->vars.push_back(GlobalDecl{name, at.line, bounds, isArray});
                if (isArray && !bounds.empty()) {
                    // A script-level fixed array comes into being when its Dim runs.
                    if (!m_fixedDims) {
                        m_fixedDims = node<ReDimStmt>(at);
                        m_fixedDims->fixedDim = true;
                    }
                    std::vector<ExprPtr> dims;
                    for (int32_t b : bounds) {
                        auto lit = std::make_unique<LiteralExpr>(Variant::fromInt32(b));
                        lit->line = at.line;
                        dims.push_back(std::move(lit));
                    }
                    m_fixedDims->items.emplace_back(nameExpr(at), std::move(dims));
                }
            } else {
                String f = foldCase(name);
                if (m_scope->localIndex.count(f)) failAt(1041, at);
                int slot = m_scope->addLocal(f);
                if (isArray) m_scope->arrays.push_back(ArrayInit{slot, bounds});
            }
        } while (acceptOp(u","));
    }

    void constants() {
        do {
            const Token& at = peek();
            String name = identifier();
            expectOp(u"=", 1011);
            ExprPtr value = expression();
            if (m_scope->kind == Proc::Global) {
                if (!m_globalNames.insert(foldCase(name)).second) failAt(1041, at);
                m_unit->consts.emplace_back(name, std::move(value));
            } else {
                String f = foldCase(name);
                if (m_scope->localIndex.count(f)) failAt(1041, at);
                int slot = m_scope->addLocal(f);
                m_scope->localConst[static_cast<size_t>(slot)] = true;
                m_scope->consts.emplace_back(slot, std::move(value));
            }
        } while (acceptOp(u","));
    }

    std::unique_ptr<Proc> procedure(ClassDef* cls, bool isPublic, bool isDefault) {
        const Token& start = peek();
        auto p = std::make_unique<Proc>();
        p->line = start.line;
        p->owner = cls;
        p->unit = m_unit;
        p->isPublic = isPublic;
        p->isDefault = isDefault;
        const char16_t* endWord;
        if (acceptWord(u"sub")) {
            p->kind = Proc::Sub;
            endWord = u"sub";
        } else if (acceptWord(u"function")) {
            p->kind = Proc::Function;
            endWord = u"function";
        } else {
            next(); // property
            if (!cls) failAt(1048, start);
            if (acceptWord(u"get"))
                p->kind = Proc::PropertyGet;
            else if (acceptWord(u"let"))
                p->kind = Proc::PropertyLet;
            else if (acceptWord(u"set"))
                p->kind = Proc::PropertySet;
            else
                fail(1049);
            endWord = u"property";
        }
        if (isDefault && p->kind != Proc::Function && p->kind != Proc::Sub && p->kind != Proc::PropertyGet)
            fail(1058);
        if (isDefault && !isPublic) fail(1057);
        p->name = identifier();
        p->addLocal(p->kind == Proc::Function || p->kind == Proc::PropertyGet ? foldCase(p->name) : String());
        if (acceptOp(u"(")) {
            if (!acceptOp(u")")) {
                do {
                    bool byVal = false;
                    if (acceptWord(u"byval"))
                        byVal = true;
                    else
                        acceptWord(u"byref");
                    const Token& at = peek();
                    String f = foldCase(identifier());
                    if (acceptOp(u"(")) expectOp(u")", 1006);
                    if (p->localIndex.count(f) && p->localIndex[f] > 0) failAt(1041, at);
                    p->locals.push_back(f);
                    p->localConst.push_back(false);
                    p->localIndex[f] = static_cast<int>(p->locals.size() - 1);
                    p->byVal.push_back(byVal);
                    ++p->paramCount;
                } while (acceptOp(u","));
                expectOp(u")", 1006);
            }
        }
        if ((p->kind == Proc::PropertyLet || p->kind == Proc::PropertySet) && p->paramCount == 0) fail(1054);
        // The body may begin on the header line, with or without a ':' (`Sub S() stmt End Sub`).
        if (peek().type == Tok::Newline) next();
        Proc* outer = m_scope;
        m_scope = p.get();
        std::vector<char> loops;
        std::swap(loops, m_loops);
        p->body = block([&] { return word(u"end"); });
        std::swap(loops, m_loops);
        m_scope = outer;
        expectWord(u"end", 1014);
        if (!acceptWord(endWord)) fail(p->kind == Proc::Sub ? 1016 : p->kind == Proc::Function ? 1015 : 1050);
        endOfStatement();
        return p;
    }

    void classDef() {
        const Token& start = next();
        auto cls = std::make_unique<ClassDef>();
        cls->unit = m_unit;
        cls->line = start.line;
        cls->name = identifier();
        endOfStatement();
        while (true) {
            skipNewlines();
            if (word(u"end")) break;
            if (peek().type == Tok::End) failAt(1047, start);
            bool isPublic = true, isDefault = false;
            if (word(u"public") || word(u"private")) {
                isPublic = word(u"public");
                next();
                if (acceptWord(u"default")) isDefault = true;
            } else if (acceptWord(u"dim")) {
                declareVariables(cls.get(), true);
                endOfStatement();
                continue;
            }
            if (word(u"sub") || word(u"function") || word(u"property")) {
                auto p = procedure(cls.get(), isPublic, isDefault);
                addClassProc(*cls, std::move(p));
                continue;
            }
            if (isDefault) fail(1056);
            if (word(u"const")) {
                fail(1002);
            }
            declareVariables(cls.get(), isPublic);
            endOfStatement();
        }
        next(); // end
        expectWord(u"class", 1047);
        endOfStatement();
        m_unit->classes.push_back(std::move(cls));
    }

    void addClassProc(ClassDef& cls, std::unique_ptr<Proc> p) {
        String f = foldCase(p->name);
        int before = static_cast<int>(cls.members.size());
        ClassMember& m = cls.member(p->name);
        bool fresh = static_cast<int>(cls.members.size()) > before;
        if (!fresh && (m.field >= 0 || m.method || (p->kind == Proc::Sub || p->kind == Proc::Function))) {
            ScriptError e(1041);
            e.compileError = true;
            e.line = p->line;
            throw e;
        }
        m.isPublic = m.isPublic && p->isPublic;
        if (fresh) m.isPublic = p->isPublic;
        switch (p->kind) {
        case Proc::PropertyGet: m.get = p.get(); break;
        case Proc::PropertyLet: m.let = p.get(); break;
        case Proc::PropertySet: m.set = p.get(); break;
        default: m.method = p.get(); break;
        }
        if (p->isDefault) {
            int idx = cls.memberIndex[f];
            if (cls.defaultMember >= 0 && cls.defaultMember != idx) {
                ScriptError e(1052);
                e.compileError = true;
                e.line = p->line;
                throw e;
            }
            cls.defaultMember = idx;
        }
        if (f == u"class_initialize" || f == u"class_terminate") {
            if (p->paramCount) {
                ScriptError e(1053);
                e.compileError = true;
                e.line = p->line;
                throw e;
            }
            (f == u"class_initialize" ? cls.initialize : cls.terminate) = p.get();
        }
        cls.procs.push_back(std::move(p));
    }

    // --- statements
    template <class Stop> Block block(Stop stop) {
        Depth d(*this);
        Block b;
        while (true) {
            skipNewlines();
            if (peek().type == Tok::End || stop()) break;
            if (procedureAhead() && m_scope->kind == Proc::Global && m_unit && m_scope == &m_unit->global) {
                // A Sub or Function written inside a block of global code (an If, a loop) is a
                // procedure of the script like any other.
                m_unit->procs.push_back(procedure(nullptr, true, false));
                continue;
            }
            if (procedureAhead() || word(u"class")) fail(1024);
            if ((word(u"public") || word(u"private")) && m_scope->kind != Proc::Global) fail(1024);
            if (StmtPtr s = statement()) b.push_back(std::move(s));
            endOfStatement();
        }
        return b;
    }

    StmtPtr statement() {
        m_chainNodes = 0;
        const Token& t = peek();
        if (t.type != Tok::Name && !t.is(u".")) fail(1024);
        if (t.type == Tok::Name && !t.bracketed && !t.afterDot) {
            const String& w = t.folded;
            if (w == u"dim") {
                next();
                declareVariables(nullptr, true);
                return std::move(m_fixedDims);
            }
            if (w == u"public" || w == u"private") {
                next();
                if (acceptWord(u"const"))
                    constants();
                else
                    declareVariables(nullptr, w == u"public");
                return std::move(m_fixedDims);
            }
            if (w == u"const") {
                next();
                constants();
                return nullptr;
            }
            if (w == u"redim") return redimStatement();
            if (w == u"erase") {
                auto s = node<EraseStmt>(next());
                s->target = nameExpr(identifierToken());
                return s;
            }
            if (w == u"set") {
                next();
                return assignment(true);
            }
            if (w == u"let") {
                next();
                return assignment(false);
            }
            if (w == u"call") {
                // `Call (New C).M()` and `Call (S) (x)`: the callee may be a parenthesised expression.
                auto s = node<CallStmt>(next());
                ExprPtr e = postfix(op(u"(") ? primary() : primaryName());
                markCalled(*e);
                s->call = std::move(e);
                return s;
            }
            if (w == u"if") return ifStatement();
            if (w == u"select") return selectStatement();
            if (w == u"for") return forStatement();
            if (w == u"do") return doStatement();
            if (w == u"while") return whileStatement();
            if (w == u"with") return withStatement();
            if (w == u"exit") return exitStatement();
            if (w == u"on") return onErrorStatement();
            if (w == u"stop") {
                next();
                return nullptr;
            }
            if (w == u"option") fail(1042);
            if (w == u"end" || w == u"next" || w == u"loop" || w == u"wend" || w == u"else" ||
                w == u"elseif" || w == u"case")
                fail(w == u"next" ? 1055 : w == u"loop" ? 1038 : 1024);
            if (isReserved(t) && w != u"me") fail(1024);
        }
        return callOrAssignment();
    }

    const Token& identifierToken() {
        const Token& t = peek();
        if (t.type != Tok::Name || isReserved(t)) fail(1010);
        return next();
    }

    ExprPtr nameExpr(const Token& t) {
        auto n = node<NameExpr>(t);
        n->name = t.text;
        n->folded = t.folded;
        m_scope->names.push_back(n.get());
        return n;
    }

    StmtPtr assignment(bool isSet) {
        const Token& at = peek();
        ExprPtr target = postfix(primaryName());
        if (!isAssignable(*target)) failAt(1002, at);
        expectOp(u"=", 1011);
        auto s = node<AssignStmt>(at);
        s->target = std::move(target);
        s->value = expression();
        s->isSet = isSet;
        return s;
    }

    static bool isAssignable(const Expr& e) {
        return e.kind == ExprKind::Name || e.kind == ExprKind::Member || e.kind == ExprKind::Call;
    }

    ExprPtr primaryName() {
        const Token& t = peek();
        if (t.is(u".")) {
            // Outside any With this is error 505 when it runs, not a syntax error.
            next();
            const Token& n = peek();
            if (n.type != Tok::Name) fail(1010);
            next();
            auto m = node<MemberExpr>(n);
            m->name = n.text;
            return m;
        }
        if (t.isWord(u"me") && !t.afterDot) {
            next();
            return node<MeExpr>(t);
        }
        return nameExpr(identifierToken());
    }

    static void markCalled(Expr& e) {
        if (e.kind == ExprKind::Name) static_cast<NameExpr&>(e).callTarget = true;
    }

    // Backtracking discards parsed nodes; the names they recorded for resolution must go too.
    struct Marks {
        size_t names, news;
    };
    Marks mark() const { return Marks{m_scope->names.size(), m_scope->news.size()}; }
    void forgetNamesFrom(Marks m) {
        m_scope->names.resize(m.names);
        m_scope->news.resize(m.news);
    }

    StmtPtr callOrAssignment() {
        const Token& at = peek();
        size_t start = m_pos;
        Marks marks = mark();
        ExprPtr target = postfix(primaryName());
        if (op(u"=")) {
            next();
            auto value = expression();
            return makeAssign(at, std::move(target), std::move(value));
        }
        auto s = node<CallStmt>(at);
        // The statement calls `callee` with the argument list that follows it.
        const auto callWithArguments = [&](ExprPtr callee) {
            auto call = node<CallExpr>(at);
            markCalled(*callee);
            call->callee = std::move(callee);
            argumentList(call->args);
            s->call = std::move(call);
            return std::move(s);
        };
        if (atStatementEnd() && spacedGroupEndsBefore(start, m_pos)) {
            // `Echo (F)(4)`, `Echo (o).p`: the blank-preceded group starts the one argument.
            m_pos = start;
            forgetNamesFrom(marks);
            return callWithArguments(calleeBeforeParen());
        }
        if (atStatementEnd()) {
            if (target->kind == ExprKind::Call) {
                auto* c = static_cast<CallExpr*>(target.get());
                if (c->args.size() > 1 && m_pos > 0 && m_t[m_pos - 1].is(u")")) failAt(1044, at);
                if (c->args.size() == 1 && c->args[0]) {
                    // `x (a)`: the parentheses belong to the argument, which is passed by value.
                    auto p = node<ParenExpr>(at);
                    p->inner = std::move(c->args[0]);
                    c->args[0] = std::move(p);
                }
            }
            markCalled(*target);
            s->call = std::move(target);
            return s;
        }
        // Arguments without parentheses follow. If the callee ended in a parenthesised group that is
        // really the start of the first argument (`x (1) + 2`, `x (1), 2`), parse again from there.
        if (target->kind == ExprKind::Call && m_t[m_pos - 1].is(u")")) {
            m_pos = start;
            forgetNamesFrom(marks);
            target.reset();
            target = calleeBeforeParen();
        }
        return callWithArguments(std::move(target));
    }

    // True when the statement from `start` is `name[.member...] (group)` followed by more before
    // `end` (a blank before the group): then the group is not the callee's own argument list.
    bool spacedGroupEndsBefore(size_t start, size_t end) const {
        size_t i = start;
        if (i < end && m_t[i].type == Tok::Name) ++i;
        while (i + 1 < end && m_t[i].is(u".") && m_t[i + 1].type == Tok::Name)
            i += 2;
        if (i >= end || !m_t[i].is(u"(") || !m_t[i].spaceBefore) return false;
        int depth = 0;
        for (; i < end; ++i) {
            if (m_t[i].is(u"(")) ++depth;
            if (m_t[i].is(u")") && --depth == 0) break;
        }
        return i + 1 < end;
    }

    // Re-parses the callee of `name ... (args) rest`, stopping before its last parenthesised group.
    ExprPtr calleeBeforeParen() {
        ExprPtr e = primaryName();
        while (true) {
            // A blank before the group starts the arguments: `Echo (F)(4)` echoes F(4).
            if (op(u"(") && peek().spaceBefore) return e;
            if (op(u"(")) {
                size_t save = m_pos;
                Marks marks = mark();
                auto c = node<CallExpr>(peek());
                parenArguments(c->args);
                if (!(op(u".") || op(u"("))) {
                    m_pos = save;
                    forgetNamesFrom(marks);
                    return e;
                }
                markCalled(*e);
                c->callee = std::move(e);
                e = std::move(c);
            } else if (op(u".")) {
                next();
                const Token& n = peek();
                if (n.type != Tok::Name) fail(1010);
                next();
                auto m = node<MemberExpr>(n);
                m->object = std::move(e);
                m->name = n.text;
                e = std::move(m);
            } else {
                return e;
            }
        }
    }

    StmtPtr makeAssign(const Token& at, ExprPtr target, ExprPtr value) {
        if (!isAssignable(*target)) failAt(1002, at);
        if (target->kind == ExprKind::Name) {
            auto* name = static_cast<NameExpr*>(target.get());
            std::vector<Expr*> parts;
            if (concatChainOf(*name, *value, parts)) {
                auto s = node<AppendStmt>(at);
                s->target = std::move(target);
                s->parts = std::move(parts);
                s->value = std::move(value);
                return s;
            }
        }
        auto s = node<AssignStmt>(at);
        s->target = std::move(target);
        s->value = std::move(value);
        return s;
    }

    // Recognises `name & a & b` (left-nested concatenations starting with the same plain name).
    static bool concatChainOf(const NameExpr& name, Expr& value, std::vector<Expr*>& parts) {
        std::vector<BinaryExpr*> chain;
        Expr* e = &value;
        while (e->kind == ExprKind::Binary && static_cast<BinaryExpr*>(e)->op == BinaryOp::Concat) {
            chain.push_back(static_cast<BinaryExpr*>(e));
            e = static_cast<BinaryExpr*>(e)->left.get();
        }
        if (chain.empty() || e->kind != ExprKind::Name || static_cast<NameExpr*>(e)->folded != name.folded)
            return false;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            parts.push_back((*it)->right.get());
        return true;
    }

    void argumentList(std::vector<ExprPtr>& args) {
        while (true) {
            if (op(u",")) {
                args.push_back(nullptr);
                next();
                if (atStatementEnd()) args.push_back(nullptr);
                continue;
            }
            if (atStatementEnd()) break;
            args.push_back(expression());
            if (!acceptOp(u",")) break;
            if (atStatementEnd()) args.push_back(nullptr);
        }
    }

    StmtPtr redimStatement() {
        auto s = node<ReDimStmt>(next());
        s->preserve = acceptWord(u"preserve");
        do {
            const Token& t = identifierToken();
            ExprPtr target = nameExpr(t);
            std::vector<ExprPtr> dims;
            expectOp(u"(", 1005);
            do
                dims.push_back(expression());
            while (acceptOp(u","));
            expectOp(u")", 1006);
            // ReDim declares the name when no local, member or global of that name exists.
            static_cast<NameExpr&>(*target).declares = true;
            s->items.emplace_back(std::move(target), std::move(dims));
        } while (acceptOp(u","));
        return s;
    }

    Block inlineStatements() {
        // The single-line form: statements separated by ':' up to the end of the line (or Else).
        Block b;
        ++m_inlineIf;
        while (true) {
            if (peek().type == Tok::Newline && peek().text == u":") {
                next();
                continue;
            }
            if (atStatementEnd()) break;
            if (StmtPtr s = statement()) b.push_back(std::move(s));
            if (!atStatementEnd()) fail(1025);
        }
        --m_inlineIf;
        return b;
    }

    StmtPtr ifStatement() {
        Depth d(*this);
        auto s = node<IfStmt>(next());
        ExprPtr cond = expression();
        expectWord(u"then", 1017);
        // Anything after Then on its line, even a lone ':', makes the single-line form.
        if ((peek().type != Tok::Newline || peek().text == u":") && peek().type != Tok::End) {
            Block thenBlock = inlineStatements();
            s->branches.emplace_back(std::move(cond), std::move(thenBlock));
            if (acceptWord(u"else")) s->elseBlock = inlineStatements();
            if (word(u"end") && peek(1).isWord(u"if")) {
                next();
                next();
            }
            return s;
        }
        auto stop = [&] { return word(u"elseif") || word(u"else") || word(u"end"); };
        s->branches.emplace_back(std::move(cond), block(stop));
        while (true) {
            if (acceptWord(u"elseif")) {
                ExprPtr c = expression();
                expectWord(u"then", 1017);
                Block b;
                if (peek().type != Tok::Newline) b = inlineStatements();
                Block rest = block(stop);
                for (auto& st : rest)
                    b.push_back(std::move(st));
                s->branches.emplace_back(std::move(c), std::move(b));
                continue;
            }
            if (acceptWord(u"else")) {
                if (peek().type != Tok::Newline) s->elseBlock = inlineStatements();
                Block rest = block([&] { return word(u"end"); });
                for (auto& st : rest)
                    s->elseBlock.push_back(std::move(st));
            }
            break;
        }
        expectWord(u"end", 1014);
        expectWord(u"if", 1012);
        return s;
    }

    StmtPtr selectStatement() {
        Depth d(*this);
        auto s = node<SelectStmt>(next());
        expectWord(u"case", 1021);
        s->subject = expression();
        endOfStatement();
        skipNewlines();
        while (acceptWord(u"case")) {
            if (acceptWord(u"else")) {
                s->hasElse = true;
                s->elseBlock = block([&] { return word(u"end"); });
                break;
            }
            std::vector<ExprPtr> values;
            do
                values.push_back(expression());
            while (acceptOp(u","));
            Block b = block([&] { return word(u"case") || word(u"end"); });
            s->cases.emplace_back(std::move(values), std::move(b));
        }
        expectWord(u"end", 1014);
        expectWord(u"select", 1022);
        return s;
    }

    ExprPtr counterVariable() {
        const Token& t = peek();
        if (t.type != Tok::Name || isReserved(t)) fail(1010);
        next();
        return nameExpr(t);
    }

    StmtPtr forStatement() {
        Depth d(*this);
        const Token& at = next();
        if (acceptWord(u"each")) {
            auto s = node<ForEachStmt>(at);
            s->element = counterVariable();
            expectWord(u"in", 1046);
            s->collection = expression();
            s->body = loopBody('f', u"next");
            expectWord(u"next", 1020);
            return s;
        }
        auto s = node<ForStmt>(at);
        s->counter = counterVariable();
        expectOp(u"=", 1011);
        s->from = expression();
        expectWord(u"to", 1013);
        s->to = expression();
        if (acceptWord(u"step")) s->step = expression();
        s->body = loopBody('f', u"next");
        expectWord(u"next", 1020);
        if (peek().type == Tok::Name && !isReserved(peek())) next();
        return s;
    }

    Block loopBody(char kind, const char16_t* endWord) {
        m_loops.push_back(kind);
        Block b = block([&] { return word(endWord); });
        m_loops.pop_back();
        return b;
    }

    StmtPtr doStatement() {
        Depth d(*this);
        auto s = node<DoStmt>(next());
        if (word(u"while") || word(u"until")) {
            s->until = word(u"until");
            next();
            s->condition = expression();
        }
        s->body = loopBody('d', u"loop");
        expectWord(u"loop", 1019);
        if (word(u"while") || word(u"until")) {
            if (s->condition) fail(1025);
            s->until = word(u"until");
            next();
            s->condition = expression();
            s->testFirst = false;
        }
        return s;
    }

    StmtPtr whileStatement() {
        Depth d(*this);
        auto s = node<WhileStmt>(next());
        s->condition = expression();
        m_loops.push_back('w');
        s->body = block([&] { return word(u"wend"); });
        m_loops.pop_back();
        expectWord(u"wend", 1018);
        return s;
    }

    StmtPtr withStatement() {
        Depth d(*this);
        auto s = node<WithStmt>(next());
        s->object = expression();
        ++m_withDepth;
        s->body = block([&] { return word(u"end"); });
        --m_withDepth;
        expectWord(u"end", 1014);
        expectWord(u"with", 1029);
        return s;
    }

    StmtPtr exitStatement() {
        const Token& at = next();
        auto has = [&](char k) { return std::find(m_loops.begin(), m_loops.end(), k) != m_loops.end(); };
        Flow f;
        if (acceptWord(u"do")) {
            if (!has('d')) failAt(1039, at);
            f = Flow::ExitDo;
        } else if (acceptWord(u"for")) {
            if (!has('f')) failAt(1039, at);
            f = Flow::ExitFor;
        } else if (acceptWord(u"sub")) {
            if (m_scope->kind != Proc::Sub) failAt(1039, at);
            f = Flow::ExitProc;
        } else if (acceptWord(u"function")) {
            if (m_scope->kind != Proc::Function) failAt(1039, at);
            f = Flow::ExitProc;
        } else if (acceptWord(u"property")) {
            if (m_scope->kind < Proc::PropertyGet || m_scope->kind > Proc::PropertySet) failAt(1039, at);
            f = Flow::ExitProc;
        } else {
            fail(1002);
        }
        auto s = std::make_unique<ExitStmt>(f);
        s->line = at.line;
        s->column = at.column;
        return s;
    }

    StmtPtr onErrorStatement() {
        auto s = node<OnErrorStmt>(next());
        expectWord(u"error", 1002);
        if (acceptWord(u"resume")) {
            expectWord(u"next", 1002);
            s->resumeNext = true;
        } else if (acceptWord(u"goto")) {
            const Token& t = peek();
            if (t.type != Tok::Number || toDouble(t.value) != 0) fail(1002);
            next();
        } else {
            fail(1002);
        }
        return s;
    }

    // --- expressions, lowest precedence first
    ExprPtr expression() {
        Depth d(*this);
        return binaryLevel(0);
    }

    struct Level {
        const char16_t* token;
        bool isWord;
        BinaryOp op;
    };

    static int levelOf(const Token& t, BinaryOp& op) {
        if (t.type == Tok::Name && !t.bracketed && !t.afterDot) {
            const String& w = t.folded;
            if (w == u"imp") return op = BinaryOp::Imp, 0;
            if (w == u"eqv") return op = BinaryOp::Eqv, 1;
            if (w == u"xor") return op = BinaryOp::Xor, 2;
            if (w == u"or") return op = BinaryOp::Or, 3;
            if (w == u"and") return op = BinaryOp::And, 4;
            if (w == u"is") return op = BinaryOp::Is, 6;
            if (w == u"mod") return op = BinaryOp::Mod, 9;
            return -1;
        }
        if (t.type != Tok::Op) return -1;
        const String& o = t.text;
        if (o == u"=") return op = BinaryOp::Eq, 6;
        if (o == u"<>") return op = BinaryOp::Ne, 6;
        if (o == u"<") return op = BinaryOp::Lt, 6;
        if (o == u">") return op = BinaryOp::Gt, 6;
        if (o == u"<=") return op = BinaryOp::Le, 6;
        if (o == u">=") return op = BinaryOp::Ge, 6;
        if (o == u"&") return op = BinaryOp::Concat, 7;
        if (o == u"+") return op = BinaryOp::Add, 8;
        if (o == u"-") return op = BinaryOp::Sub, 8;
        if (o == u"\\") return op = BinaryOp::IntDiv, 10;
        if (o == u"*") return op = BinaryOp::Mul, 11;
        if (o == u"/") return op = BinaryOp::Div, 11;
        return -1;
    }

    // Levels: 0 Imp, 1 Eqv, 2 Xor, 3 Or, 4 And, 5 Not, 6 comparisons, 7 &, 8 + -, 9 Mod, 10 \, 11 * /,
    // 12 unary minus, 13 ^.
    ExprPtr binaryLevel(int level) {
        if (level == 5) {
            if (word(u"not")) {
                Depth d(*this);
                auto u = node<UnaryExpr>(next());
                u->op = UnaryOp::Not;
                u->operand = binaryLevel(5);
                return u;
            }
            return binaryLevel(6);
        }
        if (level == 12) return powerLevel();
        ExprPtr left = binaryLevel(level + 1);
        for (int length = 0;; ++length) {
            BinaryOp op = BinaryOp::Add;
            int l = levelOf(peek(), op);
            if (l != level) return left;
            countLink(length);
            auto b = node<BinaryExpr>(next());
            b->op = op;
            b->left = std::move(left);
            // `a <> Not b`: a comparison's right operand may be a Not, which takes the rest of the
            // comparison chain (`1 <> Not 0 = 0` is `1 <> Not (0 = 0)`).
            b->right = level == 6 && word(u"not") ? binaryLevel(5) : binaryLevel(level + 1);
            left = std::move(b);
        }
    }

    // One more link of an operator chain `length` links long: too long a chain, or too many links in
    // one statement, is refused before the tree gets deeper than the stack allows.
    void countLink(int length) {
        if (length >= m_maxChain || ++m_chainNodes > 3 * m_maxChain) chainTooLong();
    }

    // A sign binds tighter than ^: `-3^2` is 9.
    ExprPtr signedOperand() {
        if (op(u"-") || op(u"+")) {
            Depth d(*this);
            auto u = node<UnaryExpr>(next());
            u->op = m_t[m_pos - 1].text == u"-" ? UnaryOp::Neg : UnaryOp::Plus;
            u->operand = signedOperand();
            // A signed number is a literal itself (it matters for comparisons with strings).
            if (u->op == UnaryOp::Neg && u->operand->kind == ExprKind::Literal) {
                auto& lit = static_cast<LiteralExpr&>(*u->operand);
                if (lit.literal && lit.value.isNumericType()) {
                    auto folded = std::make_unique<LiteralExpr>(negate(lit.value), true);
                    folded->line = u->line;
                    folded->column = u->column;
                    return folded;
                }
            }
            return u;
        }
        return postfix(primary());
    }

    ExprPtr powerLevel() {
        ExprPtr left = signedOperand();
        for (int length = 0; op(u"^"); ++length) {
            countLink(length);
            auto b = node<BinaryExpr>(next());
            b->op = BinaryOp::Pow;
            b->left = std::move(left);
            b->right = signedOperand();
            left = std::move(b);
        }
        return left;
    }

    ExprPtr primary() {
        const Token& t = peek();
        switch (t.type) {
        case Tok::Number:
        case Tok::String:
            next();
            {
                auto l = std::make_unique<LiteralExpr>(t.value, true);
                l->line = t.line;
                l->column = t.column;
                return l;
            }
        case Tok::Date: next(); return std::make_unique<LiteralExpr>(t.value, false);
        case Tok::Op:
            if (t.is(u"(")) {
                Depth d(*this);
                auto p = node<ParenExpr>(next());
                p->inner = expression();
                expectOp(u")", 1006);
                return p;
            }
            if (t.is(u".")) return primaryName();
            fail(1023);
        case Tok::Name:
            if (!t.bracketed && !t.afterDot) {
                const String& w = t.folded;
                if (w == u"true" || w == u"false") {
                    next();
                    return std::make_unique<LiteralExpr>(Variant::fromBool(w == u"true"), false);
                }
                if (w == u"empty") return next(), std::make_unique<LiteralExpr>(Variant(), false);
                if (w == u"null") return next(), std::make_unique<LiteralExpr>(Variant::null(), false);
                if (w == u"nothing") return next(), std::make_unique<LiteralExpr>(Variant::nothing(), false);
                if (w == u"me") return next(), node<MeExpr>(t);
                if (w == u"new") {
                    auto n = node<NewExpr>(next());
                    n->className = identifier();
                    m_scope->news.push_back(n.get());
                    return n;
                }
                if (isReserved(t)) fail(1023);
            }
            return nameExpr(next());
        default: fail(1023);
        }
    }

    void parenArguments(std::vector<ExprPtr>& args) {
        expectOp(u"(", 1005);
        if (acceptOp(u")")) return;
        while (true) {
            if (op(u",")) {
                args.push_back(nullptr);
            } else if (op(u")")) {
                args.push_back(nullptr);
            } else {
                args.push_back(expression());
            }
            if (acceptOp(u",")) continue;
            expectOp(u")", 1006);
            return;
        }
    }

    ExprPtr postfix(ExprPtr e) {
        for (int length = 0;; ++length) {
            countLink(length);
            if (op(u"(")) {
                auto c = node<CallExpr>(peek());
                parenArguments(c->args);
                // `(F)(x)`: arguments after a parenthesised name go to that name.
                if (e->kind == ExprKind::Paren) {
                    Expr* inner = e.get();
                    while (inner->kind == ExprKind::Paren)
                        inner = static_cast<ParenExpr*>(inner)->inner.get();
                    if (inner->kind == ExprKind::Name)
                        while (e->kind == ExprKind::Paren)
                            e = std::move(static_cast<ParenExpr&>(*e).inner);
                }
                markCalled(*e);
                c->callee = std::move(e);
                e = std::move(c);
            } else if (op(u".") && !peek().spaceBefore && peek(1).type == Tok::Name) {
                next();
                const Token& n = next();
                auto m = node<MemberExpr>(n);
                m->object = std::move(e);
                m->name = n.text;
                e = std::move(m);
            } else {
                return e;
            }
        }
    }

    std::vector<Token> m_t;
    size_t m_pos = 0;
    Unit* m_unit;
    Proc* m_scope = nullptr;
    int m_depth = 0;
    std::unordered_set<String> m_globalNames; // declared with Dim, Public or Private in this text
    int m_chainNodes = 0;
    int m_maxChain = 1000;
    std::unique_ptr<ReDimStmt> m_fixedDims; // the fixed arrays of the Dim being parsed
    uintptr_t m_stackBase = 0;
    size_t m_stackBudget = SIZE_MAX;
    int m_withDepth = 0;
    int m_inlineIf = 0;
    std::vector<char> m_loops;
};

} // namespace

std::unique_ptr<Unit> parseUnit(const String& text, const String& unitName) {
    auto unit = std::make_unique<Unit>();
    unit->name = unitName;
    Parser p(tokenize(text), unit.get());
    p.parseUnitBody();
    return unit;
}

ExprPtr parseExpressionText(const String& text, Proc& collector) {
    Parser p(tokenize(text), collector.unit);
    return p.parseLoneExpression(collector);
}

Block parseStatementsText(const String& text, Proc& collector) {
    Parser p(tokenize(text), collector.unit);
    return p.parseLoneStatements(collector);
}

} // namespace vbs
