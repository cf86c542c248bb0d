// Tests of the script host: the error report, fresh engines per run, the Progress object and the
// bridges to the user interface, with a small FX stand-in and a recording progress window.
#include "host/scripthost.h"

#include "host/progressobject.h"
#include "support/scripteduserinterface.h"

#include "vbscript/binding.h"
#include "vbscript/errors.h"

#include "imaging/interrupt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace qv::engine;
using namespace qv::host;
using qv::support::Answer;
using qv::support::ScriptedUserInterface;
using vbs::BoundCall;
using vbs::ParamType;
using vbs::Variant;

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The window as a recording stand-in: state kept in memory, calls counted.
class RecordingProgress : public Progress {
public:
    void show() override {
        visible = true;
        ++shows;
    }
    void hide() override {
        visible = false;
        ++hides;
    }
    bool isVisible() const override { return visible; }
    QString caption() const override { return m_caption; }
    void setCaption(const QString& c) override { m_caption = c; }
    QString labelCaption() const override { return label; }
    void setLabelCaption(const QString& c) override { label = c; }
    QRect geometryTwips() const override { return geometry; }
    void setGeometryTwips(const QRect& r) override { geometry = r; }
    void doEvents() override { ++events; }
    vbs::Object engineObject() override {
        if (!engine) engine = vbs::Object(new EngineStub);
        return engine;
    }
    void beginRun(int count) override { photoCounts.push_back(count); }
    void photoStarted(const QString& path) override { photos << path; }
    void fileWritten(const QString&) override { ++written; }
    void endRun(RunEnd end) override { ends.push_back(end); }

    struct EngineStub : vbs::BoundObject {
        EngineStub() : BoundObject(u"ImagingEngine") {}
    };

    bool visible = false;
    int shows = 0, hides = 0, events = 0, written = 0;
    QString m_caption = QStringLiteral("Quorvex 3 - Converting"), label = QStringLiteral("Now Converting:");
    QRect geometry{0, 0, 3660, 2685};
    vbs::Object engine;
    std::vector<int> photoCounts;
    QStringList photos;
    std::vector<RunEnd> ends;
};

// FX as far as the host cares: Init keeps the engine object, filename and SaveFile can be watched,
// Fail raises an error the way FX members do.
class FakeFx : public vbs::BoundObject {
public:
    explicit FakeFx(int serial) : BoundObject(u"clsQVEffects", table()), m_serial(serial) {}
    vbs::Object initEngine;
    vbs::Object progressEngine;

private:
    static const vbs::MemberTable& table() {
        using enum vbs::MemberKind;
        const auto nothing = [](FakeFx&, BoundCall&) { return Variant(); };
        static const vbs::MemberTable members(
            nullptr, std::vector<vbs::Member<FakeFx>>{
                         {u"Init",
                          Method,
                          {vbs::param(ParamType::Object)},
                          [](FakeFx& fx, BoundCall& c) {
                              fx.initEngine = c.object(0);
                              return Variant();
                          }},
                         {u"filename",
                          Get,
                          {},
                          [](FakeFx& fx, BoundCall&) { return Variant::fromString(fx.m_file); },
                          ParamType::String},
                         {u"filename",
                          Let,
                          {vbs::param(ParamType::String)},
                          [](FakeFx& fx, BoundCall& c) {
                              if (c.string(0).ends_with(u".bad"))
                                  throw vbs::ScriptError(70, u"Permission denied", u"FX");
                              fx.m_file = c.string(0);
                              return Variant();
                          }},
                         {u"SaveFile", Method, {}, nothing},
                         {u"Blur", Method, {}, nothing},
                         {u"Serial",
                          Get,
                          {},
                          [](FakeFx& fx, BoundCall&) { return Variant::fromInt32(fx.m_serial); },
                          ParamType::Long},
                         {u"EngineIsProgressEngine",
                          Get,
                          {},
                          [](FakeFx& fx, BoundCall&) {
                              return Variant::fromBool(fx.initEngine && fx.initEngine == fx.progressEngine);
                          },
                          ParamType::Boolean},
                     });
        return members;
    }

    int m_serial;
    vbs::String m_file;
};

struct HostFixture : ::testing::Test {
    ScriptedUserInterface ui;
    RecordingProgress* progress = nullptr;
    int fxMade = 0;
    ScriptHost host{ui,
                    [this] {
                        auto p = std::make_unique<RecordingProgress>();
                        progress = p.get();
                        return p;
                    },
                    [this] {
                        auto* fx = new FakeFx(++fxMade);
                        fx->progressEngine = progress->engineObject();
                        return vbs::Object(fx);
                    }};
};

