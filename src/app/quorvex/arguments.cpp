// Parsing of the quorvex program's arguments into options and the CommandLine.
#include "app/quorvex/arguments.h"

#include "support/paths.h"

#include <QFileInfo>

#include <algorithm>

namespace qv::app {

const QList<OptionSpec>& knownOptions() {
    static const QList<OptionSpec> options = {
        {QStringLiteral("to-script"), QStringLiteral("print the CommandLine translated into script lines")},
        {QStringLiteral("to-commandline"),
         QStringLiteral("print the script file named by the rest as a CommandLine")},
        {QStringLiteral("dry-run"),
         QStringLiteral("print the run script the CommandLine assembles; run nothing")},
        {QStringLiteral("yes"),
         QStringLiteral("with --dry-run: answer the save question with Yes (default No)")},
        {QStringLiteral("version"), QStringLiteral("print the program version")},
        {QStringLiteral("help"), QStringLiteral("print this help")},
    };
    return options;
}

QString readOption(const QStringList& arguments, qsizetype& i, const QList<OptionSpec>& known,
                   QMap<QString, QString>& options) {
    const QString body = arguments[i].mid(2);
    const qsizetype eq = body.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? body : body.left(eq);
    const auto spec =
        std::find_if(known.begin(), known.end(), [&](const OptionSpec& s) { return s.name == name; });
    if (spec == known.end()) return QStringLiteral("unknown option --%1").arg(name);
    if (!spec->takesValue && eq >= 0) return QStringLiteral("option --%1 takes no value").arg(name);
    if (spec->takesValue && eq < 0 && i + 1 >= arguments.size())
        return QStringLiteral("option --%1 needs a value (--%1=VALUE or --%1 VALUE)").arg(name);
    options.insert(name, !spec->takesValue ? QString() : eq >= 0 ? body.mid(eq + 1) : arguments[++i]);
    return {};
}

ParsedArguments parseArguments(const QStringList& arguments, const QList<OptionSpec>& known) {
    ParsedArguments parsed;
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (!arg.startsWith(QLatin1String("--"))) break;
        if (arg == QLatin1String("--")) {
            ++i;
            break;
        }
        parsed.error = readOption(arguments, i, known, parsed.options);
        if (!parsed.error.isEmpty()) return parsed;
    }
    const bool afterSeparator = i > 0 && arguments[i - 1] == QLatin1String("--");
    const QStringList rest = arguments.mid(i);
    parsed.commandLine = rest.join(QLatin1Char(' '));
    parsed.rest = rest;
    if (afterSeparator || rest.isEmpty()) return parsed;
    if (rest.front() == QLatin1String("run")) {
        parsed.request = Request::FrontEnd;
    } else if (rest.size() == 1 &&
               (rest.front() == QLatin1String("-h") || rest.front() == QLatin1String("-help"))) {
        parsed.request = Request::Usage;
    } else if (rest.size() == 1 && rest.front().endsWith(QLatin1String(".qv3"), Qt::CaseInsensitive) &&
               QFileInfo(rest.front()).isFile()) {
        parsed.request = Request::OpenScript;
        parsed.scriptFile = QFileInfo(rest.front()).absoluteFilePath();
    }
    return parsed;
}

QString helpText(const QList<OptionSpec>& options) {
    QString text =
        QStringLiteral(
            "Usage: quorvex [OPTIONS] [--] COMMANDLINE\n"
            "       quorvex [OPTIONS] SCRIPT.qv3\n\n"
            "%1 runs a CommandLine over photos, for example\n"
            "  quorvex '/files:\\home\\me\\a.jpg;b.jpg /fx.ResizeAspect 800, 600 "
            "/fx.SaveFileNameAddPrefix \"web_\" /fx.SaveFile /exit'\n"
            "writes web_a.jpg and web_b.jpg beside the photos; a script that keeps the save name "
            "overwrites its photos.\n\n"
            "A CommandLine is a row of switches, each from a \"/\" to the next \"/\":\n"
            "  /files:A;B;...        photos to process; a bare name is looked up in the folder of the entry "
            "before\n"
            "  /folder:F;...         the photos directly inside each folder (/folderall: with subfolders)\n"
            "  /fx.STATEMENT         a statement on FX, e.g. /fx.Resize 640, 480\n"
            "  /progress.STATEMENT   a statement on the progress window\n"
            "  /cmd:STATEMENT        any other statement, e.g. /cmd:If fx.ImagWidth > 2000 Then "
            "fx.ResizePercent 50\n"
            "  /loadqv3script:FILE   include a script file; a sample script by its bare name "
            "(/loadqv3script:web-size.qv3)\n"
            "  /loadcmdscript:FILE   include a command file\n"
            "  /scriptfile:FILE      use FILE as the run template\n"
            "  /exit                 end the program after the run\n"
            "Paths inside a CommandLine are written with \"\\\" (\\home\\me\\a.jpg), because \"/\" starts a "
            "new switch;\n"
            "no statement can hold a \"/\": write it as Chr(47) in text.\n\n"
            "Arguments: leading \"--\" arguments are options; then a first argument \"run\" starts the "
            "conventional\n"
            "front end (quorvex run SCRIPT.qv3 FILE|FOLDER... [OPTIONS]); a single\n"
            "existing .qv3 file opens in the window; \"-h\" or "
            "\"-help\"\n"
            "alone print this usage (status 2); anything else is the CommandLine, the arguments joined with "
            "one\n"
            "blank (after a lone \"--\" always).\n"
            "Exit status: 0 done, 1 script error, 2 unusable arguments or no photo matched, 130 Ctrl+C, "
            "143 terminated.\n"
            "The whole syntax: docs/commandline.md (installed in share/doc/quorvex) and quorvex(1).\n\n"
            "Options:\n")
            .arg(support::applicationTitle());
    for (const OptionSpec& o : options) {
        const QString name = o.takesValue ? o.name + QStringLiteral("=VALUE") : o.name;
        text += QStringLiteral("  --%1%2\n").arg(name.leftJustified(18), o.help);
    }
    return text;
}

} // namespace qv::app
