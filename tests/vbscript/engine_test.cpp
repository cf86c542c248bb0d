// The host interface: compile errors with positions, run by name, the error record, host objects
// through the binding helper (conversions, optional and by-reference parameters), interrupts and
// the limits that keep a script from taking the process down.
#include "vbscript/binding.h"
#include "vbscript/engine.h"
#include "vbscript/errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pthread.h>
#include <thread>

namespace {

using vbs::ParamType;
using vbs::String;
using vbs::Variant;

// A host object in the style of the program's FX object.
class FakeFx : public vbs::BoundObject {
public:
    // Only Resize appends here, so an empty vector proves that its body never ran, which the
    // conversion-error cases rely on.
    std::vector<std::string> calls;
    double gamma = 0;
    // Starts at 0 so that a script whose first line is FX.Level = 1 leaves visible evidence if
    // that line was executed.
    int16_t level = 0;
    String name = u"start";

    FakeFx() : BoundObject(u"FakeFx", table()) {}

private:
    // The table is static because it is handed to the base constructor, before the members of this
    // class are initialised. The handlers capture nothing and receive the object as a parameter,
    // so one table built on first use serves every FakeFx.
    static const vbs::MemberTable& table() {
        using enum vbs::MemberKind;
        using vbs::BoundCall;
        // The leading name picks the member that stands for the object where a plain value is
        // needed: FX & "!" reads FileName and gives "start!". Level and FileName appear twice,
        // once as Get and once as Let, and the kind of access in the script chooses the entry.
        static const vbs::MemberTable members(
            u"FileName",
            std::vector<vbs::Member<FakeFx>>{
                {u"Gamma",
                 Method,
                 {vbs::param(ParamType::Single)},
                 [](FakeFx& fx, BoundCall& c) {
                     fx.gamma = c.single(0);
                     return Variant();
                 }},
                {u"Resize",
                 Method,
                 {vbs::param(ParamType::Long), vbs::param(ParamType::Long)},
                 [](FakeFx& fx, BoundCall& c) {
                     // Both arguments are already Long at this point. Halves round to the even
                     // neighbour and True is -1, so Resize "12", 2.5 records "12x2" and Resize
                     // 3.5, True records "4x-1".
                     fx.calls.push_back("Resize " + std::to_string(c.longValue(0)) + "x" +
                                        std::to_string(c.longValue(1)));
                     return Variant();
                 }},
                {u"Opt",
                 Method,
                 {vbs::param(ParamType::Integer), vbs::optional(ParamType::Integer)},
                 [](FakeFx&, BoundCall& c) {
                     // An omitted argument differs from an Empty one: Opt(1) gives "missing",
                     // while Opt(1, Empty) supplies a value that converts to Integer 0 and gives
                     // "0".
                     return Variant::fromString(c.isMissing(1) ? u"missing" : vbs::toStringValue(c[1]));
                 }},
                {u"Twice",
                 Method,
                 {vbs::param(ParamType::Long)},
                 [](FakeFx&, BoundCall& c) {
                     // Writes back through a by-reference parameter: after n = 21 : FX.Twice n the
                     // script's own n is 42. The method itself returns an empty Variant, so the
                     // result travels only this way.
                     c.setOut(0, Variant::fromInt32(c.longValue(0) * 2));
                     return Variant();
                 }},
                {u"Add",
                 Method,
                 {vbs::byVal(ParamType::Double), vbs::byVal(ParamType::Double)},
                 [](FakeFx&, BoundCall& c) { return Variant::fromDouble(c.number(0) + c.number(1)); },
                 ParamType::Long},
                {u"Level",
                 Get,
                 {},
                 [](FakeFx& fx, BoundCall&) { return Variant::fromInt16(fx.level); },
                 ParamType::Integer},
                {u"Level",
                 Let,
                 {vbs::param(ParamType::Integer)},
                 [](FakeFx& fx, BoundCall& c) {
                     // The declared Integer parameter is converted first, so 7.5 arrives as 8,
                     // while 40000 ends in error 6 and never gets here.
                     fx.level = c.integer(0);
                     return Variant();
                 }},
                {u"FileName",
                 Get,
                 {},
                 [](FakeFx& fx, BoundCall&) { return Variant::fromString(fx.name); },
                 ParamType::String},
                {u"FileName",
                 Let,
                 {vbs::param(ParamType::String)},
                 [](FakeFx& fx, BoundCall& c) {
                     fx.name = c.string(0);
                     return Variant();
                 }},
                vbs::placeholder<FakeFx>(u"Print", Method, {vbs::param(ParamType::Long)},
                                         u"FakeFx.Print: there is no printer"),
            });
        return members;
    }
};

// One engine with a FakeFx registered as FX. The separate reference lets a test read the object's
// state directly from C++ after a script has run.
struct Host {
    vbs::Engine engine;
    vbs::Ref<FakeFx> fx{new FakeFx};
    Host() { engine.addObject(u"FX", vbs::Object(fx.get())); }
    // Ignores the success flag of addCode and reads the error record instead, where 0 means the
    // text ran without error.
    int errorOf(const char16_t* code) {
        engine.addCode(code);
        return engine.lastError().number;
    }
};

TEST(EngineHost, SyntaxErrorReportsPositionAndRunsNothing) {
    struct Case {
        const char16_t* code;
        int number, line;
    };
    const Case cases[] = {
        {u"FX.Level = 1\nx = (1 + 2\ny = 2", 1006, 2},
        {u"FX.Level = 1\n\nIf x Then\n  y = 1\n", 1014, 5},
        {u"FX.Level = 1\nx = \"open", 1033, 2},
        {u"FX.Level = 1\nFor i = 1 To 2\nLoop", 1038, 3},
        {u"FX.Level = 1\nx = 1 +* 2", 1023, 2},
        {u"FX.Level = 1\nx = 1 2", 1025, 2},
        {u"FX.Level = 1\nExit Do", 1039, 2},
        {u"FX.Level = 1\nx = #bad#", 1002, 2},
        {u"FX.Level = 1\nx = 1 ? 2", 1032, 2},
        {u"FX.Level = 1\nDim a\nDim b, a", 1041, 3},
        {u"FX.Level = 1\nSub S(p)\n  Dim p\nEnd Sub", 1041, 3},
    };
    for (const Case& c : cases) {
        // A fresh host for each case keeps the level and the error record of one text from
        // affecting the next.
        Host h;
        EXPECT_FALSE(h.engine.addCode(c.code)) << vbs::toUtf8(c.code);
        const vbs::ErrorInfo& e = h.engine.lastError();
        EXPECT_EQ(e.number, c.number) << vbs::toUtf8(c.code);
        EXPECT_EQ(e.line, c.line) << vbs::toUtf8(c.code);
        EXPECT_GT(e.column, 0);
        EXPECT_TRUE(e.compileError);
        // The first line of each text is valid and would set the level to 1, so 0 shows that the
        // whole text is compiled before its first statement executes.
        EXPECT_EQ(h.fx->level, 0) << "a text with a syntax error must not run at all";
    }
}

TEST(EngineHost, RunMainReturnsItsValueAndReportsRuntimeErrorLine) {
    Host h;
    ASSERT_TRUE(h.engine.addCode(u"Function Main()\r\n  Main = \"done \" & FX.Add(1, 2.6)\r\nEnd Function\r\n"
                                 u"Sub Broken()\r\n  Dim x\r\n  x = 1\r\n  x = x / 0\r\nEnd Sub\r\n"));
    // The lower-case name finds Main, since routine names are matched without regard to case.
    Variant r = h.engine.run(u"main");
    EXPECT_EQ(h.engine.lastError().number, 0);
    // Add computes 1 + 2.6 = 3.6 as a Double, but its table entry declares a Long result, so the
    // script receives 4.
    EXPECT_EQ(vbs::toUtf8(r.stringValue()), "done 4");
    h.engine.run(u"Broken");
    EXPECT_EQ(h.engine.lastError().number, 11);
    EXPECT_EQ(vbs::toUtf8(h.engine.lastError().description), "Division by zero");
    EXPECT_EQ(h.engine.lastError().line, 7);
    h.engine.run(u"NoSuchRoutine");
    EXPECT_NE(h.engine.lastError().number, 0);
}

TEST(EngineHost, BindingConvertsArgumentsBeforeTheMemberRuns) {
    Host h;
    h.engine.addCode(u"g = 1.5 : FX.Gamma g : keep = g\n"
                     u"FX.Resize \"12\", 2.5\nFX.Resize 3.5, True\n"
                     u"n = 21 : FX.Twice n\nFX.Level = 7.5\nlvl = FX.Level\n"
                     u"viaDefault = FX & \"!\"\n"
                     u"a = FX.Opt(1) : b = FX.Opt(1, 5) : c = FX.Opt(1, Empty)\n");
    EXPECT_EQ(h.engine.lastError().number, 0)
        << vbs::toUtf8(h.engine.lastError().description) << " line " << h.engine.lastError().line;
    EXPECT_FLOAT_EQ(h.fx->gamma, 1.5f);
    EXPECT_EQ(h.fx->calls, (std::vector<std::string>{"Resize 12x2", "Resize 4x-1"}));
    EXPECT_EQ(vbs::toUtf8(vbs::toStringValue(h.engine.eval(u"keep"))), "1.5");
    EXPECT_EQ(vbs::toInt32(h.engine.eval(u"n")), 42);
    EXPECT_EQ(h.fx->level, 8);
    EXPECT_EQ(vbs::typeName(h.engine.eval(u"lvl")), u"Integer");
    EXPECT_EQ(h.engine.eval(u"viaDefault").stringValue(), u"start!");
    EXPECT_EQ(h.engine.eval(u"a").stringValue(), u"missing");
    EXPECT_EQ(h.engine.eval(u"b").stringValue(), u"5");
    EXPECT_EQ(h.engine.eval(u"c").stringValue(), u"0");
}

TEST(EngineHost, BindingRaisesConversionErrors) {
    struct Case {
        const char16_t* code;
        int number;
    };
    // The numbers separate the stages of a call. Unknown members, and Set on a member that has
    // only a Let, give 438; a wrong argument count gives 450; a value of the wrong kind, including
    // Null, gives 13; a number outside the type gives 6, as 40000 does above the Integer maximum
    // of 32767 and 3000000000 above the Long maximum of 2147483647.
    const Case cases[] = {
        {u"FX.Level = 40000", 6},
        {u"FX.Level = \"abc\"", 13},
        {u"FX.Resize 1", 450},
        {u"FX.Resize 1, 2, 3", 450},
        {u"FX.NoSuch 1", 438},
        {u"FX.Resize Null, 1", 13},
        {u"FX.Resize 3000000000.0, 1", 6},
        {u"Set FX.Level = FX", 438},
        // A placeholder checks its arguments like any member, then refuses to act.
        {u"FX.Print 1", 445},
        {u"FX.Print", 450},
        {u"FX.Print \"abc\"", 13},
    };
    for (const Case& c : cases) {
        Host h;
        EXPECT_EQ(h.errorOf(c.code), c.number) << vbs::toUtf8(c.code);
        // The Resize cases fail on count or conversion, and even one bad argument out of two must
        // keep the handler from being entered.
        EXPECT_TRUE(h.fx->calls.empty()) << vbs::toUtf8(c.code);
    }
}

TEST(EngineHost, ObjectsAreReachedOnlyThroughTheirName) {
    Host h;
    // Option Explicit turns the bare name Resize into error 500, an undefined variable, which
    // shows that the members of a host object do not leak into the global names.
    EXPECT_EQ(h.errorOf(u"Option Explicit\nResize 1, 2"), 500);
    EXPECT_TRUE(h.fx->calls.empty());
}

TEST(EngineHost, InterruptStopsAnEndlessLoopEvenUnderResumeNext) {
    Host h;
    // The interrupt comes from a second thread because addCode blocks the test thread for as long
    // as the loop runs. The delay gives the script time to enter the loop.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        h.engine.interrupt();
    });
    auto start = std::chrono::steady_clock::now();
    // Resume Next would skip an ordinary runtime error and keep looping, so the interrupt has to
    // bypass script error handling. This is an EXPECT, not an ASSERT, because an early return
    // would destroy a joinable std::thread and terminate the process.
    EXPECT_FALSE(h.engine.addCode(u"On Error Resume Next\nDo\n  x = x + 1\nLoop"));
    stopper.join();
    EXPECT_EQ(h.engine.lastError().number, vbs::ERR_INTERRUPTED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The next call starts afresh.
    EXPECT_TRUE(h.engine.addCode(u"y = 1"));
}

