// The main window: window load, screens, menus, preferences, runs, web links and the close sequence.
#include "workspace/frmscript.h"

#include "support/automationprefs.h"
#include "support/filehelpers.h"
#include "support/paths.h"
#include "support/settingsstore.h"
#include "support/shell.h"
#include "workspace/windowplacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

namespace qv::workspace {

namespace {

const QString FormName = QStringLiteral("frmScript");

constexpr const char* PrefCaptions[4] = {"Script &Colorization", "Script &AutoComplete",
                                         "Dynamic Help &Referencing", "Dynamic &Preview"};

} // namespace

frmScript::frmScript(support::UserInterface& ui, RunEngine& engine, QWidget* parent)
    : QMainWindow(parent), m_ui(ui), m_engine(engine), m_client(new QWidget(this)),
      m_scripting(new srcScripting(m_client)), m_commandLine(new srcCommandLine(m_client)),
      m_tAutoUpdate(new QTimer(this)), m_statusClear(new QTimer(this)) {
    setObjectName(FormName);
    const support::AppVersion v = support::appVersion();
    setWindowTitle(support::applicationTitle() + QStringLiteral(" - v") + QString::number(v.majorNumber) +
                   QLatin1Char('.') + QString::number(v.minorNumber) + QLatin1Char('.') +
                   QString::number(v.revision));
    setAccessibleName(windowTitle());
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    m_client->installEventFilter(this);
    buildMenus();

    // The design bounds: centred on the screen.
    resize(DesignWidth, DesignHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - rect().center());
    }
    m_statusClear->setSingleShot(true);
    m_statusClear->setInterval(8000);
    connect(m_statusClear, &QTimer::timeout, this, [this] {
        m_scripting->uStatus()->setStatus(QString());
        m_commandLine->uCap()->setStatus(QString());
    });
    m_tAutoUpdate->setObjectName(QStringLiteral("tAutoUpdate"));
    m_tAutoUpdate->setInterval(AutoUpdateInterval);
    connect(m_tAutoUpdate, &QTimer::timeout, this, [] { support::CheckForUpdates(false); });
}

void frmScript::Load() {
    if (!m_instance.otherInstanceRunning()) RestoreWindowPlacement(this, FormName);

    support::setPrefsApplier([this] { LoadInitSettings(); });
    support::LoadAutomationPrefs(false);
    ShowTool(QStringLiteral("srcScripting"));
    const int runs = support::ReadSetting(QStringLiteral("Settings"), QStringLiteral("Runcount"), 0).toInt();
    support::WriteSetting(QStringLiteral("Settings"), QStringLiteral("Runcount"), runs + 1);
    m_tAutoUpdate->start();
}

frmScript::~frmScript() {
    support::setPrefsApplier(nullptr);
}

