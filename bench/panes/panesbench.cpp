// Timing program for the panes a user watches while working: adding 10,000 photos to the photo list
// (the names alone, and a folder of that many files through the folder search), and a preview of a
// one-line script on the example photo from the DoPreview call until the processed view is painted.
// Runs the panes offscreen through the same dispatcher, script host and progress window as the program.
#include "effects/clsqveffects.h"
#include "effects/engineobject.h"
#include "engine/dispatcher.h"
#include "host/scripthost.h"
#include "imaging/magickengine.h"
#include "support/paths.h"
#include "support/scripteduserinterface.h"
#include "support/settingsstore.h"
#include "workspace/convprogresswindow.h"
#include "workspace/panephotoselect.h"
#include "workspace/photoview.h"
#include "workspace/upreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qv;

namespace {

// The median of runs of fn, in milliseconds.
double medianMs(int runs, const std::function<void()>& fn) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Paints only happen once the offscreen platform has exposed the window.
void waitExposed(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "the window was not exposed\n");
}

class BenchOwner : public workspace::WorkspaceOwner {
public:
    explicit BenchOwner(engine::Dispatcher& dispatcher) : m_dispatcher(dispatcher) {}
    QWidget* ownerWindow() override { return nullptr; }
    support::UserInterface& userInterface() override { return m_ui; }
    QString RunCommandLine(const QString& commandLine, bool preview) override {
        return m_dispatcher.RunCommandLine(commandLine, preview);
    }
    void ConvertToScript(const QString&) override {}
    void ConverterToCommandLine(const QString&) override {}
    void showStatusMessage(const QString&) override {}

private:
    engine::Dispatcher& m_dispatcher;
    support::ScriptedUserInterface m_ui;
};