TEST(EngineHost, LimitsTurnRunawayScriptsIntoErrors) {
    struct Case {
        const char16_t* code;
        int number;
    };
    // Each case hits a different guard. The string case needs only 40 short iterations, far below
    // the step budget, yet would reach 2^40 characters, so the memory limit has to stop it. Dim
    // a(70000, 70000) asks for 70001 x 70001 elements, about 4.9 billion, a product that does not
    // fit in 32 bits. The property case recurses through Me.V instead of a plain function call.
    const Case cases[] = {
        {u"Function R(n)\n R = R(n + 1)\nEnd Function\nx = R(1)", 28},
        {u"Class C\n Public Default Property Get V()\n  V = Me.V\n End Property\nEnd Class\nx = (New C).V",
         28},
        {u"ReDim a(2000000000)", 7},
        {u"Dim a(70000, 70000)", 7},
        {u"s = \"x\"\nFor i = 1 To 40\n s = s & s\nNext", 7},
        {u"While True : Wend", vbs::ERR_INTERRUPTED},
    };
    for (const Case& c : cases) {
        vbs::Engine engine;
        // The budget is what ends the empty While loop, and it reports the same error number as an
        // interrupt from the host.
        engine.setStepBudget(2'000'000);
        engine.addCode(c.code);
        EXPECT_EQ(engine.lastError().number, c.number) << vbs::toUtf8(c.code);
    }
}

