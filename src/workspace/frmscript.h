// frmScript: the program's main window — the two screens (scripting and command line), the menu bar,
// the four automation preferences, the stored placement and the automatic update check. It is the
// owner every screen and pane calls back through, and the window side of the dispatcher's requests.
#pragma once

#include "support/instancelock.h"
#include "workspace/runengine.h"
#include "workspace/srccommandline.h"
#include "workspace/srcscripting.h"
#include "workspace/workspaceowner.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <array>

namespace qv::workspace {

class frmScript : public QMainWindow, public WorkspaceOwner {
    Q_OBJECT
public:
    static constexpr int AutoUpdateInterval = 1500; // ms
    // The design bounds, used when no placement is stored or another copy runs (pixels at 96 dpi).
    static constexpr int DesignWidth = 1024;
    static constexpr int DesignHeight = 720;

    // The window with its title, screens and menus.
    frmScript(support::UserInterface& ui, RunEngine& engine, QWidget* parent = nullptr);
    ~frmScript() override;

    // The window load: placement (unless another copy runs), preferences, the scripting screen,
    // "Runcount", and the update timer. Apart from the constructor, because showing the scripting
    // screen hands the owner to the panes and the preview pane's first preview already runs through
    // this window: whoever asks for the window must hold it by then.
    void Load();

    void ShowTool(const QString& toolName);
    void DoMenus();
    void LoadInitSettings();
    QString currentTool() const { return m_currentTool; }

    // WorkspaceOwner
    QWidget* ownerWindow() override { return this; }
    support::UserInterface& userInterface() override { return m_ui; }
    QString RunCommandLine(const QString& commandLine, bool preview) override;
    QString runCheck(const QString& commandLine) override;
    void ConvertToScript(const QString& commandLine) override;
    void ConverterToCommandLine(const QString& commandLine) override;
    void showStatusMessage(const QString& text) override;
    bool isClosing() const override { return m_closeRequested; }

    // The dispatcher's window requests.
    void showMainWindow();
    void showCommandLineScreen(const QString& text);
    void endProgram();

    // Opens a script file in the editor on the scripting screen.
    void openScriptFile(const QString& path);

    // The web links of the menus.
    void openProductWebsite();
    void openFeedbackPage();

    bool runInProgress() const { return m_runDepth > 0; }

    srcScripting* scriptingScreen() const { return m_scripting; }
    srcCommandLine* commandLineScreen() const { return m_commandLine; }
    QMenu* menuNamed(const QString& name) const;
    QAction* actionNamed(const QString& name) const;
    QAction* mnuPref(int index) const { return m_mnuPref[size_t(index)]; }
    QTimer* tAutoUpdate() const { return m_tAutoUpdate; }
    bool otherInstanceRunning() const { return m_instance.otherInstanceRunning(); }

signals:
    // The window has closed and saved its state: the program ends.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void layoutScreens();
    QString runLine(const QString& commandLine, bool preview, bool checkRun);
    void setRunning(bool running);
    void closeLater();

    support::UserInterface& m_ui;
    RunEngine& m_engine;
    support::InstanceLock m_instance;
    QWidget* m_client;
    srcScripting* m_scripting;
    srcCommandLine* m_commandLine;
    QString m_currentTool;
    std::array<QAction*, 4> m_mnuPref{};
    QTimer* m_tAutoUpdate;
    QTimer* m_statusClear;
    int m_runDepth = 0;
    bool m_closeRequested = false;
};

} // namespace qv::workspace