void benchPhotoList(const QTemporaryDir& dir) {
    const int count = 10000;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + (i % 2 ? QStringLiteral("/sub") : QString()) +
                             QStringLiteral("/IMG_%1.%2")
                                 .arg(count - i, 5, 10, QLatin1Char('0'))
                                 .arg(i % 3 ? QStringLiteral("jpg") : QStringLiteral("png"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        names << support::toSystemPath(path);
    }
    workspace::panePhotoSelect pane;
    pane.resize(900, 600);
    pane.show();
    waitExposed(pane);
    const double namesMs = medianMs(5, [&] {
        pane.ClearAll();
        pane.addFiles(names, false);
        pane.lstShowFiles()->repaint();
    });
    const double folderMs = medianMs(5, [&] {
        pane.ClearAll();
        pane.addFolder(support::toSystemPath(folder), true);
        pane.lstShowFiles()->repaint();
    });
    const double filterMs = medianMs(5, [&] {
        pane.addFolder(support::toSystemPath(folder), true);
        pane.KeepOnlyFilesWithExtension(QStringLiteral("jpg"));
        pane.lstShowFiles()->repaint();
    });
    // A resize re-measures every display name (they depend on the list's width).
    int step = 0;
    const double resizeMs = medianMs(5, [&] {
        pane.resize(880 + 40 * (step++ % 2), 600);
        pane.lstShowFiles()->repaint();
    });
    // The preview column on a camera photo, at the view's scale and, for comparison, fully decoded.
    const QString camera = QStringLiteral(QV_SHARED_DIR "/photos/nikon-d3100.jpg");
    double cameraMs = 0, cameraFullMs = 0;
    if (QFile::exists(camera)) {
        workspace::PhotoView& view = *pane.ixPreview();
        cameraMs = medianMs(5, [&] {
            view.loadPhoto(support::toSystemPath(camera));
            view.repaint();
        });
        auto fullEngine = std::make_shared<imaging::MagickEngine>();
        workspace::ImagingView fullView(fullEngine);
        fullView.resize(view.size());
        fullView.show();
        waitExposed(fullView);
        cameraFullMs = medianMs(5, [&] {
            fullEngine->load(camera.toStdString());
            fullView.imageChanged();
            fullView.repaint();
        });
    }
    std::printf("photo list, %d photos (%lld listed), median of 5:\n", count, (long long)pane.files().size());
    std::printf("  add the names and paint the list:        %7.1f ms (goal 300 ms)\n", namesMs);
    std::printf("  add the folder with subfolders (search): %7.1f ms\n", folderMs);
    std::printf("  add again (all known) + keep only jpg:   %7.1f ms\n", filterMs);
    std::printf("  resize the pane, %lld names listed:     %7.1f ms\n", (long long)pane.files().size(),
                resizeMs);
    if (cameraMs > 0)
        std::printf(
            "  preview of a 4608x3072 photo in %dx%d:  %7.1f ms (full-size decode %.1f ms, ratio %.2f)\n",
            pane.ixPreview()->width(), pane.ixPreview()->height(), cameraMs, cameraFullMs,
            cameraMs / cameraFullMs);
    else
        std::printf("  (no shared photos: camera-photo preview not measured)\n");
}

void benchPreview(const QTemporaryDir& dir) {
    support::ScriptedUserInterface ui;
    support::ScopedUserInterface scoped(ui);
    auto imagingEngine = std::make_shared<imaging::MagickEngine>();
    host::ScriptHost host(
        ui,
        workspace::progressWindowFactory(
            imagingEngine, [imagingEngine] { return effects::makeEngineObject(imagingEngine); }),
        [&ui] { return vbs::Object(new effects::clsQVEffects(&ui)); });
    engine::Dispatcher dispatcher(ui, host);
    BenchOwner owner(dispatcher);

    workspace::uPreview pane;
    pane.resize(320, 700);
    pane.show();
    pane.SetOwner(&owner);
    waitExposed(pane);
    const QString script = QStringLiteral(" /fx.Blur");
    const QString commandLine = pane.previewCommandLine(script);
    const int runs = 9;
    const double runMs = medianMs(runs, [&] { dispatcher.RunCommandLine(commandLine, true); });
    const double previewMs = medianMs(runs, [&] {
        pane.DoPreview(script);
        pane.repaint(); // paints both views: the processed one decodes the output at the view's scale
    });
    const double paintMs = medianMs(runs, [&] {
        pane.ixP()->loadPhoto(workspace::uPreview::previewOutputPath());
        pane.ixP()->repaint();
    });
    // The same view size filled by a full decode, for comparison with the reduced-scale one.
    auto fullEngine = std::make_shared<imaging::MagickEngine>();
    workspace::ImagingView fullView(fullEngine);
    fullView.resize(pane.ixP()->size());
    fullView.show();
    waitExposed(fullView);
    const double fullMs = medianMs(runs, [&] {
        fullEngine->load(support::toNativePath(workspace::uPreview::previewOutputPath()).toStdString());
        fullView.imageChanged();
        fullView.repaint();
    });
    const double plainMs = medianMs(runs, [&] { pane.repaint(); });
    const QSize photo = pane.ixP()->photoSize();
    std::printf("preview of \"fx.Blur\" on the example photo (%dx%d), view %dx%d, median of %d:\n",
                photo.width(), photo.height(), pane.ixP()->width(), pane.ixP()->height(), runs);
    std::printf("  the run alone (load, blur, save):        %7.1f ms\n", runMs);
    std::printf("  load the output into the view, paint it: %7.1f ms\n", paintMs);
    std::printf("    a plain view, full-size decode:        %7.1f ms (ratio %.2f)\n", fullMs,
                paintMs / fullMs);
    std::printf("  repaint of the pane, nothing changed:    %7.1f ms\n", plainMs);
    std::printf("  DoPreview until painted:                 %7.1f ms (goal 150 ms)\n", previewMs);
    (void)dir;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir dir;
    support::useSettingsFolder(dir.filePath(QStringLiteral("settings")));
    benchPhotoList(dir);
    benchPreview(dir);
    return 0;
}
