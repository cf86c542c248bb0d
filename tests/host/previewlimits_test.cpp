// Preview runs: the time limit that ends a script that never finishes, and the FileSystemObject that
// reads but does not change files (the check run keeps full access).
#include "host/scripthost.h"

#include "support/scripteduserinterface.h"
#include "support/settingsstore.h"

#include "vbscript/binding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::host;

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the global namespace,
// where QString is declared, and not in the unnamed one below. Being inline, it may be defined in
// several test files as long as the definitions are identical.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A progress window that shows nothing and keeps nothing: setters drop their value and getters
// return empty ones, so a caption set by a script does not read back.
class QuietProgress : public Progress {
public:
    void show() override {}
    void hide() override {}
    bool isVisible() const override { return false; }
    QString caption() const override { return {}; }
    void setCaption(const QString&) override {}
    QString labelCaption() const override { return {}; }
    void setLabelCaption(const QString&) override {}
    QRect geometryTwips() const override { return {}; }
    void setGeometryTwips(const QRect&) override {}
    void doEvents() override {}
    vbs::Object engineObject() override { return vbs::Object(new vbs::BoundObject(u"ImagingEngine")); }
};

// An effects object whose table holds a single method, Init. It takes one object, ignores it and
// returns an empty Variant; the table is built on first use and shared by all instances.
class InitOnlyFx : public vbs::BoundObject {
public:
    InitOnlyFx() : BoundObject(u"clsQVEffects", table()) {}

private:
    static const vbs::MemberTable& table() {
        static const vbs::MemberTable members(
            nullptr, std::vector<vbs::Member<InitOnlyFx>>{
                         {u"Init",
                          vbs::MemberKind::Method,
                          {vbs::param(vbs::ParamType::Object)},
                          [](InitOnlyFx&, vbs::BoundCall&) { return vbs::Variant(); }},
                     });
        return members;
    }
};

// Each test gets a fresh host, settings folder and files folder. The two folders are separate, so
// settings written during a test do not turn up among the files a script counts.
struct PreviewRuns : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(m_settings.isValid() && m_files.isValid());
        qv::support::useSettingsFolder(m_settings.path());
        QFile existing(path("existing.txt"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        // The QFile closes when SetUp returns, which flushes these 4 bytes to disk before a script
        // can read them.
        existing.write("kept");
    }
    QString path(const char* name) const { return m_files.filePath(QString::fromLatin1(name)); }
    // A run script whose Main returns what the body leaves in r.
    static QString script(const QString& body) {
        // VBScript returns a value by assignment to the function's name, hence the closing Main =
        // r. A body that leaves r alone returns Empty.
        return QStringLiteral("Function Main\r\nDim fso, r\r\nSet fso = "
                              "CreateObject(\"Scripting.FileSystemObject\")\r\n") +
               body + QStringLiteral("\r\nMain = r\r\nEnd Function\r\n");
    }

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    qv::support::ScriptedUserInterface ui;
    // Members are initialised in the order of declaration, so ui has to stay above host, which is
    // constructed from it.
    ScriptHost host{ui, [] { return std::make_unique<QuietProgress>(); },
                    [] { return vbs::Object(new InitOnlyFx); }};
};

} // namespace

TEST_F(PreviewRuns, AScriptThatNeverEndsIsStoppedAtTheTimeLimit) {
    // The limit is in seconds; 1 keeps the endless loop short, where the default would take 10.
    // The second argument of runScript, true here, makes the run a preview.
    qv::support::WriteSetting(QStringLiteral("Settings"), QStringLiteral("PreviewTimeLimit"), 1);
    const QString result = host.runScript(script(QStringLiteral("Do\r\nLoop")), true);
    EXPECT_EQ(result, QStringLiteral("The script did not finish within 1 seconds."));
    EXPECT_TRUE(host.lastRunFailed());
    EXPECT_FALSE(host.lastRunInterrupted());
    EXPECT_FALSE(host.isRunning());
    EXPECT_TRUE(ui.calls().isEmpty()) << "a preview shows no box";
    // The next run is not touched by the limit of the one before.
    EXPECT_EQ(host.runScript(script(QStringLiteral("r = \"done\"")), true), QStringLiteral("done"));
    EXPECT_EQ(ScriptHost::timeLimitText(ScriptHost::DefaultPreviewTimeLimit),
              QStringLiteral("The script did not finish within 10 seconds."));
}

