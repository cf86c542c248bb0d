// End-to-end batch runs of quorvex on small real photos in temporary folders: --out-dir, --if-exists,
// --keep-going with --log, --shard and --jobs against one plain run, --plan, and the run front end.
#include "app/quorvex/batchoptions.h"
#include "support/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>

#include "qstringprinter.h"
#include "quorvexprocess.h"

namespace {

using qv::support::toSystemPath;

Result quorvex(const QStringList& args, const QString& workingDir = QString()) {
    QProcess p;
    startQuorvex(p, args, headlessEnvironment(), workingDir);
    return finish(p);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QSize sizeOf(const QString& path) {
    try {
        Magick::Image image;
        image.ping(path.toStdString());
        return QSize(int(image.columns()), int(image.rows()));
    } catch (const std::exception&) {
        return {};
    }
}

// Every file below folder, relative, sorted, with a digest of its bytes.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha1));
    }
    return files;
}

class BatchRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Magick::InitializeMagick(nullptr); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString system(const QString& name) const { return toSystemPath(path(name)); }
    void addPhoto(const QString& name, int width = 160, int height = 120) const {
        QDir().mkpath(QFileInfo(path(name)).path());
        Magick::Image image(QStringLiteral(QV_EXAMPLE_PHOTO).toStdString());
        Magick::Geometry geometry{unsigned(width), unsigned(height)};
        geometry.aspect(true);
        image.resize(geometry);
        image.write(path(name).toStdString());
    }
    void addFile(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
};

// The effects of a CommandLine that halves a photo and names its copy by the photo's place in the list.
const QString Numbered = QStringLiteral(" /fx.ResizeAspect 80, 60 /fx.SaveFileName = \"\\x\\img_\" & "
                                        "Right(\"000\" & FX.PhotoIndex, 4) & \"_of_\" & "
                                        "FX.PhotoCount & \".jpg\" /fx.SaveFile /exit");

TEST_F(BatchRun, OutDirTakesTheScriptsNamesKeepsSubfoldersAndLeavesOriginals) {
    addPhoto(QStringLiteral("in/a.jpg"));
    addPhoto(QStringLiteral("in/b.jpg"));
    addPhoto(QStringLiteral("in/sub/c.jpg"));
    const QByteArray original = bytesOf(path(QStringLiteral("in/a.jpg")));
    Result r = quorvex({QStringLiteral("--out-dir"), path(QStringLiteral("out/new")),
                        QStringLiteral("/folderall:") + system(QStringLiteral("in")) + Numbered});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(filesBelow(path(QStringLiteral("out/new"))).keys(),
              (QStringList{QStringLiteral("img_0001_of_3.jpg"), QStringLiteral("img_0002_of_3.jpg"),
                           QStringLiteral("sub/img_0003_of_3.jpg")}));
    EXPECT_EQ(sizeOf(path(QStringLiteral("out/new/img_0001_of_3.jpg"))), QSize(80, 60));
    EXPECT_EQ(bytesOf(path(QStringLiteral("in/a.jpg"))), original);

    // The names a script keeps (its photos' own) land in the folder too; without /folderall: flat.
    r = quorvex({QStringLiteral("--out-dir=") + path(QStringLiteral("flat")),
                 QStringLiteral("/files:%1;%2 /fx.SaveFile /exit")
                     .arg(system(QStringLiteral("in/a.jpg")), system(QStringLiteral("in/sub/c.jpg")))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(filesBelow(path(QStringLiteral("flat"))).keys(),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
}

TEST_F(BatchRun, IfExistsSkipsRenamesOrOverwrites) {
    addPhoto(QStringLiteral("a.jpg"));
    const QString commandLine = QStringLiteral("/files:%1 /fx.ResizeAspect 40, 30 /fx.SaveFile /exit")
                                    .arg(system(QStringLiteral("a.jpg")));
    struct Case {
        QString rule;
        QStringList files;
        QSize last; // the size of out/a.jpg after both runs
    };
    const Case cases[] = {
        {QStringLiteral("overwrite"), {QStringLiteral("a.jpg")}, {40, 30}},
        {QStringLiteral("skip"), {QStringLiteral("a.jpg")}, {7, 7}},
        {QStringLiteral("rename"),
         {QStringLiteral("a (2).jpg"), QStringLiteral("a (3).jpg"), QStringLiteral("a.jpg")},
         {7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule.toStdString());
        const QString out = path(c.rule);
        QDir().mkpath(out);
        addPhoto(c.rule + QStringLiteral("/a.jpg"), 7, 7);
        for (int i = 0; i < 2; ++i) {
            const Result r = quorvex(
                {QStringLiteral("--out-dir=") + out, QStringLiteral("--if-exists=") + c.rule, commandLine});
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
        }
        EXPECT_EQ(filesBelow(out).keys(), c.files);
        EXPECT_EQ(sizeOf(out + QStringLiteral("/a.jpg")), c.last);
    }
    EXPECT_EQ(quorvex({QStringLiteral("--if-exists=keep"), commandLine}).code, 2);
}

TEST_F(BatchRun, KeepGoingReportsTheFailingPhotoLogsEveryPhotoAndExitsOne) {
    addPhoto(QStringLiteral("a.jpg"));
    addFile(QStringLiteral("bad.jpg"), "not a photo");
    addPhoto(QStringLiteral("c.jpg"));
    const QString commandLine =
        QStringLiteral("/files:%1;bad.jpg;c.jpg /fx.ResizeAspect 40, 30 /fx.SaveFile /exit")
            .arg(system(QStringLiteral("a.jpg")));
    // Without the option the batch stops at the bad photo.
    Result r = quorvex({QStringLiteral("--out-dir=") + path(QStringLiteral("stop")), commandLine});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(filesBelow(path(QStringLiteral("stop"))).keys(), QStringList{QStringLiteral("a.jpg")});

    const QString log = path(QStringLiteral("run.csv"));
    r = quorvex({QStringLiteral("--keep-going"), QStringLiteral("--log=") + log,
                 QStringLiteral("--out-dir=") + path(QStringLiteral("out")), commandLine});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))).keys(),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("quorvex: failed %1: error 321: ").arg(path(QStringLiteral("bad.jpg")))))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Script Runtime Error"))) << r.err.toStdString();
    const QStringList rows = QString::fromUtf8(bytesOf(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4) << rows.join(u'|').toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("source,target,status,error,description,milliseconds"));
    EXPECT_TRUE(rows[1].startsWith(path(QStringLiteral("a.jpg")) + QLatin1Char(',') +
                                   path(QStringLiteral("out/a.jpg")) + QStringLiteral(",ok,0,,")))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith(path(QStringLiteral("bad.jpg")) + QStringLiteral(",,failed,321,")))
        << rows[2].toStdString();
    EXPECT_TRUE(rows[3].contains(QStringLiteral(",ok,0,,"))) << rows[3].toStdString();

    // A failing statement of the CommandLine is named on the photo's line.
    r = quorvex({QStringLiteral("--keep-going"),
                 QStringLiteral("/files:%1 /fx.Rotate \"x\" /exit").arg(system(QStringLiteral("a.jpg")))});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("(in /fx.Rotate \"x\")"))) << r.err.toStdString();
}