void frmScript::buildMenus() {
    QMenuBar* bar = menuBar();
    const auto menu = [](QMenuBar* owner, const char* name, const QString& title) {
        QMenu* m = owner->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    const auto item = [this](QMenu* owner, const char* name, const QString& caption,
                             const QKeySequence& key) {
        QAction* a = owner->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        addAction(a); // shortcuts work while the menu's own bar entry is hidden too
        return a;
    };

    QMenu* file = menu(bar, "mnuFile", QStringLiteral("&File"));
    connect(item(file, "mnuProgwebsite", QStringLiteral("Visit QV3 Scripting Edition Website"), Qt::Key_F1),
            &QAction::triggered, this, &frmScript::openProductWebsite);
    file->addSeparator()->setObjectName(QStringLiteral("bar1"));
    connect(item(file, "mnuExit", QStringLiteral("E&xit"), {}), &QAction::triggered, this, &QWidget::close);

    QMenu* view = menu(bar, "mnuView", QStringLiteral("&View"));
    connect(item(view, "mnuLSrcScripting", QStringLiteral("&Scripting Editor"), Qt::Key_F2),
            &QAction::triggered, this, [this] { ShowTool(QStringLiteral("srcScripting")); });
    connect(item(view, "mnuLSrcCommandLine", QStringLiteral("Command &Line (Interface)"), Qt::Key_F9),
            &QAction::triggered, this, [this] { ShowTool(QStringLiteral("srcCommandLine")); });

    QMenu* prefs = menu(bar, "mnusrcScripting1", QStringLiteral("Scripting Preferences"));
    connect(item(prefs, "mnuPrefOff", QStringLiteral("Turn Off All Automation  (Faster)"), {}),
            &QAction::triggered, this, [] {
                for (int i = 0; i < 4; ++i)
                    support::automationPref(i) = false;
                support::SaveAutomationPrefs();
            });
    QMenu* manage = prefs->addMenu(QStringLiteral("Manage Automation Features"));
    manage->setObjectName(QStringLiteral("mnuManage"));
    manage->menuAction()->setObjectName(QStringLiteral("mnuManage"));
    for (int i = 0; i < 4; ++i) {
        QAction* a = manage->addAction(QString::fromLatin1(PrefCaptions[i]));
        a->setObjectName(QStringLiteral("mnuPref%1").arg(i));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [i] {
            if (support::PrefsReloading()) return;
            support::automationPref(i) = !support::automationPref(i);
            support::SaveAutomationPrefs();
        });
        m_mnuPref[size_t(i)] = a;
    }

    QMenu* help = menu(bar, "mnuHelp", QStringLiteral("&Help"));
    connect(item(help, "mnuSendFeedback", QStringLiteral("Send Suggestions or Feedback"), {}),
            &QAction::triggered, this, &frmScript::openFeedbackPage);
    connect(item(help, "mnuCheckForUpdates", QStringLiteral("Check for Application &Updates"),
                 QKeySequence(Qt::SHIFT | Qt::Key_F1)),
            &QAction::triggered, this, [] { support::CheckForUpdates(true); });
}

QMenu* frmScript::menuNamed(const QString& name) const {
    for (QMenu* m : menuBar()->findChildren<QMenu*>())
        if (m->objectName() == name) return m;
    return nullptr;
}

QAction* frmScript::actionNamed(const QString& name) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->objectName() == name) return a;
    return nullptr;
}

void frmScript::ShowTool(const QString& toolName) {
    QWidget* const screens[] = {m_scripting, m_commandLine};
    for (QWidget* screen : screens) {
        const QString name = screen->objectName();
        if (name.compare(toolName, Qt::CaseInsensitive) == 0) {
            screen->setVisible(true);
            if (screen == m_scripting)
                m_scripting->SetOwner(this);
            else
                m_commandLine->SetOwner(this);
            screen->setFocus();
            m_currentTool = name;
        } else if (name.startsWith(QLatin1String("src"), Qt::CaseInsensitive)) {
            screen->setVisible(false);
        }
    }
    DoMenus();
    layoutScreens();
}

void frmScript::DoMenus() {
    const QString t = m_currentTool.toLower();
    const QString own = QStringLiteral("mnu") + t;
    for (QMenu* m : menuBar()->findChildren<QMenu*>()) {
        const QString n = m->objectName().toLower();
        if (n == own || n == own + QLatin1Char('1') || n == own + QLatin1Char('2') ||
            n == own + QLatin1Char('3'))
            m->menuAction()->setVisible(true);
        else if (n.startsWith(QLatin1String("mnusrc")))
            m->menuAction()->setVisible(false);
    }
}

void frmScript::LoadInitSettings() {
    for (int i = 0; i < 4; ++i)
        m_mnuPref[size_t(i)]->setChecked(support::automationPref(i));
    try {
        m_scripting->LoadInitSettings();
    } catch (...) {
    }
    try {
        m_commandLine->LoadInitSettings();
    } catch (...) {
    }
}

void frmScript::layoutScreens() {
    const QRect client(0, 0, m_client->width(), m_client->height());
    if (m_commandLine->isVisibleTo(m_client))
        m_commandLine->setGeometry(client);
    else if (m_scripting->isVisibleTo(m_client))
        m_scripting->setGeometry(client);
}

