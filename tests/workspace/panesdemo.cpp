// Shows one pane alone in a small window, wired to a real dispatcher and script host, to look at it:
//   qv_panes_demo photoselect [folder] [filter]   the photo list, with the folder's photos and
//                                        subfolders added (and the custom extension filter open)
//   qv_panes_demo preview [script]       the preview pane running the CommandLine-form script
//   qv_panes_demo tools [script]         the tools pane: the reference pane over the preview
// Built with the tests, not run by them.
#include "effects/clsqveffects.h"
#include "effects/engineobject.h"
#include "engine/dispatcher.h"
#include "host/scripthost.h"
#include "imaging/magickengine.h"
#include "support/paths.h"
#include "workspace/convprogresswindow.h"
#include "workspace/panephotoselect.h"
#include "workspace/panetools.h"
#include "workspace/qtuserinterface.h"
#include "workspace/upreview.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QStatusBar>
#include <QVBoxLayout>

#include <clocale>
#include <cstdio>

using namespace qv;

namespace {

class DemoOwner : public workspace::WorkspaceOwner {
public:
    DemoOwner(engine::Dispatcher& dispatcher, support::UserInterface& ui, QLabel& status)
        : m_dispatcher(dispatcher), m_ui(ui), m_status(status) {}
    QWidget* ownerWindow() override { return m_status.window(); }
    support::UserInterface& userInterface() override { return m_ui; }
    QString RunCommandLine(const QString& commandLine, bool preview) override {
        return m_dispatcher.RunCommandLine(commandLine, preview);
    }
    void ConvertToScript(const QString&) override {}
    void ConverterToCommandLine(const QString&) override {}
    void showStatusMessage(const QString& text) override { m_status.setText(text); }

private:
    engine::Dispatcher& m_dispatcher;
    support::UserInterface& m_ui;
    QLabel& m_status;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tools");
    const QString arg = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    workspace::QtUserInterface ui;
    support::ScopedUserInterface scoped(ui);
    auto imagingEngine = std::make_shared<imaging::MagickEngine>();
    host::ScriptHost host(
        ui,
        workspace::progressWindowFactory(
            imagingEngine, [imagingEngine] { return effects::makeEngineObject(imagingEngine); }),
        [&ui] { return vbs::Object(new effects::clsQVEffects(&ui)); });
    engine::Dispatcher dispatcher(ui, host);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Pane: ") + which);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* status = new QLabel(&window);
    status->setObjectName(QStringLiteral("status"));
    DemoOwner owner(dispatcher, ui, *status);

    if (which == QLatin1String("photoselect")) {
        auto* pane = new workspace::panePhotoSelect(&window);
        pane->SetOwner(&owner);
        layout->addWidget(pane, 1);
        window.resize(1000, 520);
        window.show();
        if (!arg.isEmpty()) {
            pane->addFolder(support::toSystemPath(arg), true);
            const QModelIndex first = pane->lstShowFiles()->model()->index(0, 0);
            pane->lstShowFiles()->selectionModel()->setCurrentIndex(first,
                                                                    QItemSelectionModel::ClearAndSelect);
        }
        if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("filter")) pane->ShowCustomFilter();
    } else {
        workspace::uPreview* preview = nullptr;
        if (which == QLatin1String("preview")) {
            preview = new workspace::uPreview(&window);
            preview->SetOwner(&owner);
            layout->addWidget(preview, 1);
        } else {
            auto* tools = new workspace::paneTools(&window);
            tools->SetOwner(&owner);
            layout->addWidget(tools, 1);
            preview = tools->uPre();
        }
        window.resize(360, 760);
        window.show();
        if (!arg.isEmpty()) preview->DoPreview(arg);
    }
    layout->addWidget(status);
    return app.exec();
}
