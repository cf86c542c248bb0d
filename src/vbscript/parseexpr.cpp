// Parser: expressions, and the names, calls and assignments that statements are built from.
#include "vbscript/operators.h"
#include "vbscript/parserimpl.h"

#include <span>

namespace vbs {

namespace {

bool isAssignable(const Expr& e) {
    return e.kind == ExprKind::Name || e.kind == ExprKind::Member || e.kind == ExprKind::Call;
}

// Recognises `name & a & b` (left-nested concatenations starting with the same plain name).
bool concatChainOf(const NameExpr& name, Expr& value, std::vector<Expr*>& parts) {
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

struct OperatorLevel {
    const char16_t* text;
    BinaryOp op;
    int level; // as in Parser::binaryLevel
};

constexpr OperatorLevel kWordOperators[] = {
    {u"imp", BinaryOp::Imp, 0}, {u"eqv", BinaryOp::Eqv, 1}, {u"xor", BinaryOp::Xor, 2},
    {u"or", BinaryOp::Or, 3},   {u"and", BinaryOp::And, 4}, {u"is", BinaryOp::Is, 6},
    {u"mod", BinaryOp::Mod, 9},
};

constexpr OperatorLevel kSymbolOperators[] = {
    {u"=", BinaryOp::Eq, 6},       {u"<>", BinaryOp::Ne, 6},  {u"<", BinaryOp::Lt, 6},
    {u">", BinaryOp::Gt, 6},       {u"<=", BinaryOp::Le, 6},  {u">=", BinaryOp::Ge, 6},
    {u"&", BinaryOp::Concat, 7},   {u"+", BinaryOp::Add, 8},  {u"-", BinaryOp::Sub, 8},
    {u"\\", BinaryOp::IntDiv, 10}, {u"*", BinaryOp::Mul, 11}, {u"/", BinaryOp::Div, 11},
};

// The precedence level of the binary operator `t` (setting `op`), or -1 when `t` is none.
int levelOf(const Token& t, BinaryOp& op) {
    const bool isWord = t.type == Tok::Name && !t.bracketed && !t.afterDot;
    if (!isWord && t.type != Tok::Op) return -1;
    const std::span<const OperatorLevel> table = isWord ? std::span<const OperatorLevel>(kWordOperators)
                                                        : std::span<const OperatorLevel>(kSymbolOperators);
    const String& text = isWord ? t.folded : t.text;
    for (const OperatorLevel& o : table)
        if (text == o.text) return op = o.op, o.level;
    return -1;
}

} // namespace

void Parser::chainTooLong() {
    ScriptError e(ERR_OUT_OF_STACK, u"Out of stack space: an expression may chain at most " +
                                        fromUtf8(std::to_string(m_maxChain)) + u" operators");
    e.compileError = true;
    e.line = peek().line;
    e.column = peek().column;
    throw e;
}

ExprPtr Parser::nameExpr(const Token& t) {
    auto n = node<NameExpr>(t);
    n->name = t.text;
    n->folded = t.folded;
    m_scope->names.push_back(n.get());
    return n;
}

StmtPtr Parser::assignment(bool isSet) {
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

ExprPtr Parser::primaryName() {
    const Token& t = peek();
    if (t.is(u".")) {
        // Outside any With this is error 505 when it runs, not a syntax error.
        return memberAfterDot(nullptr);
    }
    if (t.isWord(u"me") && !t.afterDot) {
        next();
        return node<MeExpr>(t);
    }
    return nameExpr(identifierToken());
}

// `.name` after `object` (none for the leading dot inside a With): the dot, then a name.
ExprPtr Parser::memberAfterDot(ExprPtr object) {
    next();
    const Token& n = peek();
    if (n.type != Tok::Name) fail(1010);
    next();
    auto m = node<MemberExpr>(n);
    m->object = std::move(object);
    m->name = n.text;
    return m;
}

void Parser::markCalled(Expr& e) {
    if (e.kind == ExprKind::Name) static_cast<NameExpr&>(e).callTarget = true;
}

StmtPtr Parser::callOrAssignment() {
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
bool Parser::spacedGroupEndsBefore(size_t start, size_t end) const {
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
ExprPtr Parser::calleeBeforeParen() {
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
            e = memberAfterDot(std::move(e));
        } else {
            return e;
        }
    }
}

StmtPtr Parser::makeAssign(const Token& at, ExprPtr target, ExprPtr value) {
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

void Parser::argumentList(std::vector<ExprPtr>& args) {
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

// --- expressions, lowest precedence first
ExprPtr Parser::expression() {
    Depth d(*this);
    return binaryLevel(0);
}

// Levels: 0 Imp, 1 Eqv, 2 Xor, 3 Or, 4 And, 5 Not, 6 comparisons, 7 &, 8 + -, 9 Mod, 10 \, 11 * /,
// 12 unary minus, 13 ^.
ExprPtr Parser::binaryLevel(int level) {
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
void Parser::countLink(int length) {
    if (length >= m_maxChain || ++m_chainNodes > 3 * m_maxChain) chainTooLong();
}

// A sign binds tighter than ^: `-3^2` is 9.
ExprPtr Parser::signedOperand() {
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

ExprPtr Parser::powerLevel() {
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

ExprPtr Parser::primary() {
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

void Parser::parenArguments(std::vector<ExprPtr>& args) {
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

ExprPtr Parser::postfix(ExprPtr e) {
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
            e = memberAfterDot(std::move(e));
        } else {
            return e;
        }
    }
}

} // namespace vbs
