// The progress window as the script host and the Progress script object see it: a Qt window in the
// windowed program, a progress line on stderr in console mode.
#pragma once

#include <QRect>
#include <QString>

#include "vbscript/variant.h"

namespace qv::host {

// How a run ended, for the progress display's closing summary.
enum class RunEnd { Finished, ScriptError, Interrupted };

// The window that carries the run's imaging engine. One instance lives from the first run to the
// end of the program; the script host hides it at the start of every run and scripts reach it as
// "Progress". Positions and sizes are in twips (15 to a pixel at 96 dpi), as the window's layout is.
class Progress {
public:
    virtual ~Progress() = default;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;

    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;

    // The caption of the label Label1 ("Now Converting:" until a script changes it).
    virtual QString labelCaption() const = 0;
    virtual void setLabelCaption(const QString& caption) = 0;

    // The window's outer rectangle in twips.
    virtual QRect geometryTwips() const = 0;
    virtual void setGeometryTwips(const QRect& rect) = 0;

    // Processes the pending events of the user-interface thread once and returns.
    virtual void doEvents() = 0;

    // The script object of the window's imaging engine (engine_IX), handed to FX.Init. The same
    // object for the window's whole life, so the engine keeps its image from run to run.
    virtual vbs::Object engineObject() = 0;

    // Run notifications from the script host. photoCount is what the assembly wrote (-1 when the
    // script did not come from an assembly); photoStarted reports each load through FX.filename,
    // fileWritten each completed FX.SaveFile.
    virtual void beginRun(int photoCount) {}
    virtual void photoStarted(const QString& path) {}
    virtual void fileWritten(const QString& path) {}
    virtual void endRun(RunEnd end) {}
};

// The fixed texts and design sizes of the window, shared by its implementations.
namespace progresslayout {
inline const char* const Caption = "Quorvex 3 - Converting";
inline const char* const LabelCaption = "Now Converting:";
constexpr int ClientWidth = 3660; // twips
constexpr int ClientHeight = 2685;
constexpr QRect Label1{120, 120, 2535, 255};
constexpr QRect EngineView{240, 480, 3255, 2055};
} // namespace progresslayout

} // namespace qv::host
