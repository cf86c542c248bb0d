// Tests of the console progress line: one line per photo in a log, in-place redraws on a terminal,
// and the closing summary of a run.
#include "host/consoleprogress.h"

#include <QList>

#include <gtest/gtest.h>

using namespace qv::host;

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The fake output and clock that each test below hands to its ConsoleProgress. What the progress
// writes piles up in written, and time stands still until a test sets clockMs, so elapsed times
// and redraw throttling come out the same on every run.
struct Console {
    QByteArray written;
    qint64 clockMs = 0;

    // The write and clock callbacks capture this, so the Console must outlive the returned
    // progress and stay at its address. Each test declares the Console first, which makes it the
    // last to be destroyed.
    ConsoleProgress make(bool terminal, int width = 80) {
        ConsoleOutput out;
        out.write = [this](const QByteArray& bytes) { written += bytes; };
        out.terminal = terminal;
        out.width = width;
        return ConsoleProgress([] { return vbs::Object(); }, out, [this] { return clockMs; });
    }
};

} // namespace

TEST(ConsoleProgress, LogGetsOneLinePerPhotoOnceShownAndASummary) {
    Console console;
    ConsoleProgress progress = console.make(false);
    progress.beginRun(4);
    progress.photoStarted(QStringLiteral("\\p\\a.jpg"));
    progress.doEvents();
    EXPECT_TRUE(console.written.isEmpty()) << "nothing until the script shows the window";
    // With the clock set before show(), the line held back for a.jpg also carries the new time:
    // 65,000 ms reads as 1:05 in a photo line and as 65.0 s in the summary.
    console.clockMs = 65'000;
    progress.show();
    progress.fileWritten(QStringLiteral("\\p\\web_a.jpg"));
    progress.photoStarted(QStringLiteral("\\p\\b.jpg"));
    progress.photoStarted(QStringLiteral("\\p\\b.jpg")); // reloaded by the script: the same photo
    // A new label, doEvents() and a repeated show() must not add lines to a log while the photo
    // stays the same.
    progress.setLabelCaption(QStringLiteral("Now Converting: \\p\\b.jpg"));
    progress.doEvents();
    progress.show();
    progress.fileWritten(QStringLiteral("\\p\\web_b.jpg"));
    progress.endRun(RunEnd::Finished);
    // Paths in the platform's form.
    EXPECT_EQ(console.written, QByteArray("[1/4]  25%  1:05  /p/a.jpg\n"
                                          "[2/4]  50%  1:05  /p/b.jpg\n"
                                          "Done: 2 photos processed, 2 files written in 65.0 s.\n"));
}

TEST(ConsoleProgress, TerminalLineIsRedrawnInPlaceAndCutToTheWidth) {
    Console console;
    ConsoleProgress progress = console.make(true, 30);
    progress.beginRun(2);
    progress.show();
    progress.photoStarted(QStringLiteral("\\a\\very\\long\\folder\\name\\photo.jpg"));
    progress.doEvents(); // within 100 ms of the last draw: throttled
    // 500 ms is past the throttle interval but under a full second, so the photo line still says
    // 0:00 while the summary says 0.5 s.
    console.clockMs = 500;
    progress.photoStarted(QStringLiteral("\\b.jpg"));
    progress.endRun(RunEnd::Finished);
    const QList<QByteArray> draws = console.written.split('\r');
    ASSERT_EQ(draws.size(), 4); // before the first draw, two photos, the final redraw
    EXPECT_EQ(draws[1], QByteArray("...long/folder/name/photo.jpg\x1b[K"));
    // The escape sequence that clears the rest of the line is 3 bytes and takes no columns: 32 - 3
    // = 29, one less than the width of 30. The cut removes the front of the line, counter and
    // percentage included, so the file name survives.
    EXPECT_EQ(draws[1].size() - 3, 29);
    EXPECT_EQ(draws[2], QByteArray("[2/2] 100%  0:00  /b.jpg\x1b[K"));
    EXPECT_TRUE(draws[3].endsWith("\x1b[K\nDone: 2 photos processed, 0 files written in 0.5 s.\n"));
}

TEST(ConsoleProgress, SummarySaysWhatHappened) {
    Console console;
    ConsoleProgress progress = console.make(false);
    struct Case {
        int photoCount, started, written;
        RunEnd end;
        const char* summary;
    };
    // A photoCount of -1 is an unknown total, so the summary says "photo 1" without "of". The
    // photo named after a script error is the last one started, p2 after two starts.
    const Case cases[] = {
        {0, 0, 0, RunEnd::Finished,
         "No photo matched the file list: nothing was processed (0 files written, 0.0 s)."},
        {3, 1, 1, RunEnd::Finished, "Done: 1 photo processed, 1 file written in 0.0 s."},
        {3, 2, 1, RunEnd::ScriptError,
         "Stopped by a script error at photo 2 of 3 (p2): 1 file written in 0.0 s."},
        {3, 0, 0, RunEnd::Interrupted, "Interrupted before the first photo: 0 files written in 0.0 s."},
        {-1, 1, 0, RunEnd::ScriptError,
         "Stopped by a script error at photo 1 (p1): 0 files written in 0.0 s."},
    };
    // One progress object serves all the cases, so beginRun must clear the counts left by the case
    // before.
    for (const Case& c : cases) {
        progress.beginRun(c.photoCount);
        for (int i = 1; i <= c.started; ++i)
            progress.photoStarted(QStringLiteral("p%1").arg(i));
        for (int i = 0; i < c.written; ++i)
            progress.fileWritten(QStringLiteral("out%1").arg(i));
        EXPECT_EQ(progress.summaryText(c.end), QString::fromUtf8(c.summary));
    }
    // 3,725,000 ms is 3725 s, or 3600 + 2 * 60 + 5.
    EXPECT_EQ(formatElapsed(3'725'000), QStringLiteral("1:02:05"));
}

TEST(ConsoleProgress, SummaryCountsDistinctFilesAndNamesThoseWrittenAgain) {
    Console console;
    ConsoleProgress progress = console.make(false);
    // Nine photos saved to one name; a tenth to a name of its own, twice.
    progress.beginRun(10);
    for (int i = 1; i <= 9; ++i) {
        progress.photoStarted(QStringLiteral("\\p\\%1.jpg").arg(i));
        progress.fileWritten(QStringLiteral("\\out\\x.jpg"));
    }
    progress.photoStarted(QStringLiteral("\\p\\10.jpg"));
    progress.fileWritten(QStringLiteral("\\out\\ten.jpg"));
    progress.fileWritten(QStringLiteral("\\out\\ten.jpg"));
    EXPECT_EQ(
        progress.summaryText(RunEnd::Finished),
        QStringLiteral("Done: 10 photos processed, 2 files written in 0.0 s. Written more than once, each "
                       "save replacing the one before: /out/x.jpg (9 times), /out/ten.jpg (2 times)."));

    // Control characters in a name reach the terminal escaped, never raw.
    progress.beginRun(1);
    // The log mode chosen above matters here: a terminal redraw writes escape bytes of its own,
    // which would fail the check for none.
    progress.show();
    progress.photoStarted(QStringLiteral("\\p\\a\x1b[2Jb\n.jpg"));
    progress.endRun(RunEnd::Interrupted);
    EXPECT_FALSE(console.written.contains('\x1b')) << console.written.constData();
    EXPECT_TRUE(console.written.contains("/p/a\\e[2Jb\\n.jpg")) << console.written.constData();
}
