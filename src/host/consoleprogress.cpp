// The console progress line: drawing, throttling and the run summary.
#include "host/consoleprogress.h"

#include "support/paths.h"

#include <QStringList>

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qv::host {

namespace {
// Turns the notifications of a run into console output: the start of a run resets the counters,
// each new photo or finished save updates them, and the end closes the open line and prints the
// summary. All drawing of the progress line goes through redraw, which overwrites one line on a
// terminal and prints one line per photo elsewhere. That line needs both a shown window and a
// started photo, but the summary is written in any case. Throttling and elapsed times read the
// same clock.
constexpr qint64 RedrawIntervalMs = 100;

// Keeps the end of the text, because the path stands last: 20 characters at width 10 become "..."
// and the last 7. A width of 3 or less has no room for text after the dots, so the text is
// returned whole.
QString elide(const QString& text, int width) {
    if (width <= 3 || text.size() <= width) return text;
    return QStringLiteral("...") + text.right(width - 3);
}
} // namespace

ConsoleOutput ConsoleOutput::standardError() {
    ConsoleOutput out;
    out.write = [](const QByteArray& bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    };
    out.terminal = ::isatty(STDERR_FILENO) == 1;
    winsize ws{};
    // If the size cannot be read or is reported as 0 columns, the default width of 80 stays.
    if (out.terminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) out.width = ws.ws_col;
    return out;
}

QString formatElapsed(qint64 milliseconds) {
    const qint64 seconds = milliseconds / 1000;
    // 3,725,000 ms is 3725 s, so h = 1, m = 62 % 60 = 2 and s = 5, giving "1:02:05". Part seconds
    // are dropped: 59,999 ms shows as "0:59".
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0) return QString::asprintf("%lld:%02lld:%02lld", h, m, s);
    return QString::asprintf("%lld:%02lld", m, s);
}

ConsoleProgress::ConsoleProgress(EngineFactory engineFactory, ConsoleOutput output, Clock clock)
    : m_engineFactory(std::move(engineFactory)), m_out(std::move(output)), m_clock(std::move(clock)),
      m_caption(QString::fromLatin1(progresslayout::Caption)),
      m_label(QString::fromLatin1(progresslayout::LabelCaption)),
      m_geometry(0, 0, progresslayout::ClientWidth, progresslayout::ClientHeight) {
    // Calling an empty std::function throws, so a missing writer is replaced by the one for
    // stderr; terminal and width stay as the caller gave them.
    if (!m_out.write) m_out.write = ConsoleOutput::standardError().write;
    m_timer.start();
}

qint64 ConsoleProgress::now() const {
    return m_clock ? m_clock() : m_timer.elapsed();
}

vbs::Object ConsoleProgress::engineObject() {
    // The engine is made on first request and then kept, which gives scripts the same object from
    // run to run; beginRun must not clear it.
    if (!m_engine && m_engineFactory) m_engine = m_engineFactory();
    return m_engine;
}

void ConsoleProgress::show() {
    m_visible = true;
    redraw(false);
}

void ConsoleProgress::setLabelCaption(const QString& caption) {
    m_label = caption;
    // The label is not part of the progress line; the redraw only brings the elapsed time up to
    // date.
    redraw(false);
}

void ConsoleProgress::beginRun(int photoCount) {
    m_photoCount = photoCount;
    m_started = m_printedPhoto = 0;
    m_writtenFiles.clear();
    m_writeCounts.clear();
    m_current.clear();
    m_runStart = now();
    // -1 means nothing has been drawn in this run, so the throttle cannot hold back the first
    // line.
    m_lastDraw = -1;
    m_lineOpen = false;
}

void ConsoleProgress::photoStarted(const QString& path) {
    // A script that reloads its photo (FX.filename = FX.filename) is still on the same photo.
    if (m_started > 0 && path == m_current) return;
    // Only a repeat of the current path is skipped: loading A, B, A counts 3, so the count can
    // pass m_photoCount.
    ++m_started;
    m_current = path;
    redraw(true);
}

QString ConsoleProgress::progressText() const {
    QString text;
    if (m_photoCount > 0) {
        // Counts photos started, not finished: 3 of 8 gives 37%, and the last photo already shows
        // 100%. The product is taken in 64 bits so that it cannot overflow, and min() holds the
        // result at 100.
        const int percent = int(qint64(std::min(m_started, m_photoCount)) * 100 / m_photoCount);
        text = QString::asprintf("[%d/%d] %3d%%", m_started, m_photoCount, percent);
    } else {
        text = QString::asprintf("[%d]", m_started);
    }
    text += QStringLiteral("  ") + formatElapsed(now() - m_runStart);
    if (!m_current.isEmpty()) text += QStringLiteral("  ") + support::displayPath(m_current);
    return text;
}

