// srcScripting: the scripting screen — caption, header, the script editor, the tools pane beside it
// behind a draggable splitter, the photo pane of step 2, the step buttons and the status strip — and
// the two-step workflow from a script to a batch run.
#pragma once

#include "workspace/panephotoselect.h"
#include "workspace/panetools.h"
#include "workspace/ucaptionbar.h"
#include "workspace/udialog.h"
#include "workspace/upreview.h"
#include "workspace/ureference.h"
#include "workspace/uscriptingwindow.h"
#include "workspace/workspaceowner.h"

#include <QFrame>
#include <QPushButton>
#include <QWidget>

namespace qv::workspace {

// The panes the screen holds, called by the operations they all offer.
using ScriptEditorPane = uScriptingWindow;
using ToolsPane = paneTools;
using PhotoSelectPane = panePhotoSelect;

class srcScripting : public QWidget {
    Q_OBJECT
public:
    // Layout constants in twips.
    static constexpr int Margin = 120;         // left end of Line1
    static constexpr int SplitterLimit = 4000; // the editor and the tools column keep at least this
    static constexpr int SplitterWidth = 50;
    static constexpr int DesignWidth = 15000; // the screen's design size
    static constexpr int DesignHeight = 10200;
    static constexpr int DesignSplitLeft = 9600; // pSplit's design left position
    static constexpr int DialogHeight = 1215;
    static constexpr int ButtonWidth = 3615;
    static constexpr int ButtonHeight = 375;

    explicit srcScripting(QWidget* parent = nullptr);
    ~srcScripting() override;

    void LoadInitSettings();
    void SetOwner(WorkspaceOwner* owner);
    void CreateFromCommandLine(const QString& commandLine);
    // Runs the current script over files (element 0 empty, then the paths).
    void RunScriptingEngine(const QStringList& files);
    // The check run on the example photo; true when the script has errors.
    bool VerifyScript();
    // Opens a script file in the editor.
    void openScript(const QString& path);

    // The step button and the back button.
    void cmdSelectPhotosClick();
    void cmdConfigClick();
    bool inStep2() const;

    // The splitter drag, positions in twips (x relative to the splitter's left edge).
    void splitterDown();
    void splitterMove(int xTwips);
    void splitterUp();
    // W_tools: the distance from the splitter's left edge to the right edge of the screen.
    double toolsWidth() const { return m_toolsWidth; }
    int splitterLeft() const { return m_splitLeft; }

    // While a run is going, the step buttons, the editor and the tools are disabled.
    void setRunning(bool running);
    // Lays the controls out again (on every resize, and when a step changes).
    void layoutControls();

    // The check run's input and output files (system paths). The output carries the process id, so
    // two running copies never write the same file.
    static QString exampleImagePath();
    static QString checkOutputPath();
    static QString introText();

    uCaptionBar* uCap() const { return m_uCap; }
    uDialog* dialogHeader() const { return m_uDialog; }
    ScriptEditorPane* uScriptingWindow() const { return m_editor; }
    ToolsPane* paneTools() const { return m_tools; }
    uReference* referencePane() const { return m_tools->uRef(); }
    PhotoSelectPane* panePhotoSelect() const { return m_photos; }
    QFrame* pSplit() const { return m_pSplit; }
    QFrame* pHSplit() const { return m_pHSplit; }
    QFrame* line1() const { return m_line1; }
    QPushButton* cmdConfig() const { return m_cmdConfig; }
    QPushButton* cmdSelectPhotos() const { return m_cmdSelectPhotos; }
    uCaptionBar* uStatus() const { return m_uStatus; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int innerWidth() const;
    int innerHeight() const;
    support::UserInterface* ui() const;

    WorkspaceOwner* m_owner = nullptr;
    uCaptionBar* m_uCap;
    uDialog* m_uDialog;
    ScriptEditorPane* m_editor;
    QFrame* m_pSplit;
    QFrame* m_pHSplit;
    ToolsPane* m_tools;
    PhotoSelectPane* m_photos;
    QFrame* m_line1;
    QPushButton* m_cmdConfig;
    QPushButton* m_cmdSelectPhotos;
    uCaptionBar* m_uStatus;

    double m_toolsWidth = 0;
    int m_splitLeft = DesignSplitLeft;
    int m_hSplitLeft = 0;
    bool m_checkOutputWritten = false;
};

} // namespace qv::workspace