QString lines(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* l : list)
        out << QString::fromUtf8(l);
    return out.join(QStringLiteral("\r\n"));
}

QString numbered(int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("stmt %1").arg(i);
    return out.join(QStringLiteral("\r\n"));
}

QStringList listingNumbers(const QString& listing) {
    QStringList numbers;
    for (const QString& line : listing.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        numbers << line.mid(5, 3);
    return numbers;
}

} // namespace

TEST(ErrorListing, ShowsFourLinesBeforeAndSixAfterWithinTheScript) {
    struct Case {
        int scriptLines, failingLine;
        const char* first;
        const char* last;
        int count;
    };
    const Case cases[] = {
        {20, 3, "001", "009", 9},   // near the start: only two lines before exist
        {20, 1, "001", "007", 7},   // the first line
        {20, 10, "006", "016", 11}, // the full window
        {20, 20, "016", "020", 5},  // the last line: nothing after it
        {20, 0, "001", "006", 6},   // no line named: only what lies within reach, nothing marked
        {20, 24, "020", "020", 1},  // beyond the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingLine);
        QString failing = QStringLiteral("unset");
        const QString listing = errorListing(numbered(c.scriptLines),
                                             {13, QStringLiteral("Type mismatch"), c.failingLine}, &failing);
        const QStringList numbers = listingNumbers(listing);
        ASSERT_EQ(numbers.size(), c.count);
        EXPECT_EQ(numbers.first(), QLatin1String(c.first));
        EXPECT_EQ(numbers.last(), QLatin1String(c.last));
        EXPECT_TRUE(listing.endsWith(QStringLiteral("\r\n")));
        const bool inside = c.failingLine >= 1 && c.failingLine <= c.scriptLines;
        EXPECT_EQ(listing.count(QStringLiteral("'ERROR:")), inside ? 1 : 0);
        EXPECT_EQ(failing, inside ? QStringLiteral("stmt %1").arg(c.failingLine) : QString());
    }
}

TEST(ErrorListing, MarksTheFailingLineAndCleansEveryLine) {
    const QString script = lines({"Sub Main()", "\t\tx =  1 ", "  \tFX.Resize\t 30, 30  ", "End Sub"});
    const QString listing = errorListing(script, {424, QStringLiteral("Object required"), 3});
    EXPECT_EQ(listing, lines({"Line 001:  Sub Main()", "Line 002:  x =  1",
                              "Line 003:  FX.Resize 30, 30   'ERROR: 424: Object required",
                              "Line 004:  End Sub", ""}));
    // Four digits are written as they are; a lone LF counts as a line break as the engine counts it.
    const QString longScript = numbered(1200) + QStringLiteral("\nlast");
    EXPECT_TRUE(errorListing(longScript, {5, QStringLiteral("x"), 1201})
                    .contains(QStringLiteral("Line 1201:  last")));
}

TEST(ErrorReport, PreviewSummaryAndBoxText) {
    const QString script = lines({"a", "\t fx.Blurr  ", "c"});
    const ScriptFailure failure{
        438, QStringLiteral("Object doesn't support this property or method: 'fx.Blurr'"), 2};
    EXPECT_EQ(
        previewErrorSummary(script, failure),
        QStringLiteral("Error was found: 438: Object doesn't support this property or method: 'fx.Blurr'"
                       "\r\n\r\nPlease correct the below line:\r\n\r\n   fx.Blurr"));
    EXPECT_EQ(
        errorBoxText(script, failure),
        QStringLiteral("Error in Code...Object doesn't support this property or method: 'fx.Blurr'\r\n"
                       "438: Object doesn't support this property or method: 'fx.Blurr' at line 2\r\n\r\n"
                       "Script Preview: \r\n") +
            errorListing(script, failure));
}

TEST_F(HostFixture, ReturnsMainsValueAndGivesFxTheWindowsEngine) {
    const QString result = host.runScript(
        lines({"Function Main()", "Main = FX.Serial & \":\" & FX.EngineIsProgressEngine", "End Function"}),
        false);
    EXPECT_EQ(result, QStringLiteral("1:True"));
    EXPECT_FALSE(host.lastRunFailed());
    EXPECT_TRUE(ui.calls().isEmpty());
    ASSERT_EQ(progress->ends.size(), 1u);
    EXPECT_EQ(progress->ends[0], RunEnd::Finished);
}

