// The stand-in panes of the scripting screen.
#include "panestandins.h"

#include "commandline.h"
#include "filehelpers.h"
#include "twips.h"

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
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { emit RequestPreview(GetCommandLine()); });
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

PreviewStandIn::PreviewStandIn(QWidget* parent)
    : QWidget(parent), m_cap(new uCaptionBar(this)), m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("uPreview"));
    m_cap->setCaption(QStringLiteral("Preview"));
    m_text->setObjectName(QStringLiteral("lblPreview"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setAccessibleName(QStringLiteral("Preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_cap);
    layout->addWidget(m_text, 1);
}

void PreviewStandIn::DoPreview(const QString& commandLine) {
    m_last = commandLine;
    m_text->setText(QStringLiteral("Preview of: ") + commandLine);
}

ToolsStandIn::ToolsStandIn(QWidget* parent)
    : QWidget(parent), m_ref(new QWidget(this)), m_pre(new PreviewStandIn(this)) {
    setObjectName(QStringLiteral("paneTools"));
    m_ref->setObjectName(QStringLiteral("uReference"));
    auto* refCap = new uCaptionBar(m_ref);
    refCap->setCaption(QStringLiteral("Reference"));
    refCap->setGeometry(0, 0, 4000, refCap->height());
}

void ToolsStandIn::SetOwner(WorkspaceOwner* owner) {
    m_pre->SetOwner(owner);
}

void ToolsStandIn::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    m_ref->setGeometry(0, 0, width(), half);
    for (auto* bar : m_ref->findChildren<uCaptionBar*>())
        bar->setGeometry(0, 0, width(), bar->height());
    m_pre->setGeometry(0, half, width(), height() - half);
}

PhotoSelectStandIn::PhotoSelectStandIn(QWidget* parent)
    : QWidget(parent), m_cap(new uCaptionBar(this)), m_list(new QListWidget(this)),
      m_add(new QPushButton(QStringLiteral("&Add Files..."), this)) {
    setObjectName(QStringLiteral("panePhotoSelect"));
    setAutoFillBackground(true);
    m_cap->setCaption(QStringLiteral("Select Files..."));
    m_list->setObjectName(QStringLiteral("lstFiles"));
    m_list->setAccessibleName(QStringLiteral("Photo List"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_add->setObjectName(QStringLiteral("cmdAddFiles"));
    m_add->setAccessibleName(QStringLiteral("Add Files..."));
    connect(m_add, &QPushButton::clicked, this, &PhotoSelectStandIn::addFilesClicked);
}

QStringList PhotoSelectStandIn::GetAllFilesArray() const {
    QStringList files{QString()};
    for (int i = 0; i < m_list->count(); ++i) {
        const QString path = m_list->item(i)->text();
        if (support::FileExists(path)) files << path;
    }
    return files;
}

void PhotoSelectStandIn::Refresh() {
    m_list->update();
}

void PhotoSelectStandIn::ClearAll() {
    m_list->clear();
}

void PhotoSelectStandIn::addFiles(const QStringList& systemPaths) {
    for (const QString& path : systemPaths)
        if (support::IsSupportedImage(path)) m_list->addItem(path);
}

void PhotoSelectStandIn::addFilesClicked() {
    const QString chosen =
        support::OpenFileDialog(support::imageFilter(), QString(), QString(),
                                support::AllowMultiSelect | support::ExplorerStyle | support::LongNames |
                                    support::NoDereferenceLinks | support::HideReadOnly,
                                999999);
    if (!chosen.isEmpty()) addFiles(chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts));
}

void PhotoSelectStandIn::resizeEvent(QResizeEvent*) {
    m_cap->setGeometry(0, 0, width(), m_cap->height());
    const int margin = twipsToPixels(this, 120);
    const int buttonHeight = twipsToPixels(this, 375);
    m_list->setGeometry(margin, m_cap->height() + margin, std::max(width() - 2 * margin, 0),
                        std::max(height() - m_cap->height() - 3 * margin - buttonHeight, 0));
    m_add->setGeometry(margin, height() - margin - buttonHeight, twipsToPixels(this, 1935), buttonHeight);
}

} // namespace qv::workspace
