// The recursive-descent parser's class and its token helpers, shared by parser.cpp and parseexpr.cpp.
#pragma once

#include "vbscript/ast.h"
#include "vbscript/errors.h"
#include "vbscript/lexer.h"

#include <algorithm>
#include <unordered_set>

namespace vbs {

// True for a keyword that cannot name a variable or procedure (a bracketed name never is one).
bool isReserved(const Token& t);

constexpr int kMaxNesting = 200;

class Parser {
public:
    Parser(std::vector<Token> tokens, Unit* unit);

    void parseUnitBody();
    ExprPtr parseLoneExpression(Proc& collector);
    Block parseLoneStatements(Proc& collector);

private:
    // --- token helpers
    const Token& peek(size_t ahead = 0) const { return m_t[std::min(m_pos + ahead, m_t.size() - 1)]; }
    const Token& next() {
        const Token& t = m_t[m_pos];
        if (m_pos + 1 < m_t.size()) ++m_pos;
        return t;
    }
    // Steps past the current token when `matched`; returns `matched`.
    bool accept(bool matched) {
        if (matched) next();
        return matched;
    }
    bool word(const char16_t* kw) const { return peek().isWord(kw) && !peek().afterDot; }
    bool acceptWord(const char16_t* kw) { return accept(word(kw)); }
    void expectWord(const char16_t* kw, int err) {
        if (!acceptWord(kw)) fail(err);
    }
    bool op(const char16_t* o) const { return peek().is(o); }
    bool acceptOp(const char16_t* o) { return accept(op(o)); }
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
        return word(u"property") &&
               (peek(1).isWord(u"get") || peek(1).isWord(u"let") || peek(1).isWord(u"set"));
    }
    bool procedureAhead() const { return word(u"sub") || word(u"function") || propertyAhead(); }
    [[noreturn]] void fail(int number) { failAt(number, peek()); }
    [[noreturn]] void chainTooLong();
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
    String identifier() { return identifierToken().text; }
    const Token& identifierToken() {
        const Token& t = peek();
        if (t.type != Tok::Name || isReserved(t)) fail(1010);
        return next();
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

    // --- top level and declarations (parser.cpp)
    void parseTopLevel();
    std::vector<int32_t> constantBounds();
    void declareVariables(ClassDef* cls, bool isPublic);
    void constants();
    std::unique_ptr<Proc> procedure(ClassDef* cls, bool isPublic, bool isDefault);
    void classDef();
    void addClassProc(ClassDef& cls, std::unique_ptr<Proc> p);

    // --- statements (parser.cpp)
    template <class Stop> Block block(Stop stop);
    StmtPtr statement();
    StmtPtr redimStatement();
    Block inlineStatements();
    StmtPtr ifStatement();
    StmtPtr selectStatement();
    StmtPtr forStatement();
    Block loopBody(char kind, const char16_t* endWord);
    StmtPtr doStatement();
    StmtPtr whileStatement();
    StmtPtr withStatement();
    StmtPtr exitStatement();
    StmtPtr onErrorStatement();

    // --- names, calls and assignments (parseexpr.cpp)
    ExprPtr nameExpr(const Token& t);
    StmtPtr assignment(bool isSet);
    ExprPtr primaryName();
    ExprPtr memberAfterDot(ExprPtr object);
    static void markCalled(Expr& e);
    // Backtracking discards parsed nodes; the names they recorded for resolution must go too.
    struct Marks {
        size_t names, news;
    };
    Marks mark() const { return Marks{m_scope->names.size(), m_scope->news.size()}; }
    void forgetNamesFrom(Marks m) {
        m_scope->names.resize(m.names);
        m_scope->news.resize(m.news);
    }
    StmtPtr callOrAssignment();
    bool spacedGroupEndsBefore(size_t start, size_t end) const;
    ExprPtr calleeBeforeParen();
    StmtPtr makeAssign(const Token& at, ExprPtr target, ExprPtr value);
    void argumentList(std::vector<ExprPtr>& args);

    // --- expressions (parseexpr.cpp)
    ExprPtr expression();
    ExprPtr binaryLevel(int level);
    void countLink(int length);
    ExprPtr signedOperand();
    ExprPtr powerLevel();
    ExprPtr primary();
    void parenArguments(std::vector<ExprPtr>& args);
    ExprPtr postfix(ExprPtr e);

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

} // namespace vbs
