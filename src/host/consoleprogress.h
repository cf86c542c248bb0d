// The progress window of console mode: a progress line on stderr and a one-line summary per run.
#pragma once

#include "host/progress.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>

#include <functional>

namespace qv::host {

// Where the progress line goes. On a terminal the line is redrawn in place (carriage return and
// erase to the end of the line) and cut to the terminal's width; elsewhere (a log file, a pipe)
// each photo gets a line of its own, so the output stays readable.
struct ConsoleOutput {
    std::function<void(const QByteArray&)> write; // default: stderr
    bool terminal = false;
    int width = 80;

    // stderr, with terminal and width taken from it.
    static ConsoleOutput standardError();
};

// Progress in console mode. Showing the "window" switches the progress line on; the line tells the
// photo being converted out of the count the assembly reported, the percentage, the elapsed time
// and the file. The window's other members (caption, label, geometry) are kept so scripts can read
// back what they set. Redraws on a terminal are limited to ten a second.
class ConsoleProgress : public Progress {
public:
    using EngineFactory = std::function<vbs::Object()>;
    using Clock = std::function<qint64()>; // milliseconds since some fixed point

    explicit ConsoleProgress(EngineFactory engineFactory,
                             ConsoleOutput output = ConsoleOutput::standardError(), Clock clock = {});

    void show() override;
    void hide() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }
    QString caption() const override { return m_caption; }
    void setCaption(const QString& caption) override { m_caption = caption; }
    QString labelCaption() const override { return m_label; }
    void setLabelCaption(const QString& caption) override;
    QRect geometryTwips() const override { return m_geometry; }
    void setGeometryTwips(const QRect& rect) override { m_geometry = rect; }
    void doEvents() override { redraw(false); }
    vbs::Object engineObject() override;

    void beginRun(int photoCount) override;
    void photoStarted(const QString& path) override;
    void fileWritten(const QString& path) override;
    void endRun(RunEnd end) override;

    // The progress line for the current state, without terminal control characters.
    QString progressText() const;
    // The closing line of a run: photos processed, distinct files written (naming those written more
    // than once), the time. Paths in the platform's form, terminal-safe.
    QString summaryText(RunEnd end) const;

private:
    void redraw(bool force);
    qint64 now() const;

    EngineFactory m_engineFactory;
    vbs::Object m_engine;
    ConsoleOutput m_out;
    Clock m_clock;
    QElapsedTimer m_timer;

    bool m_visible = false;
    QString m_caption;
    QString m_label;
    QRect m_geometry;

    int m_photoCount = -1;
    int m_started = 0;
    QList<QString> m_writtenFiles;     // each file written, once, in the order of its first save
    QHash<QString, int> m_writeCounts; // saves per file
    QString m_current;
    qint64 m_runStart = 0;
    qint64 m_lastDraw = -1;
    int m_printedPhoto = 0;  // the photo whose line was printed last (non-terminal output)
    bool m_lineOpen = false; // a terminal line is on screen without its line break
};

// "m:ss", or "h:mm:ss" from an hour on.
QString formatElapsed(qint64 milliseconds);

} // namespace qv::host