TEST(EngineHost, OptionExplicitAppliesToItsOwnText) {
    vbs::Engine engine;
    EXPECT_TRUE(engine.addCode(u"Option Explicit\nDim shared\nshared = 1"));
    // Assigning the undeclared name loose is accepted, though the previous text had Option
    // Explicit. The variable shared is still visible, so loose becomes 1 + 1 = 2.
    EXPECT_TRUE(engine.addCode(u"loose = shared + 1"));
    EXPECT_FALSE(engine.addCode(u"Option Explicit\nundeclared = 1"));
    EXPECT_EQ(engine.lastError().number, 500);
    EXPECT_EQ(vbs::toInt32(engine.eval(u"loose")), 2);
}

TEST(EngineHost, ClassTerminateRunsWhenTheLastReferenceGoes) {
    vbs::Engine engine;
    ASSERT_TRUE(
        engine.addCode(u"Dim log\nClass T\n Sub Class_Terminate() : log = log & \"t\" : End Sub\nEnd Class\n"
                       u"Sub Scoped()\n Dim local : Set local = New T\n log = log & \"s\"\nEnd Sub\n"
                       u"Scoped\nlog = log & \"|\"\nSet a = New T : Set b = a : Set a = Nothing\n"
                       u"log = log & \"|\" : Set b = Nothing"));
    // Traced: Scoped appends "s", and leaving it releases its local, giving "st". After the first
    // bar, a is cleared while b still holds the object, so nothing is added before the second bar.
    // Clearing b then adds the last "t".
    EXPECT_EQ(engine.eval(u"log").stringValue(), u"st||t");
}