TEST_F(PreviewRuns, PreviewsReadFilesButChangeNone) {
    const QString existing = path("existing.txt");
    const QString created = path("created.txt");
    struct Case {
        QString body;
        bool refused;
    };
    // The texts are VBScript. OpenTextFile mode 8 appends and mode 1 reads, but mode 1 with True
    // as third argument creates a missing file, so it is refused although it only asks to read.
    // The two permitted cases give "Truekept" and "41" (4 bytes, 1 file). The last case reaches
    // its file through the folder's collection, a different path from GetFile.
    const Case cases[] = {
        {QStringLiteral("r = fso.FileExists(\"%1\") & fso.OpenTextFile(\"%1\").ReadAll").arg(existing),
         false},
        {QStringLiteral("r = fso.GetFile(\"%1\").Size & fso.GetFolder(\"%2\").Files.Count")
             .arg(existing, m_files.path()),
         false},
        {QStringLiteral("fso.CreateTextFile(\"%1\").Write \"x\"").arg(created), true},
        {QStringLiteral("fso.OpenTextFile(\"%1\", 8).Write \"x\"").arg(existing), true},
        {QStringLiteral("Set t = fso.OpenTextFile(\"%1\", 1, True)").arg(created), true},
        {QStringLiteral("fso.DeleteFile \"%1\"").arg(existing), true},
        {QStringLiteral("fso.GetFile(\"%1\").Delete").arg(existing), true},
        {QStringLiteral("fso.GetFile(\"%1\").Name = \"renamed.txt\"").arg(existing), true},
        {QStringLiteral("fso.MoveFile \"%1\", \"%2\"").arg(existing, created), true},
        {QStringLiteral("fso.CopyFile \"%1\", \"%2\"").arg(existing, created), true},
        {QStringLiteral("fso.CreateFolder \"%1\"").arg(path("sub")), true},
        {QStringLiteral("For Each f In fso.GetFolder(\"%1\").Files\r\nf.Delete\r\nNext").arg(m_files.path()),
         true},
    };
    // The cases share one folder and the file is not restored between them. The existence checks
    // therefore run after each script, and the trace names the script that broke something.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const QString result = host.runScript(script(c.body), true);
        if (c.refused) {
            EXPECT_TRUE(result.startsWith(QStringLiteral("Error was found: 70: Permission denied")))
                << result.toStdString();
            EXPECT_TRUE(
                result.contains(QStringLiteral("Previews may read files but not create, write, move or "
                                               "delete them")))
                << result.toStdString();
        } else {
            EXPECT_FALSE(result.startsWith(QStringLiteral("Error"))) << result.toStdString();
        }
        EXPECT_TRUE(QFile::exists(existing));
        EXPECT_FALSE(QFile::exists(created));
        EXPECT_FALSE(QFile::exists(path("renamed.txt")));
        EXPECT_FALSE(QDir(path("sub")).exists());
    }
    // Existence alone would miss an append or a truncation, so a last preview reads the text back:
    // True joined with "kept" gives "Truekept".
    EXPECT_EQ(
        host.runScript(script(QStringLiteral("r = fso.FileExists(\"%1\") & fso.OpenTextFile(\"%1\").ReadAll")
                                  .arg(existing)),
                       true),
        QStringLiteral("Truekept"));
}

// Write access is refused only when a run is a preview and the read-only flag is on. This test
// lifts one condition at a time: first a preview with the flag off, then an ordinary run with the
// flag back on. The test above covers both together, relying on the flag being on by default.
TEST_F(PreviewRuns, CheckRunsAndBatchRunsKeepFullFileAccess) {
    const QString body = QStringLiteral("fso.CreateTextFile(\"%1\").Write \"x\"\r\nr = \"ok\"");
    host.setPreviewFilesReadOnly(false);
    EXPECT_EQ(host.runScript(script(body.arg(path("check.txt"))), true), QStringLiteral("ok"));
    host.setPreviewFilesReadOnly(true);
    EXPECT_EQ(host.runScript(script(body.arg(path("batch.txt"))), false), QStringLiteral("ok"));
    EXPECT_TRUE(QFile::exists(path("check.txt")));
    EXPECT_TRUE(QFile::exists(path("batch.txt")));
}
