// Scripted user-interface test double: records calls and plays back queued answers.
#include "support/scripteduserinterface.h"

namespace qv::support {

QList<ScriptedUserInterface::Call> ScriptedUserInterface::callsOf(const QString& kind) const {
    QList<Call> out;
    for (const Call& c : m_calls)
        if (c.kind == kind) out.append(c);
    return out;
}

void ScriptedUserInterface::clear() {
    m_calls.clear();
    m_answers.clear();
    m_files.clear();
    m_folders.clear();
    m_inputs.clear();
}

Answer ScriptedUserInterface::messageBox(const QString& text, const QString& title, Buttons buttons,
                                         Icon icon) {
    m_calls.append({QStringLiteral("messageBox"), {text, title}, buttons, icon});
    if (!m_answers.isEmpty()) return m_answers.dequeue();
    switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::RetryCancel: return Answer::Cancel;
    case Buttons::AbortRetryIgnore: return Answer::Ignore;
    case Buttons::Ok: break;
    }
    return Answer::Ok;
}

QStringList ScriptedUserInterface::openFileDialog(const QString& filter, const QString& defaultExt,
                                                  const QString& initialFolder, DialogFlags flags,
                                                  int bufferLength) {
    Call call{QStringLiteral("openFileDialog"),
              {filter, defaultExt, initialFolder, QString::number(bufferLength)}};
    call.flags = flags;
    m_calls.append(call);
    return m_files.isEmpty() ? QStringList() : m_files.dequeue();
}

QString ScriptedUserInterface::saveFileDialog(const QString& filter, const QString& defaultExt,
                                              const QString& initialFolder, DialogFlags flags) {
    Call call{QStringLiteral("saveFileDialog"), {filter, defaultExt, initialFolder}};
    call.flags = flags;
    m_calls.append(call);
    if (m_files.isEmpty()) return {};
    const QStringList files = m_files.dequeue();
    return files.isEmpty() ? QString() : files.front();
}

QString ScriptedUserInterface::browseForFolder(const QString& title, const QString& startFolder,
                                               bool newStyle, bool newFolderButton, bool editBox) {
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    m_calls.append({QStringLiteral("browseForFolder"),
                    {title, startFolder, flag(newStyle), flag(newFolderButton), flag(editBox)}});
    return m_folders.isEmpty() ? QString() : m_folders.dequeue();
}

void ScriptedUserInterface::showMainWindow() {
    m_calls.append({QStringLiteral("showMainWindow"), {}});
}

void ScriptedUserInterface::showCommandLineScreen(const QString& text) {
    m_calls.append({QStringLiteral("showCommandLineScreen"), {text}});
}

void ScriptedUserInterface::endProgram() {
    m_calls.append({QStringLiteral("endProgram"), {}});
}

std::optional<QString> ScriptedUserInterface::inputBox(const QString& prompt, const QString& title,
                                                       const QString& defaultText) {
    m_calls.append({QStringLiteral("inputBox"), {prompt, title, defaultText}});
    return m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
}

} // namespace qv::support
