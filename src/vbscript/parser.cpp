// Recursive-descent parser for VBScript: entry points, declarations (Dim, Const, procedures, classes) and
// statements; expressions and calls are in parseexpr.cpp.
#include "vbscript/parser.h"

#include "vbscript/interp.h"
#include "vbscript/parserimpl.h"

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

// Operator and member chains nest to the left, and running and freeing them recurse as deep as they
// are long. A chain may be as long as the thread's stack allows for that (about 512 bytes a link,
// from half of what is left; at least 1,000, at most 50,000 links); chains nested inside one another
// add up, to at most three times that in one statement. Longer ones are refused at compile time.
constexpr size_t kBytesPerLink = 512;

// A compile error found after the procedure it concerns was parsed: it names that line alone.
[[noreturn]] void failOnLine(int number, int line) {
    ScriptError e(number);
    e.compileError = true;
    e.line = line;
    throw e;
}

} // namespace

bool isReserved(const Token& t) {
    if (t.type != Tok::Name || t.bracketed) return false;
    for (const char16_t* k : kReserved)
        if (t.folded == k) return true;
    return false;
}

Parser::Parser(std::vector<Token> tokens, Unit* unit) : m_t(std::move(tokens)), m_unit(unit) {
    // Nesting is limited by count and by the stack the thread has left.
    m_stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    m_stackBudget = std::min<size_t>(size_t(2) << 20, stackRoomBelow(m_stackBase) / 2);
    m_maxChain =
        static_cast<int>(std::clamp<size_t>(stackRoomBelow(m_stackBase) / 2 / kBytesPerLink, 1000, 50000));
}

void Parser::parseUnitBody() {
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

ExprPtr Parser::parseLoneExpression(Proc& collector) {
    m_scope = &collector;
    skipNewlines();
    ExprPtr e = expression();
    skipNewlines();
    if (peek().type != Tok::End) fail(1025);
    return e;
}

Block Parser::parseLoneStatements(Proc& collector) {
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

void Parser::parseTopLevel() {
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

std::vector<int32_t> Parser::constantBounds() {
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
void Parser::declareVariables(ClassDef* cls, bool isPublic) {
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

void Parser::constants() {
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

std::unique_ptr<Proc> Parser::procedure(ClassDef* cls, bool isPublic, bool isDefault) {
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

void Parser::classDef() {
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

void Parser::addClassProc(ClassDef& cls, std::unique_ptr<Proc> p) {
    String f = foldCase(p->name);
    int before = static_cast<int>(cls.members.size());
    ClassMember& m = cls.member(p->name);
    bool fresh = static_cast<int>(cls.members.size()) > before;
    if (!fresh && (m.field >= 0 || m.method || (p->kind == Proc::Sub || p->kind == Proc::Function))) {
        failOnLine(1041, p->line);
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
            failOnLine(1052, p->line);
        }
        cls.defaultMember = idx;
    }
    if (f == u"class_initialize" || f == u"class_terminate") {
        if (p->paramCount) {
            failOnLine(1053, p->line);
        }
        (f == u"class_initialize" ? cls.initialize : cls.terminate) = p.get();
    }
    cls.procs.push_back(std::move(p));
}

template <class Stop> Block Parser::block(Stop stop) {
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

StmtPtr Parser::statement() {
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
        if (w == u"end" || w == u"next" || w == u"loop" || w == u"wend" || w == u"else" || w == u"elseif" ||
            w == u"case")
            fail(w == u"next" ? 1055 : w == u"loop" ? 1038 : 1024);
        if (isReserved(t) && w != u"me") fail(1024);
    }
    return callOrAssignment();
}

StmtPtr Parser::redimStatement() {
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

Block Parser::inlineStatements() {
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

StmtPtr Parser::ifStatement() {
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

StmtPtr Parser::selectStatement() {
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

StmtPtr Parser::forStatement() {
    Depth d(*this);
    const Token& at = next();
    if (acceptWord(u"each")) {
        auto s = node<ForEachStmt>(at);
        s->element = nameExpr(identifierToken());
        expectWord(u"in", 1046);
        s->collection = expression();
        s->body = loopBody('f', u"next");
        expectWord(u"next", 1020);
        return s;
    }
    auto s = node<ForStmt>(at);
    s->counter = nameExpr(identifierToken());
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

Block Parser::loopBody(char kind, const char16_t* endWord) {
    m_loops.push_back(kind);
    Block b = block([&] { return word(endWord); });
    m_loops.pop_back();
    return b;
}

StmtPtr Parser::doStatement() {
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

StmtPtr Parser::whileStatement() {
    Depth d(*this);
    auto s = node<WhileStmt>(next());
    s->condition = expression();
    m_loops.push_back('w');
    s->body = block([&] { return word(u"wend"); });
    m_loops.pop_back();
    expectWord(u"wend", 1018);
    return s;
}

StmtPtr Parser::withStatement() {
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

StmtPtr Parser::exitStatement() {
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

StmtPtr Parser::onErrorStatement() {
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