void ConsoleProgress::redraw(bool force) {
    if (!m_visible || m_started == 0) return;
    if (m_out.terminal) {
        const qint64 t = now();
        if (!force && m_lastDraw >= 0 && t - m_lastDraw < RedrawIntervalMs) return;
        m_lastDraw = t;
        // One column is kept free: writing the last column makes some terminals wrap at once.
        m_out.write("\r" + elide(progressText(), m_out.width - 1).toUtf8() + "\x1b[K");
        m_lineOpen = true;
    } else if (m_printedPhoto != m_started) {
        // Remembering the photo keeps repeated calls, such as those from doEvents, from adding
        // further lines to a log.
        m_printedPhoto = m_started;
        m_out.write(progressText().toUtf8() + "\n");
    }
}

void ConsoleProgress::fileWritten(const QString& path) {
    // operator[] inserts a missing path with count 0 and the old count is compared, so only the
    // first save adds the path to the list.
    if (m_writeCounts[path]++ == 0) m_writtenFiles.append(path);
}

QString ConsoleProgress::summaryText(RunEnd end) const {
    const QString time = QString::number(double(now() - m_runStart) / 1000.0, 'f', 1) + QStringLiteral(" s");
    const qsizetype written = m_writtenFiles.size();
    const QString files = written == 1 ? QStringLiteral("1 file written")
                                       : QString::number(written) + QStringLiteral(" files written");
    // Files saved more than once: each save replaced the one before, so they hold only the last.
    QStringList again;
    for (const QString& path : m_writtenFiles)
        if (const int n = m_writeCounts.value(path); n > 1)
            again << QStringLiteral("%1 (%2 times)").arg(support::displayPath(path)).arg(n);
    QString rewritten;
    if (!again.isEmpty()) {
        constexpr qsizetype Named = 3;
        const qsizetype more = again.size() - Named;
        // With five such files, more is 2: three are named, followed by "2 more".
        if (more > 0) again = again.mid(0, Named) << QStringLiteral("%1 more").arg(more);
        rewritten = QStringLiteral(" Written more than once, each save replacing the one before: %1.")
                        .arg(again.join(QStringLiteral(", ")));
    }
    // Only a count of exactly 0 means an empty list; -1, for a script without an assembly, gets
    // the usual "Done" text.
    if (m_photoCount == 0 && m_started == 0 && end == RunEnd::Finished)
        return QStringLiteral("No photo matched the file list: nothing was processed (%1, %2).")
            .arg(files, time);
    const auto photos = [](int n) {
        return n == 1 ? QStringLiteral("1 photo") : QString::number(n) + QStringLiteral(" photos");
    };
    switch (end) {
    case RunEnd::Finished:
        return QStringLiteral("Done: %1 processed, %2 in %3.").arg(photos(m_started), files, time) +
               rewritten;
    case RunEnd::ScriptError:
    case RunEnd::Interrupted: {
        const QString why = end == RunEnd::ScriptError ? QStringLiteral("Stopped by a script error")
                                                       : QStringLiteral("Interrupted");
        QString where;
        if (m_started > 0) {
            where = m_photoCount > 0 ? QStringLiteral(" at photo %1 of %2").arg(m_started).arg(m_photoCount)
                                     : QStringLiteral(" at photo %1").arg(m_started);
            where += QStringLiteral(" (%1)").arg(support::displayPath(m_current));
        } else {
            where = QStringLiteral(" before the first photo");
        }
        // One arg() call fills all four places in a single pass, so a "%3" within the file name in
        // where is not taken for a placeholder.
        return QStringLiteral("%1%2: %3 in %4.").arg(why, where, files, time) + rewritten;
    }
    }
    return {};
}

void ConsoleProgress::endRun(RunEnd end) {
    if (m_lineOpen) {
        // Forced, so that the closing state is shown even within the throttle interval. If the
        // window was hidden meanwhile this draws nothing, and the line break below still ends the
        // open line.
        redraw(true);
        m_out.write("\n");
        m_lineOpen = false;
    }
    m_out.write(summaryText(end).toUtf8() + "\n");
}

} // namespace qv::host
