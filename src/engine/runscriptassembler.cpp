// Run-script assembly: template choice, folder expansion, the ProcessEffects calls and the effects code.
#include "engine/runscriptassembler.h"

#include "engine/commandline.h"
#include "support/filehelpers.h"
#include "support/paths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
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

void tell(const AssemblyOptions& options, const QString& text) {
    if (options.note) options.note(QStringLiteral("quorvex: ") + text);
}

// slashPathNote for the first occurrence of the value switch name in cmd.
QString valueNote(const QString& cmd, const QString& name) {
    const qsizetype at = cmd.indexOf(name, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : slashPathNote(name, cmd.mid(at + name.size()));
}

// The files a folder scan takes: the image types of the list, then the further types the imaging engine
// reads.
QString folderScanTypes() {
    return imageTypeList() + QStringLiteral(";*.webp;*.heic;*.avif;*.jxl");
}

// The canonical path of an existing file (system form), the key under which it is listed once.
QString fileKey(const QString& path) {
    return QFileInfo(toNativePath(withoutTrailingBlanks(path))).canonicalFilePath();
}

// A file found in a folder of /folder: or /folderall:, with its fileKey (resolved once per file).
struct FolderFile {
    QString path;
    QString key;
};

// The image files of the folders listed in the value of switchName, in order, each file once.
void expandFolders(const QString& cmd, const QString& switchName, bool recursive, QList<FolderFile>& out,
                   QSet<QString>& listed, QHash<QString, QString>& bases, const AssemblyOptions& options) {
    const std::optional<QString> value = switchValue(cmd, switchName);
    if (!value) return;
    if (const QString note = valueNote(cmd, switchName); !note.isEmpty()) tell(options, note);
    for (const QString& piece : value->split(QLatin1Char(';'))) {
        const QString folder = piece.trimmed();
        if (!DirExists(folder)) {
            if (!folder.isEmpty()) tell(options, QStringLiteral("no folder %1").arg(displayPath(folder)));
            continue;
        }
        for (const QString& path : FindFiles(folder, folderScanTypes(), recursive)) {
            const QString key = fileKey(path);
            if (listed.contains(key)) continue;
            listed.insert(key);
            if (SplitPath(path, 2).contains(QLatin1Char(';')))
                tell(options,
                     QStringLiteral("left out %1: a \";\" in a file name cannot stand in the file list")
                         .arg(displayPath(path)));
            else {
                out.append({path, key});
                if (recursive) bases.insert(path, folder);
            }
        }
    }
}

// One ProcessEffects line per existing file of the list; a name that is no file by itself is looked
// up in the folder of the entry before it. The folder files follow, those the list named left out.
QString buildMainCode(const QString& list, const QList<FolderFile>& folderFiles,
                      const QHash<QString, QString>& bases, AssembledRun& run,
                      const AssemblyOptions& options) {
    QString mainCode;
    QString lastFolder;
    QSet<QString> listed;
    const auto add = [&](const QString& entry) {
        mainCode += QStringLiteral("ProcessEffects ") + scriptStringLiteral(entry) + CrLf;
        ++run.photoCount;
        run.photos.append({entry, bases.value(entry)});
    };
    for (QString entry : (list + QLatin1Char(';')).split(QLatin1Char(';'))) {
        const QString written = entry;
        if (!FileExists(entry)) {
            const QString candidate = AddBackslash(lastFolder) + entry;
            entry = FileExists(candidate) ? candidate : QString();
        }
        if (!entry.isEmpty()) lastFolder = SplitPath(entry, 1);
        if (FileExists(entry)) {
            listed.insert(fileKey(entry));
            add(entry);
        } else if (!written.trimmed().isEmpty()) {
            tell(options, QStringLiteral("no photo %1%2")
                              .arg(displayPath(written.trimmed()),
                                   lastFolder.isEmpty() || written.startsWith(QLatin1Char('\\'))
                                       ? QString()
                                       : QStringLiteral(" (nor in %1)").arg(displayPath(lastFolder))));
        }
    }
    for (const FolderFile& file : folderFiles)
        if (!listed.contains(file.key)) add(file.path);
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
    if (const std::optional<QString> file = switchValue(cmd, QStringLiteral("/scriptfile:"))) {
        if (FileExists(*file))
            templateText = ReadScriptFile(*file);
        else if (const QString note = valueNote(cmd, QStringLiteral("/scriptfile:")); !note.isEmpty())
            tell(options, note);
        else
            tell(options, QStringLiteral("no template file %1: the default template is used")
                              .arg(displayPath(file->trimmed())));
    }

    if (!containsNoCase(cmd, QStringLiteral("/cmd:progress.")) &&
        !containsNoCase(cmd, QStringLiteral("/progress.")))
        cmd += QStringLiteral(" /progress.show");

    if (templateText.isEmpty()) {
        const QString path = options.defaultTemplate.isEmpty()
                                 ? AddBackslash(programFolder()) + QStringLiteral("Data\\template.txt")
                                 : options.defaultTemplate;
        if (FileExists(path)) templateText = ReadScriptFile(path);
    }

    QList<FolderFile> folderFiles;
    QSet<QString> folderListed;
    QHash<QString, QString> bases;
    expandFolders(cmd, QStringLiteral("/folder:"), false, folderFiles, folderListed, bases, options);
    expandFolders(cmd, QStringLiteral("/folderall:"), true, folderFiles, folderListed, bases, options);

    const bool hasMainMarker = containsNoCase(templateText, MainMarker);
    static const QRegularExpression mainOfCalls(
        QStringLiteral(
            "^[ \\t]*Sub[ \\t]+Main[ \\t]*(\\([ \\t]*\\))?[ \\t]*\\r?\\n[ \\t]*'\\{MainCode\\}'[ \\t]*"
            "\\r?\\n[ \\t]*End[ \\t]+Sub\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    run.mainOnlyProcessesPhotos = mainOfCalls.match(templateText).hasMatch();
    const bool hasEffectsMarker = containsNoCase(templateText, EffectsMarker);

    QString mainCode;
    const std::optional<QString> files = switchValue(cmd, QStringLiteral("/files:"));
    if (files)
        if (const QString note = valueNote(cmd, QStringLiteral("/files:")); !note.isEmpty())
            tell(options, note);
    run.listsPhotos = files || switchValue(cmd, QStringLiteral("/folder:")) ||
                      switchValue(cmd, QStringLiteral("/folderall:"));
    const bool writeMain = hasMainMarker && (files || !folderFiles.isEmpty());
    if (writeMain) mainCode = buildMainCode(files.value_or(QString()), folderFiles, bases, run, options);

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
