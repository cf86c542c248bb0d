// The command-line screen: its fixed panel, Run, Convert and the example.
#include "workspace/srccommandline.h"

#include "support/shell.h"
#include "workspace/twips.h"

#include <QEvent>
#include <QFontDatabase>

namespace qv::workspace {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// "MS Sans Serif" is the system's sans-serif user-interface font here.
QFont uiFont(double points, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, double points, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(uiFont(points, bold));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAccessibleName(text);
    return label;
}

} // namespace

QString srcCommandLine::exampleCommandLine() {
    return QStringLiteral(
        "/files:c:\\1.jpg;2.jpg;c:\\3.jpg;5.jpg;7.jpg;8.jpg /cmd:progress.show /fx.Diffuse "
        "/fx.resize 30, 30 /fx.savefilename = NoExtension(fx.filename) & \".bmp\" /fx.savefile");
}

QString srcCommandLine::welcomeText() {
    const QString address = support::LookupProductWebAddress();
    return QStringLiteral(
               "Welcome to the Quorvex 3 Scripting Edition - Scripting window. Please use the below "
               "text box to enter your 'command line' syntax and have QV3 scripting edition take care "
               "of the rest.") +
           QStringLiteral("\nNote: the available commands and their syntax are listed on our web site") +
           (address.isEmpty() ? QStringLiteral(" (File menu, F1).")
                              : QStringLiteral(" ") + address + QStringLiteral("."));
}

srcCommandLine::srcCommandLine(QWidget* parent)
    : QWidget(parent), m_content(new QWidget(this)), m_cap(new uCaptionBar(m_content)),
      m_lbl(makeLabel(m_content, "lbl", welcomeText(), 9.75, false)),
      m_label1(makeLabel(m_content, "Label1", QStringLiteral("Command Line:"), 12, true)),
      m_txtCmd(new QPlainTextEdit(m_content)),
      m_convert(new QPushButton(QStringLiteral("&Convert to .qv3 Script File"), m_content)),
      m_run(new QPushButton(QStringLiteral("&Run"), m_content)),
      m_label3(
          makeLabel(m_content, "Label3",
                    QStringLiteral("Example: Diffues, Resize to small Icon, and Save as BMP file. (1.jpg, "
                                   "2.jpg, 3.jpg...)"),
                    8.25, true)),
      m_text2(new QLineEdit(m_content)) {
    setObjectName(QStringLiteral("srcCommandLine"));
    setAccessibleName(QStringLiteral("Command Line (Interface)"));
    m_content->setObjectName(QStringLiteral("pContent"));
    m_cap->setCaption(QStringLiteral("Command Line (Interface)"));
    m_lbl->setWordWrap(true);
    m_lbl->setAccessibleName(QStringLiteral("Welcome"));
    m_lbl->setAccessibleDescription(m_lbl->text());

    m_txtCmd->setObjectName(QStringLiteral("txtCmd"));
    m_txtCmd->setAccessibleName(QStringLiteral("Command Line:"));
    m_txtCmd->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtCmd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtCmd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtCmd->setPlainText(QStringLiteral("/files:"));
    m_label1->setBuddy(m_txtCmd);
    // The screen's focus goes to the command box, as to a form's first control.
    setFocusProxy(m_txtCmd);

    m_convert->setObjectName(QStringLiteral("cmdConvertQV3File"));
    m_convert->setAccessibleName(QStringLiteral("Convert to .qv3 Script File"));
    m_run->setObjectName(QStringLiteral("cmdCommandLine"));
    m_run->setAccessibleName(QStringLiteral("Run"));
    connect(m_run, &QPushButton::clicked, this, &srcCommandLine::cmdCommandLineClick);
    connect(m_convert, &QPushButton::clicked, this, &srcCommandLine::cmdConvertQV3FileClick);

    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setAccessibleName(QStringLiteral("Example Command Line"));
    m_text2->setText(exampleCommandLine());
    m_text2->setReadOnly(true);
    m_text2->setCursorPosition(0);
    m_text2->installEventFilter(this);

    layoutContent();
}

void srcCommandLine::layoutContent() {
    placeTwips(m_cap, 0, 0, ContentWidth, 285);
    placeTwips(m_lbl, 120, 480, 11415, 975);
    placeTwips(m_label1, 120, 1440, 2415, 255);
    placeTwips(m_txtCmd, 120, 1800, 11295, 1365);
    placeTwips(m_convert, 120, 3240, 2415, 375);
    placeTwips(m_run, 10080, 3240, 1335, 375);
    placeTwips(m_label3, 120, 3840, 7335, 255);
    placeTwips(m_text2, 120, 4080, 11295, 285);
    // The system's font may set a one-line label wider than the design font did: the label then
    // grows to the right, inside the panel, rather than cut its text.
    for (QLabel* label : {m_label1, m_label3}) {
        const int wanted = std::min(label->sizeHint().width(), m_content->width() - label->x());
        if (wanted > label->width()) label->resize(wanted, label->height());
    }
}

void srcCommandLine::resizeEvent(QResizeEvent*) {
    const int w = twipsToPixels(this, ContentWidth);
    const int h = twipsToPixels(this, ContentHeight);
    m_content->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    layoutContent();
}

void srcCommandLine::LoadInitSettings() {
    m_cap->LoadInitSettings();
}

void srcCommandLine::SetCommandLine(const QString& text) {
    QString plain = text;
    plain.replace(CrLf, QStringLiteral("\n"));
    m_txtCmd->setPlainText(plain);
}

QString srcCommandLine::commandText() const {
    QString text = m_txtCmd->toPlainText();
    text.replace(QLatin1Char('\n'), CrLf);
    return text;
}

void srcCommandLine::cmdCommandLineClick() {
    if (!m_owner) return;
    QString line = commandText();
    line.replace(CrLf, QStringLiteral(" "));
    m_owner->RunCommandLine(line, false);
}

void srcCommandLine::cmdConvertQV3FileClick() {
    if (!m_owner) return;
    const support::Answer answer = m_owner->userInterface().messageBox(
        QStringLiteral("Notice: The /files: Array will be lost in this conversion.") + CrLf +
            QStringLiteral("Only Imaging Effects are supported in qv3 scripts.") + CrLf + CrLf +
            QStringLiteral("Do you wish to continue?"),
        QStringLiteral("Notice"), support::Buttons::YesNoCancel, support::Icon::None);
    if (answer == support::Answer::Yes) m_owner->ConvertToScript(commandText());
}

void srcCommandLine::text2DblClick() {
    m_txtCmd->setPlainText(m_text2->text());
}

void srcCommandLine::setRunning(bool running) {
    m_run->setEnabled(!running);
    m_convert->setEnabled(!running);
    m_txtCmd->setReadOnly(running);
}

bool srcCommandLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text2 && event->type() == QEvent::MouseButtonDblClick) {
        text2DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::workspace
