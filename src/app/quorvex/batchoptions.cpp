// Reading and checking the batch options, and the slices of the photo list that --shard and --jobs give.
#include "app/quorvex/batchoptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qv::app {

QList<OptionSpec> batchOptionSpecs() {
    return {
        {QStringLiteral("out-dir"),
         QStringLiteral("save into DIR (created when missing) under the script's names"), true},
        {QStringLiteral("if-exists"),
         QStringLiteral("skip, rename (\"name (2).jpg\") or overwrite (default)"), true},
        {QStringLiteral("keep-going"), QStringLiteral("report a failing photo and go on with the next")},
        {QStringLiteral("log"), QStringLiteral("write one CSV row per photo into FILE"), true},
        {QStringLiteral("plan"), QStringLiteral("print each photo's targets, write nothing; status 1 on a "
                                                "clash")},
        {QStringLiteral("jobs"), QStringLiteral("N worker processes (default 1)"), true},
        {QStringLiteral("shard"), QStringLiteral("K/N: only the K-th of N slices of the photo list"), true},
        {QStringLiteral("strip-metadata"), QStringLiteral("save every photo without its metadata")},
        {QStringLiteral("recursive"), QStringLiteral("run: folders with their subfolders")},
        {QStringLiteral("worker"), QStringLiteral("(internal) W/N: one worker process of --jobs"), true},
    };
}

namespace {

bool parseSlice(const QString& text, int& k, int& n) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,6})/([0-9]{1,6})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return false;
    k = m.captured(1).toInt();
    n = m.captured(2).toInt();
    return n >= 1 && k >= 1 && k <= n;
}

} // namespace

BatchOptions batchOptions(const ParsedArguments& arguments, QString& error) {
    BatchOptions o;
    error.clear();
    for (const OptionSpec& spec : batchOptionSpecs())
        if (spec.name != QLatin1String("recursive") && arguments.has(spec.name)) o.active = true;
    if (arguments.has(QStringLiteral("out-dir"))) {
        const QString dir = arguments.options.value(QStringLiteral("out-dir"));
        if (dir.isEmpty()) error = QStringLiteral("--out-dir needs a folder");
        o.rules.outDir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    }
    if (arguments.has(QStringLiteral("if-exists"))) {
        const QString v = arguments.options.value(QStringLiteral("if-exists"));
        if (v == QLatin1String("skip"))
            o.rules.ifExists = effects::IfExists::Skip;
        else if (v == QLatin1String("rename"))
            o.rules.ifExists = effects::IfExists::Rename;
        else if (v == QLatin1String("overwrite"))
            o.rules.ifExists = effects::IfExists::Overwrite;
        else
            error = QStringLiteral("--if-exists takes skip, rename or overwrite, not \"%1\"").arg(v);
    }
    o.keepGoing = arguments.has(QStringLiteral("keep-going"));
    o.rules.plan = arguments.has(QStringLiteral("plan"));
    if (arguments.has(QStringLiteral("strip-metadata"))) o.rules.stripMetadata = effects::MetadataStrip::All;
    if (arguments.has(QStringLiteral("log"))) {
        const QString file = arguments.options.value(QStringLiteral("log"));
        if (file.isEmpty()) error = QStringLiteral("--log needs a file");
        o.logFile = QFileInfo(file).absoluteFilePath();
    }
    if (arguments.has(QStringLiteral("jobs"))) {
        bool ok = false;
        o.jobs = arguments.options.value(QStringLiteral("jobs")).toInt(&ok);
        if (!ok || o.jobs < 1 || o.jobs > 1024)
            error = QStringLiteral("--jobs takes a number from 1 to 1024");
    }
    if (arguments.has(QStringLiteral("shard")) &&
        !parseSlice(arguments.options.value(QStringLiteral("shard")), o.shard, o.shardCount))
        error = QStringLiteral("--shard takes K/N with 1 <= K <= N, for example --shard 2/4");
    if (arguments.has(QStringLiteral("worker")) &&
        !parseSlice(arguments.options.value(QStringLiteral("worker")), o.worker, o.workerCount))
        error = QStringLiteral("--worker takes W/N");
    return o;
}

bool BatchOptions::takes(int position, int count) const {
    const qint64 from = qint64(shard - 1) * count / shardCount;
    const qint64 to = qint64(shard) * count / shardCount;
    if (position < from || position >= to) return false;
    return workerCount == 0 || (position - from) % workerCount == worker - 1;
}

} // namespace qv::app