TEST(EngineHost, MsgBoxGoesToTheHostHandler) {
    vbs::Engine engine;
    String seen;
    engine.setMsgBoxHandler([&](const String& prompt, int, const String&) {
        seen = prompt;
        return 6;
    });
    ASSERT_TRUE(engine.addCode(u"r = MsgBox(\"Proceed?\", 4)"));
    EXPECT_EQ(seen, u"Proceed?");
    // Whatever the handler returns becomes the value of MsgBox in the script.
    EXPECT_EQ(vbs::toInt32(engine.eval(u"r")), 6);
}

// A host without a dialog handler gets an error naming the call, not a made-up answer.
TEST(EngineHost, DialogsWithoutAHandlerRaiseNamingTheCall) {
    for (const char16_t* call : {u"MsgBox", u"InputBox"}) {
        vbs::Engine engine;
        EXPECT_FALSE(engine.addCode(u"r = " + String(call) + u"(\"Proceed?\")"));
        EXPECT_EQ(engine.lastError().number, 5);
        EXPECT_EQ(engine.lastError().description,
                  u"Invalid procedure call or argument: " + String(call) + u" is not available in this host");
    }
}

} // namespace

namespace {

TEST(EngineHost, LaterTextsShareTheGlobalNamespace) {
    vbs::Engine engine;
    // The name counter is not declared until the third text, and Twice below likewise calls an Add
    // that does not exist yet. Under Option Explicit such names must therefore be checked when the
    // routine runs, not when its text is compiled.
    ASSERT_TRUE(engine.addCode(u"Option Explicit\nSub Bump()\n  counter = counter + 1\nEnd Sub", u"first"));
    ASSERT_TRUE(engine.addCode(u"Option Explicit\nSub Twice()\n  Bump\n  Add 1, 2\nEnd Sub", u"early"));
    ASSERT_TRUE(engine.addCode(
        u"Dim counter\ncounter = 10\nBump\nBump\nSub Add(a, b)\n  counter = counter + a + b\nEnd Sub\n"
        u"Twice",
        u"second"));
    // From 10, two Bumps give 12; Twice then bumps to 13 and adds 1 + 2, giving 16.
    EXPECT_EQ(vbs::toInt32(engine.eval(u"counter")), 16);
    ASSERT_TRUE(engine.addCode(u"Sub Fails()\n  x = 1 / 0\nEnd Sub", u"third"));
    engine.run(u"Fails");
    EXPECT_EQ(engine.lastError().number, 11);
    EXPECT_EQ(engine.lastError().line, 2);
    EXPECT_EQ(engine.lastError().unit, u"third");
}

} // namespace

