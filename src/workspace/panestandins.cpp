// The stand-in editor of the scripting screen.
#include "panestandins.h"

#include "automationprefs.h"
#include "commandline.h"
#include "filehelpers.h"

#include <QTextCursor>
#include <QVBoxLayout>

namespace qv::workspace {

EditorStandIn::EditorStandIn(QWidget* parent) : QWidget(parent), m_text(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("uScriptingWindow"));
    m_text->setObjectName(QStringLiteral("rtfText"));
    m_text->setAccessibleName(QStringLiteral("Script Editor"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    m_text->setFont(font);
    setFocusProxy(m_text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(500);
    connect(&m_previewTimer, &QTimer::timeout, this, [this] { emit RequestPreview(GetCommandLine()); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (support::automationPrefs().DynamicPreview) m_previewTimer.start();
    });
}

QString EditorStandIn::scriptText() const {
    QString text = m_text->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void EditorStandIn::setScriptText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(plain);
}

QString EditorStandIn::GetCommandLine() const {
    return engine::ScriptToCommandLine(scriptText());
}

void EditorStandIn::AddNewCommand(const QString& text) {
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_text->toPlainText().isEmpty() && !m_text->toPlainText().endsWith(QLatin1Char('\n')))
        cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(text);
}

void EditorStandIn::CreateFromCommandLine(const QString& commandLine) {
    setScriptText(engine::CommandLineToScript(commandLine));
}

void EditorStandIn::openScript(const QString& path) {
    if (support::FileExists(path)) setScriptText(support::ReadTextFile(path));
}

} // namespace qv::workspace