TEST_F(BatchRun, ShardsAndJobsWriteExactlyTheFilesOfOnePlainRun) {
    for (int i = 0; i < 9; ++i)
        addPhoto(QStringLiteral("in/p%1.jpg").arg(i), 96 + 8 * i, 72);
    const QString commandLine = QStringLiteral("/folder:") + system(QStringLiteral("in")) + Numbered;
    ASSERT_EQ(quorvex({QStringLiteral("--out-dir=") + path(QStringLiteral("plain")), commandLine}).code, 0);
    const QMap<QString, QByteArray> plain = filesBelow(path(QStringLiteral("plain")));
    ASSERT_EQ(plain.size(), 9);

    // Four shards as separate processes at the same time, each with its own log.
    QProcess shards[4];
    for (int k = 1; k <= 4; ++k)
        startQuorvex(shards[k - 1],
                     {QStringLiteral("--shard=%1/4").arg(k),
                      QStringLiteral("--log=") + path(QStringLiteral("shard%1.csv").arg(k)),
                      QStringLiteral("--out-dir=") + path(QStringLiteral("sharded")), commandLine});
    for (QProcess& p : shards) {
        const Result r = finish(p);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
    }
    EXPECT_EQ(filesBelow(path(QStringLiteral("sharded"))), plain);
    QStringList written;
    for (int k = 1; k <= 4; ++k) {
        const QStringList rows = QString::fromUtf8(bytesOf(path(QStringLiteral("shard%1.csv").arg(k))))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                     .mid(1);
        for (const QString& row : rows)
            written << row.section(QLatin1Char(','), 1, 1);
    }
    written.sort();
    EXPECT_EQ(written.size(), 9);
    EXPECT_EQ(written.removeDuplicates(), 0) << "each target is written by one shard only";

    const Result r = quorvex({QStringLiteral("--jobs"), QStringLiteral("3"),
                              QStringLiteral("--log=") + path(QStringLiteral("jobs.csv")),
                              QStringLiteral("--out-dir=") + path(QStringLiteral("jobs")), commandLine});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(filesBelow(path(QStringLiteral("jobs"))), plain);
    EXPECT_EQ(QString::fromUtf8(bytesOf(path(QStringLiteral("jobs.csv")))).count(QStringLiteral(",ok,")), 9);
}