TEST_F(HostFixture, RuntimeErrorShowsTheBoxOrReturnsThePreviewSummary) {
    const QString script = lines({"Sub Main()", "x = 1", "FX.filename = \"a.bad\"", "End Sub"});
    EXPECT_EQ(
        host.runScript(script, true),
        QStringLiteral("Error was found: 70: Permission denied\r\n\r\nPlease correct the below line:\r\n\r\n"
                       "   FX.filename = \"a.bad\""));
    EXPECT_TRUE(host.lastRunFailed());
    EXPECT_TRUE(ui.calls().isEmpty()) << "a preview shows no box";

    EXPECT_EQ(host.runScript(script, false), QString());
    EXPECT_TRUE(host.lastRunFailed());
    const auto boxes = ui.callsOf(QStringLiteral("messageBox"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].args.contains(QStringLiteral("Script Runtime Error")));
    EXPECT_TRUE(boxes[0].args.join(u'|').contains(QStringLiteral("70: Permission denied at line 3")));
    EXPECT_EQ(boxes[0].icon, qv::support::Icon::None);
}

TEST_F(HostFixture, SyntaxErrorsAndAMissingMainAreReportedLikeRuntimeErrors) {
    const QString summary = host.runScript(lines({"Sub Main()", "If Then", "End Sub"}), true);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Error was found: "))) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral("   If Then"))) << summary.toStdString();
    EXPECT_TRUE(host.runScript(QString(), true).startsWith(QStringLiteral("Error was found: ")));
}

TEST_F(HostFixture, RunsShareNoVariablesAndStartWithTheWindowHidden) {
    EXPECT_EQ(host.runScript(lines({"Dim kept", "Function Main()", "kept = 5", "Progress.Show", "Main = kept",
                                    "End Function"}),
                             false),
              QStringLiteral("5"));
    RecordingProgress* first = progress;
    EXPECT_TRUE(first->visible) << "a run leaves a shown window on screen";
    EXPECT_EQ(
        host.runScript(lines({"Function Main()", "Main = \"[\" & kept & \"]\" & Progress.Visible & FX.Serial",
                              "End Function"}),
                       false),
        QStringLiteral("[]False2"));
    EXPECT_EQ(progress, first) << "the window is created once";
    EXPECT_EQ(first->hides, 2);
}

TEST_F(HostFixture, ProgressMembersAnswerInAnyLetterCase) {
    const QString result =
        host.runScript(lines({"Function Main()", "PROGRESS.label1.CAPTION = \"Now Converting: a.jpg\"",
                              "progress.caption = \"Busy\"", "Progress.Width = 4000", "Progress.move 15, 30",
                              "progress.doxevents", "progress.SHOW",
                              "Main = Progress.Label1 & \"|\" & Progress.Left & \",\" & Progress.Top & \",\" "
                              "& Progress.Width & "
                              "\",\" & Progress.Height & \"|\" & TypeName(Progress.engine_IX)",
                              "progress.visible = False", "End Function"}),
                       false);
    EXPECT_EQ(result, QStringLiteral("Now Converting: a.jpg|15,30,4000,2685|ImagingEngine"));
    EXPECT_EQ(progress->m_caption, QStringLiteral("Busy"));
    EXPECT_EQ(progress->events, 1);
    EXPECT_FALSE(progress->visible);
    host.runScript(lines({"Sub Main()", "Progress.Label1 = \"Direct\"", "End Sub"}), false);
    EXPECT_EQ(progress->label, QStringLiteral("Direct")) << "the label's default member";
}

// Extreme positions and sizes (as a fuzzing script passes them) never overflow the rectangle's
// edges: the size is cut so that the window ends at the last coordinate.
TEST_F(HostFixture, ProgressMoveWithExtremeValuesKeepsAValidRectangle) {
    const struct {
        const char* call;
        QString expected;
    } cases[] = {
        {"Progress.Move 2147483647, -2147483648, 2147483647, 2147483647",
         QStringLiteral("2147483647,-2147483648,1,2147483647")},
        {"Progress.Move -2147483648, 0, -2147483648, 10", QStringLiteral("-2147483648,0,1,10")},
        {"Progress.Move 100, 100, 300, 200 : Progress.Left = 2147483647",
         QStringLiteral("2147483647,100,1,200")},
        {"Progress.Move 0, 0, 300, 200 : Progress.Width = -2147483648",
         QStringLiteral("0,0,-2147483647,200")},
    };
    for (const auto& c : cases) {
        const QString result = host.runScript(lines({"Function Main()", c.call,
                                                     "Main = Progress.Left & \",\" & Progress.Top & \",\" & "
                                                     "Progress.Width & \",\" & Progress.Height",
                                                     "End Function"}),
                                              false);
        EXPECT_EQ(result, c.expected) << c.call;
    }
}