bool frmScript::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize) layoutScreens();
    return QMainWindow::eventFilter(watched, event);
}

QString frmScript::RunCommandLine(const QString& commandLine, bool preview) {
    return runLine(commandLine, preview, false);
}

QString frmScript::runCheck(const QString& commandLine) {
    return runLine(commandLine, true, true);
}

QString frmScript::runLine(const QString& commandLine, bool preview, bool checkRun) {
    // Progress.DoXEvents lets events through during a run; none of them may start a run inside it.
    if (m_runDepth > 0 || m_closeRequested)
        return preview ? QStringLiteral("Another run is in progress; this one was not started.") : QString();
    // Batch and check runs disable what would start another run or change the script. Previews run
    // while the user types: disabling the editor would take the focus from under the caret, and the
    // guard above already keeps a second run out.
    const bool disable = !preview || checkRun;
    ++m_runDepth;
    if (disable) setRunning(true);
    QString result;
    try {
        result = m_engine.RunCommandLine(commandLine, preview, checkRun);
    } catch (...) {
        --m_runDepth;
        if (disable) setRunning(false);
        throw;
    }
    --m_runDepth;
    if (disable) setRunning(false);
    if (m_closeRequested) closeLater();
    return result;
}

void frmScript::setRunning(bool running) {
    m_scripting->setRunning(running);
    m_commandLine->setRunning(running);
}

void frmScript::closeLater() {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void frmScript::ConvertToScript(const QString& commandLine) {
    m_scripting->CreateFromCommandLine(commandLine);
    ShowTool(QStringLiteral("srcScripting"));
}

void frmScript::ConverterToCommandLine(const QString& commandLine) {
    m_commandLine->SetCommandLine(commandLine);
    ShowTool(QStringLiteral("srcCommandLine"));
}

void frmScript::showStatusMessage(const QString& text) {
    if (m_currentTool == m_commandLine->objectName())
        m_commandLine->uCap()->setStatus(text);
    else
        m_scripting->uStatus()->setStatus(text);
    m_statusClear->start();
}

void frmScript::showMainWindow() {
    if (!isVisible()) show();
}

void frmScript::showCommandLineScreen(const QString& text) {
    showMainWindow();
    ConverterToCommandLine(text);
}

void frmScript::endProgram() {
    m_closeRequested = true;
    if (m_runDepth == 0) closeLater();
}

void frmScript::openScriptFile(const QString& path) {
    ShowTool(QStringLiteral("srcScripting"));
    m_scripting->openScript(path);
}

void frmScript::openProductWebsite() {
    QString address =
        support::ReadMachineSetting(QStringLiteral("Web Sites"), support::applicationTitle()).toString();
    if (address.isEmpty()) address = support::LookupProductWebAddress();
    if (address.isEmpty()) {
        showStatusMessage(QStringLiteral("No web address is set for the product web site."));
        return;
    }
    if (!support::ShellOpen(address, support::ShowNormal, QString(), QString(), QStringLiteral("open")))
        showStatusMessage(QStringLiteral("The web site could not be opened: ") + address);
}

void frmScript::openFeedbackPage() {
    const QString address = support::feedbackWebAddress();
    if (address.isEmpty()) {
        showStatusMessage(QStringLiteral("No web address is set for the feedback page."));
        return;
    }
    if (!support::ShellOpen(address, support::ShowNormal, QString(), QString(), QStringLiteral("open")))
        showStatusMessage(QStringLiteral("The feedback page could not be opened: ") + address);
}

void frmScript::closeEvent(QCloseEvent* event) {
    if (m_runDepth > 0) {
        // Stop the script at its next statement; the window closes once the run has returned.
        m_closeRequested = true;
        m_engine.interrupt();
        event->ignore();
        return;
    }
    m_closeRequested = true;
    if (windowState() == Qt::WindowNoState) {
        hide();
        QCoreApplication::processEvents();
    }
    support::SaveAutomationPrefs();
    SaveWindowPlacement(this, FormName);
    m_tAutoUpdate->stop();
    event->accept();
    emit Unloaded();
}

} // namespace qv::workspace