namespace {

// Pathological texts end in a compile error with a line rather than exhausting the stack.
TEST(EngineHost, PathologicalTextsFailCleanly) {
    auto repeat = [](const std::u16string& s, int n) {
        std::u16string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Most of these are well-formed and are refused for their size alone. They cover deep
    // brackets, long flat chains, unclosed blocks and stacked unary operators. The last combines
    // moderate values: 60 nested groups with 901 additions each, 54,060 in total.
    const std::u16string texts[] = {
        u"x = " + repeat(u"(", 5000) + u"1" + repeat(u")", 5000),
        u"x = 1" + repeat(u" + 1", 100000),
        u"x = a" + repeat(u"(1)", 100000),
        repeat(u"If True Then\n", 5000),
        u"x = " + repeat(u"-", 100000) + u"1",
        u"x = " + repeat(u"Not ", 100000) + u"1",
        u"x = " + repeat(u"(1" + repeat(u" + 1", 900) + u" + ", 60) + u"1" + repeat(u")", 60),
    };
    for (const auto& t : texts) {
        vbs::Engine engine;
        EXPECT_FALSE(engine.addCode(t));
        // The flag tells a refusal by the compiler from a stack error raised while the script was
        // running.
        EXPECT_TRUE(engine.lastError().compileError);
        EXPECT_GT(engine.lastError().line, 0);
    }
}

} // namespace

namespace {

// Reports its own destruction through a flag owned by the test. The flag is held by reference, so
// it must outlive the engine that keeps the object, which is why the tests declare it outside the
// engine's block.
class Tracker : public vbs::BoundObject {
public:
    explicit Tracker(bool& destroyed) : BoundObject(u"Tracker"), m_destroyed(destroyed) {}
    ~Tracker() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

TEST(EngineHost, ReferenceCyclesAreBrokenWhenTheEngineGoes) {
    bool destroyed = false;
    {
        vbs::Engine engine;
        engine.addObject(u"Tracker", vbs::Object(new Tracker(destroyed)));
        // After the last line no variable reaches the two nodes, yet each still holds the other,
        // and one of them holds the Tracker. Reference counting alone would never free them.
        ASSERT_TRUE(engine.addCode(u"Class Node\n Public Other, Payload\nEnd Class\n"
                                   u"Set a = New Node : Set b = New Node\n"
                                   u"Set a.Other = b : Set b.Other = a : Set b.Payload = Tracker\n"
                                   u"Set a = Nothing : Set b = Nothing"));
        EXPECT_FALSE(destroyed);
    }
    // Two holders must have let go by now: the engine's registered name and the Payload field
    // inside the cycle.
    EXPECT_TRUE(destroyed);
}

TEST(EngineHost, EngineEndFreesDictionaryCyclesAndTerminatesGlobals) {
    bool destroyed = false;
    // Held outside the engine's block so that the level written during teardown can still be read
    // afterwards.
    vbs::Ref<FakeFx> fx(new FakeFx);
    {
        vbs::Engine engine;
        engine.addObject(u"Tracker", vbs::Object(new Tracker(destroyed)));
        engine.addObject(u"FX", vbs::Object(fx.get()));
        // Class_Terminate of an object a global still holds runs at the end and may use host objects.
        ASSERT_TRUE(
            engine.addCode(u"Class T\n Private Sub Class_Terminate() : FX.Level = 7 : End Sub\nEnd Class\n"
                           u"Dim keep : Set keep = New T\n"
                           u"Set d = CreateObject(\"Scripting.Dictionary\")\n"
                           u"Set e = CreateObject(\"Scripting.Dictionary\")\n"
                           u"d.Add \"e\", e : e.Add \"d\", d : e.Add \"t\", Tracker\n"
                           u"Set d = Nothing : Set e = Nothing"));
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    // The 7 can only come from Class_Terminate of the object in keep. So ending the engine has to
    // run script code while FX is still reachable by name.
    EXPECT_EQ(fx->level, 7);
}

} // namespace

namespace {

// On the usual 8 MB stack, recursion goes at least 5,000 calls deep before error 28. The depth is a
// property of the normal build: AddressSanitizer's redzones make every frame several times larger.
TEST(EngineHost, RecursionReachesFiveThousandCallsOnAnEightMegabyteStack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "frames of the sanitizer build are larger; the depth is checked in the normal build";
#endif
    // The test creates its own thread with a fixed stack, so the result does not depend on the
    // stack of the thread that runs the tests.
    constexpr size_t stackMegabytes = 8;
    // The defaults describe a failure, so a thread body that stops before filling them in cannot
    // pass.
    struct Result {
        bool ok = false;
        int error = -1;
    } result;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackMegabytes << 20);
    pthread_t thread;
    // Without captures the lambda converts to the plain function pointer pthread_create takes, so
    // the result travels through the void pointer.
    auto body = [](void* p) -> void* {
        vbs::Engine engine;
        auto* r = static_cast<Result*>(p);
        // R(5000) nests 5001 calls, down to n = 0, and each return adds 1, so x is 5000 only if
        // every level completed.
        r->ok = engine.addCode(u"Function R(n)\n If n = 0 Then R = 0 Else R = 1 + R(n - 1)\nEnd Function\n"
                               u"x = R(5000)\nFunction Deeper(n) : Deeper = Deeper(n + 1) : End Function\n"
                               u"On Error Resume Next : y = Deeper(1)\nIf Err.Number <> 28 Then Err.Raise 1");
        r->error = engine.lastError().number;
        if (r->ok) r->ok = vbs::toInt32(engine.eval(u"x")) == 5000;
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &result), 0);
    // Joining first is required: the thread writes into result, a local of this function, and the
    // checks read it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(result.ok) << result.error;
}

// Runaway recursion on a thread with a small stack still ends in error 28, not a crash.
TEST(EngineHost, RecursionLimitFollowsTheThreadStack) {
    struct Result {
        int number = -1;
        bool nestedOk = false;
    } result;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A sixteenth of the stack in the test above. The same error 28 is expected here, so the limit
    // has to depend on the stack of the running thread and not on a fixed number of calls.
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    auto body = [](void* p) -> void* {
        vbs::Engine engine;
        engine.addCode(u"Function R(n)\n R = R(n + 1)\nEnd Function\nx = R(1)");
        static_cast<Result*>(p)->number = engine.lastError().number;
        // Deep nesting in the text itself: compiled or refused, but within the small stack.
        std::u16string nested = u"x = " + std::u16string(190, u'(') + u"1" + std::u16string(190, u')');
        bool compiled = engine.addCode(nested);
        // Either outcome is accepted, because whether 190 nested brackets fit depends on frame
        // sizes. Any refusal other than error 28 fails the test.
        static_cast<Result*>(p)->nestedOk = compiled || engine.lastError().number == 28;
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &result), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(result.number, 28);
    EXPECT_TRUE(result.nestedOk);
}

} // namespace
