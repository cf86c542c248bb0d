// Run-script assembly: template choice, folder expansion, the ProcessEffects calls and the effects code.
#include "runscriptassembler.h"

#include "commandline.h"
#include "filehelpers.h"
#include "paths.h"

#include <QStringList>

namespace qv::engine {

using namespace qv::support;

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString MainMarker = QStringLiteral("'{MainCode}'");
const QString EffectsMarker = QStringLiteral("'{EffectsScript}'");

QString saveQuestionText() {
    return QStringLiteral("Possible Error: fx.savefile is never called.") + CrLf + CrLf +
           QStringLiteral(
               "Any image conversion settings you process will not be saved unless /fx.savefile is "
               "added into command line.") +
           CrLf + QStringLiteral("Would you like to automatically add /fx.savefile to the command line now?");
}

// The image files of the folders listed in the value of switchName, each followed by ";".
QString expandFolders(const QString& cmd, const QString& switchName, bool recursive) {
    QString out;
    const std::optional<QString> value = switchValue(cmd, switchName);
    if (!value) return out;
    for (const QString& piece : value->split(QLatin1Char(';'))) {
        const QString folder = piece.trimmed();
        if (!DirExists(folder)) continue;
        for (const QString& path : FindFiles(folder, imageTypeList(), recursive))
            out += path + QLatin1Char(';');
    }
    return out;
}

// One ProcessEffects line per existing file of the list; a name that is no file by itself is looked
// up in the folder of the entry before it.
QString buildMainCode(const QString& list, int& photoCount) {
    QString mainCode;
    QString lastFolder;
    for (QString entry : (list + QLatin1Char(';')).split(QLatin1Char(';'))) {
        if (!FileExists(entry)) {
            const QString candidate = AddBackslash(lastFolder) + entry;
            entry = FileExists(candidate) ? candidate : QString();
        }
        if (!entry.isEmpty()) lastFolder = SplitPath(entry, 1);
        if (FileExists(entry)) {
            mainCode += QStringLiteral("ProcessEffects ") + scriptStringLiteral(entry) + CrLf;
            ++photoCount;
        }
    }
    return mainCode;
}

// The effects code: one line per statement switch, in CommandLine order.
QString buildEffects(const QString& cmd, QList<EffectLine>& lines) {
    QString effects;
    const QStringList bodies = (cmd + QLatin1Char('/')).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        const QString& body = bodies[i];
        QString statement;
        if (body.left(3).toLower() == QLatin1String("fx.") ||
            body.left(9).toLower() == QLatin1String("progress."))
            statement = body;
        else if (body.left(4).toLower() == QLatin1String("cmd:"))
            statement = body.mid(4);
        else
            continue;
        effects += statement + CrLf;
        lines.append({0, statement, (i > 0 ? QStringLiteral("/") : QString()) + body});
    }
    return effects;
}

} // namespace

QString scriptStringLiteral(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QStringLiteral("\"\"");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\" & Chr(%1) & \"").arg(c.unicode());
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

AssembledRun AssembleRunScript(const QString& commandLine, UserInterface& ui,
                               const AssemblyOptions& options) {
    AssembledRun run;
    QString cmd = commandLine;

    QString templateText;
    if (const std::optional<QString> file = switchValue(cmd, QStringLiteral("/scriptfile:"));
        file && FileExists(*file))
        templateText = ReadScriptFile(*file);

    if (!containsNoCase(cmd, QStringLiteral("/cmd:progress.")) &&
        !containsNoCase(cmd, QStringLiteral("/progress.")))
        cmd += QStringLiteral(" /progress.show");

    if (templateText.isEmpty()) {
        const QString path = options.defaultTemplate.isEmpty()
                                 ? AddBackslash(programFolder()) + QStringLiteral("Data\\template.txt")
                                 : options.defaultTemplate;
        if (FileExists(path)) templateText = ReadScriptFile(path);
    }

    const QString folderFiles = expandFolders(cmd, QStringLiteral("/folder:"), false) +
                                expandFolders(cmd, QStringLiteral("/folderall:"), true);

    const bool hasMainMarker = containsNoCase(templateText, MainMarker);
    const bool hasEffectsMarker = containsNoCase(templateText, EffectsMarker);

    QString mainCode;
    const std::optional<QString> files = switchValue(cmd, QStringLiteral("/files:"));
    const bool writeMain = hasMainMarker && (files || !folderFiles.isEmpty());
    if (writeMain) {
        QString list = files.value_or(QString());
        if (!folderFiles.isEmpty()) list += QLatin1Char(';') + folderFiles;
        mainCode = buildMainCode(list, run.photoCount);
    }

    QString effects;
    if (hasEffectsMarker) {
        if (containsNoCase(cmd, QStringLiteral("/exit")) &&
            !containsNoCase(cmd, QStringLiteral("/fx.savefile"))) {
            const Answer answer = ui.messageBox(saveQuestionText(), QStringLiteral("Possible Error"),
                                                Buttons::YesNoCancel, Icon::None);
            if (answer == Answer::Yes)
                cmd.replace(QStringLiteral("/exit"), QStringLiteral("/fx.savefile /exit"),
                            Qt::CaseInsensitive);
        }
        effects = buildEffects(cmd, run.effects);
    }

    // Both markers are replaced in one pass over the template, so a marker's text inside an inserted
    // path or statement is never taken for a marker.
    QString script;
    qsizetype from = 0;
    for (;;) {
        const qsizetype mainAt = writeMain ? templateText.indexOf(MainMarker, from, Qt::CaseInsensitive) : -1;
        const qsizetype effectsAt =
            hasEffectsMarker ? templateText.indexOf(EffectsMarker, from, Qt::CaseInsensitive) : -1;
        if (mainAt < 0 && effectsAt < 0) break;
        const bool isMain = effectsAt < 0 || (mainAt >= 0 && mainAt < effectsAt);
        const qsizetype at = isMain ? mainAt : effectsAt;
        script += QStringView(templateText).mid(from, at - from);
        if (isMain) {
            script += mainCode;
            from = at + MainMarker.size();
        } else {
            if (run.effectsStartLine == 0) run.effectsStartLine = int(script.count(QLatin1Char('\n'))) + 1;
            script += effects;
            from = at + EffectsMarker.size();
        }
    }
    script += QStringView(templateText).mid(from);

    // A statement may hold a lone line feed (only CR LF pairs are removed from a CommandLine).
    int line = run.effectsStartLine;
    for (EffectLine& e : run.effects) {
        e.scriptLine = line;
        line += 1 + int(e.statement.count(QLatin1Char('\n')));
    }
    run.script = script;
    run.commandLine = cmd;
    return run;
}

} // namespace qv::engine