TEST_F(HostFixture, ReportsLoadsSavesAndThePhotoCountToTheProgressDisplay) {
    AssembledRun run;
    run.script = lines({"Sub Main()", "FX.filename = \"\\p\\a.jpg\"", "FX.SaveFile",
                        "FX.filename = \"\\p\\b.jpg\"", "End Sub"});
    run.photoCount = 2;
    host.runAssembled(run, false);
    EXPECT_EQ(progress->photoCounts, std::vector<int>{2});
    EXPECT_EQ(progress->photos, (QStringList{QStringLiteral("\\p\\a.jpg"), QStringLiteral("\\p\\b.jpg")}));
    EXPECT_EQ(progress->written, 1);
}

TEST_F(HostFixture, ConsoleNoteNamesTheCommandLineStatementOfTheFailingLine) {
    QStringList notes;
    host.setNoteSink([&](const QString& note) { notes << note; });
    AssembledRun run;
    run.script = lines({"Sub Main()", "ProcessEffects", "End Sub", "Sub ProcessEffects()", "FX.Blur ",
                        "FX.filename = \"x.bad\"", "End Sub"});
    run.effects = {
        {5, QStringLiteral("fx.Blur "), QStringLiteral("/fx.Blur ")},
        {6, QStringLiteral("fx.filename = \"x.bad\""), QStringLiteral("/fx.filename = \"x.bad\"")}};
    host.runAssembled(run, false);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("/fx.filename = \"x.bad\""))) << notes[0].toStdString();

    notes.clear();
    run.script = lines({"Sub Main()", "Err.Raise 5", "End Sub"});
    host.runAssembled(run, false);
    EXPECT_TRUE(notes.isEmpty()) << "a template line names no statement";
}

TEST_F(HostFixture, MsgBoxAndInputBoxGoThroughTheUserInterface) {
    ui.queueAnswer(Answer::Yes);
    ui.queueInput(QStringLiteral("typed"));
    EXPECT_EQ(
        host.runScript(lines({"Function Main()",
                              "Main = MsgBox(\"Go on?\", 36, \"Ask\") & InputBox(\"Name\")", "End Function"}),
                       false),
        QStringLiteral("6typed"));
    const auto boxes = ui.callsOf(QStringLiteral("messageBox"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].buttons, qv::support::Buttons::YesNo);
    EXPECT_EQ(boxes[0].icon, qv::support::Icon::Question);
}

TEST_F(HostFixture, MissingScriptEngineGivesTheInstallationReport) {
    host.setEngineFactory([] { return std::unique_ptr<vbs::Engine>(); });
    EXPECT_EQ(host.runScript(QStringLiteral("Sub Main()\r\nEnd Sub"), true), QString());
    const auto boxes = ui.callsOf(QStringLiteral("messageBox"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].args.value(0), installationReportText());
    EXPECT_EQ(boxes[0].icon, qv::support::Icon::Exclamation);
    EXPECT_EQ(fxMade, 0);
}

TEST(ScriptHost, ProgressWindowThatCannotBeCreatedIsReportedAndNothingRuns) {
    ScriptedUserInterface ui;
    bool fxMade = false;
    ScriptHost host(
        ui, []() -> std::unique_ptr<Progress> { throw std::runtime_error("no imaging component"); },
        [&] {
            fxMade = true;
            return vbs::Object();
        });
    EXPECT_EQ(host.runScript(QStringLiteral("Function Main()\r\nMain = 1\r\nEnd Function"), true), QString());
    EXPECT_TRUE(host.lastRunFailed());
    EXPECT_FALSE(fxMade);
    ASSERT_EQ(ui.callsOf(QStringLiteral("messageBox")).size(), 1);
    EXPECT_TRUE(ui.callsOf(QStringLiteral("messageBox"))[0].args.value(0).contains(
        QStringLiteral("no imaging component")));
}

TEST_F(HostFixture, InterruptStopsTheRunWithoutAReport) {
    // As a Ctrl+C arriving from another thread while the script loops.
    bool imagingStopped = false;
    std::thread stopper([this, &imagingStopped] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        host.interrupt();
        imagingStopped = qv::imaging::interruptRequested();
    });
    EXPECT_EQ(host.runScript(lines({"Sub Main()", "Do", "Loop", "End Sub"}), false), QString());
    stopper.join();
    // An imaging operation in progress is asked to stop too; the request ends with the run.
    EXPECT_TRUE(imagingStopped);
    EXPECT_FALSE(qv::imaging::interruptRequested());
    EXPECT_TRUE(host.lastRunInterrupted());
    EXPECT_FALSE(host.lastRunFailed());
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_EQ(progress->ends.back(), RunEnd::Interrupted);
}
