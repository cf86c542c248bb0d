// Qt forms of the message box, the file and folder dialogs and the input box.
#include "workspace/qtuserinterface.h"

#include "support/paths.h"
#include "support/shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace qv::workspace {

using support::Answer;
using support::Buttons;
using support::Icon;

namespace {

QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(Icon icon) {
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Closing a box with its title-bar button answers Cancel where there is one, else the only button.
Answer answerOf(int button, Buttons buttons) {
    switch (button) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: break;
    }
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
}

} // namespace

QString toQtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

Answer QtUserInterface::messageBox(const QString& text, const QString& title, Buttons buttons, Icon icon) {
    QMessageBox box(messageIcon(icon), title.isEmpty() ? support::applicationTitle() : title, text,
                    standardButtons(buttons), m_owner);
    return answerOf(box.exec(), buttons);
}

QStringList QtUserInterface::openFileDialog(const QString& filter, const QString& defaultExt,
                                            const QString& initialFolder, support::DialogFlags flags, int) {
    QFileDialog dialog(m_owner, QString(), initialFolder, toQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((flags & support::AllowMultiSelect) ? QFileDialog::ExistingFiles
                       : (flags & support::FileMustExist)  ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultExt);
    if (flags & support::NoDereferenceLinks) dialog.setOption(QFileDialog::DontResolveSymlinks);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString QtUserInterface::saveFileDialog(const QString& filter, const QString& defaultExt,
                                        const QString& initialFolder, support::DialogFlags flags) {
    QFileDialog dialog(m_owner, QString(), initialFolder, toQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultExt);
    if (!(flags & support::OverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString QtUserInterface::browseForFolder(const QString& title, const QString& startFolder, bool, bool, bool) {
    // The start folder is selected when the dialog opens; the chosen folder is returned.
    QFileDialog dialog(m_owner, title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void QtUserInterface::showMainWindow() {
    RecordingUserInterface::showMainWindow();
    if (m_requests.showMainWindow) m_requests.showMainWindow();
}

void QtUserInterface::showCommandLineScreen(const QString& text) {
    RecordingUserInterface::showCommandLineScreen(text);
    if (m_requests.showCommandLineScreen) m_requests.showCommandLineScreen(text);
}

void QtUserInterface::endProgram() {
    RecordingUserInterface::endProgram();
    if (m_requests.endProgram) m_requests.endProgram();
}

void installDesktopOpener() {
    support::setDocumentOpener([](const QString& target) {
        const QUrl url = QUrl::fromUserInput(target);
        return url.isValid() && QDesktopServices::openUrl(url);
    });
}

std::optional<QString> QtUserInterface::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(m_owner, title.isEmpty() ? support::applicationTitle() : title,
                                               prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok) return std::nullopt;
    return text;
}

} // namespace qv::workspace