TEST_F(BatchRun, PlanListsTargetsFlagsClashesAndWritesNothing) {
    addPhoto(QStringLiteral("in/a.jpg"));
    addPhoto(QStringLiteral("in/b.jpg"));
    const QByteArray original = bytesOf(path(QStringLiteral("in/a.jpg")));
    const QString folder = QStringLiteral("/folder:") + system(QStringLiteral("in"));
    struct Case {
        QStringList options;
        QString effects;
        int code;
        QStringList told;
    };
    const Case cases[] = {
        {{QStringLiteral("--out-dir=") + path(QStringLiteral("out"))},
         QStringLiteral(" /fx.SaveFile /exit"),
         0,
         {QStringLiteral("  -> ") + path(QStringLiteral("out/a.jpg")) + QLatin1Char('\n'),
          QStringLiteral("plan: 2 saves, 0 overwrite a source photo, 0 targets written by several photos")}},
        {{},
         QStringLiteral(" /fx.SaveFile /exit"),
         1,
         {QStringLiteral("OVERWRITES A SOURCE PHOTO"), QStringLiteral("2 overwrite a source photo")}},
        {{QStringLiteral("--out-dir=") + path(QStringLiteral("out"))},
         QStringLiteral(" /fx.SaveFileName = \"\\x\\same.jpg\" /fx.SaveFile /exit"),
         1,
         {QStringLiteral("ALSO WRITTEN BY ") + path(QStringLiteral("in/a.jpg")),
          QStringLiteral("1 targets written by several photos")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effects.toStdString());
        const Result r =
            quorvex(QStringList{QStringLiteral("--plan")} + c.options + QStringList{folder + c.effects});
        EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
        for (const QString& text : c.told)
            EXPECT_TRUE(r.out.contains(text)) << text.toStdString() << " in: " << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral(", 0 files written"))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
    EXPECT_EQ(bytesOf(path(QStringLiteral("in/a.jpg"))), original);
    EXPECT_EQ(filesBelow(path(QStringLiteral("in"))).size(), 2);
}

TEST_F(BatchRun, RunFrontEndTakesScriptPhotosAndFoldersAsArguments) {
    addPhoto(QStringLiteral("one.jpg"));
    addPhoto(QStringLiteral("my photos/two.jpg"));
    addPhoto(QStringLiteral("my photos/deeper/three.jpg"));
    addFile(QStringLiteral("half.qv3"), "' Halves every photo.\r\nfx.ResizeAspect 80, 60\r\nfx.SaveFile\r\n");
    Result r = quorvex({QStringLiteral("run"), QStringLiteral("half.qv3"), QStringLiteral("one.jpg"),
                        QStringLiteral("my photos"), QStringLiteral("--out-dir"), QStringLiteral("out")},
                       m_dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))).keys(),
              (QStringList{QStringLiteral("one.jpg"), QStringLiteral("two.jpg")}));
    EXPECT_EQ(sizeOf(path(QStringLiteral("out/two.jpg"))), QSize(80, 60));

    r = quorvex({QStringLiteral("run"), QStringLiteral("half.qv3"), QStringLiteral("my photos"),
                 QStringLiteral("--recursive"), QStringLiteral("--out-dir=deep"), QStringLiteral("--plan")},
                m_dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(path(QStringLiteral("deep/two.jpg")))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(path(QStringLiteral("deep/deeper/three.jpg")))) << r.out.toStdString();

    // A sample script by its bare name.
    r = quorvex({QStringLiteral("run"), QStringLiteral("web-size.qv3"), QStringLiteral("one.jpg"),
                 QStringLiteral("--plan")},
                m_dir.path());
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(path(QStringLiteral("one.jpg")) + QStringLiteral("\n  -> ")))
        << r.out.toStdString();

    for (const QStringList& args :
         {QStringList{QStringLiteral("run"), QStringLiteral("half.qv3")},
          QStringList{QStringLiteral("run"), QStringLiteral("none.qv3"), QStringLiteral("one.jpg")},
          QStringList{QStringLiteral("run"), QStringLiteral("half.qv3"), QStringLiteral("one.jpg"),
                      QStringLiteral("--jobs")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_EQ(quorvex(args, m_dir.path()).code, 2);
    }
}

// Shards and workers split the list into slices that together take every photo exactly once.
TEST(BatchSlices, EveryPhotoIsTakenByExactlyOneShardAndWorker) {
    for (int count : {0, 1, 5, 17}) {
        for (int shards : {1, 3, 4}) {
            for (int workers : {0, 2, 3}) {
                QList<int> taken(count, 0);
                for (int k = 1; k <= shards; ++k) {
                    for (int w = 1; w <= std::max(workers, 1); ++w) {
                        qv::app::BatchOptions o;
                        o.shard = k;
                        o.shardCount = shards;
                        o.worker = workers ? w : 0;
                        o.workerCount = workers;
                        for (int i = 0; i < count; ++i)
                            taken[i] += o.takes(i, count) ? 1 : 0;
                    }
                }
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(taken[i], 1) << count << " photos, " << shards << " shards, " << workers
                                           << " workers, photo " << i;
            }
        }
    }
}

} // namespace
