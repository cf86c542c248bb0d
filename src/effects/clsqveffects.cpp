// The FX object: life cycle, loading and naming, saving and its options, information, printer values,
// clipboard, undo and the message box. Image operations and drawing are bound in their own files.
#include "clsqveffects.h"
#include "metadatastrip.h"
#include "runcontext.h"

#include "engineobject.h"
#include "errors.h"
#include "fxerrors.h"
#include "paths.h"
#include "pictureobject.h"
#include "savename.h"
#include "userinterface.h"

#include <QString>

namespace qv::effects {

using imaging::ImagingEngine;
using vbs::BoundCall;
using vbs::param;
using vbs::ParamType;
using vbs::Variant;

std::string nativePath(const vbs::String& systemPath) {
    return support::toNativeBytes(QString::fromStdU16String(systemPath));
}

vbs::String systemPath(const std::string& nativePath) {
    return support::fromNativeBytes(nativePath).toStdU16String();
}

std::optional<int32_t> optionalLong(const BoundCall& call, size_t index) {
    if (call.isMissing(index)) return std::nullopt;
    return vbs::toInt32(call[index]);
}

std::optional<int> optionalInteger(const BoundCall& call, size_t index) {
    if (call.isMissing(index)) return std::nullopt;
    return vbs::toInt16(call[index]);
}

std::optional<bool> optionalBoolean(const BoundCall& call, size_t index) {
    if (call.isMissing(index)) return std::nullopt;
    return vbs::toBool(call[index]);
}

std::optional<double> optionalDouble(const BoundCall& call, size_t index) {
    if (call.isMissing(index)) return std::nullopt;
    return vbs::toDouble(call[index]);
}

clsQVEffects::clsQVEffects(support::UserInterface* ui) : vbs::BoundObject(u"clsQVEffects"), m_ui(ui) {
    bindStateMembers();
    bindSaveOptions();
    bindInformation();
    bindImageOperations();
    bindDrawing();
    m_imagErrorId = findMember(u"ImagError");
}

vbs::Object makeEffectsObject(support::UserInterface* ui) {
    return vbs::Object(new clsQVEffects(ui));
}

// ImagError is kept here, around every call: 0 after a call that succeeds, the script error number
// after one that fails, whatever the engine recorded on the way.
Variant clsQVEffects::invoke(vbs::DispId id, vbs::InvokeKind kind, vbs::DispArgs args) {
    if (id == m_imagErrorId) return BoundObject::invoke(id, kind, args);
    try {
        Variant result = BoundObject::invoke(id, kind, args);
        if (m_engine) m_engine->setLastError(0);
        return result;
    } catch (...) {
        try {
            rethrowAsScriptError(m_engine ? m_engine->fileName() : std::string());
        } catch (const vbs::ScriptError& e) {
            if (m_engine) m_engine->setLastError(e.number());
            throw;
        }
    }
}

ImagingEngine& clsQVEffects::eng() const {
    if (!m_engine)
        throw vbs::ScriptError(vbs::ERR_OBJECT_NOT_SET,
                               u"Object variable not set: FX has no imaging engine (Init was not called)",
                               kErrorSource);
    return *m_engine;
}

void clsQVEffects::init(const vbs::Object& engineObject) {
    EngineObject* holder = EngineObject::from(engineObject);
    if (!holder)
        throw vbs::ScriptError(vbs::ERR_TYPE_MISMATCH,
                               u"Type mismatch: FX.Init needs an imaging engine object", kErrorSource);
    m_engineObject = engineObject;
    m_engine = &holder->engine();
    installFileWriter();
    for (const auto which : {imaging::InitSetting::ViewUpdates, imaging::InitSetting::AutoOrient,
                             imaging::InitSetting::DeferredDecode})
        m_engine->setInitSetting(which, true);
}

void clsQVEffects::setRunContext(std::shared_ptr<RunContext> context) {
    m_context = std::move(context);
    if (m_engine) installFileWriter();
}

void clsQVEffects::installFileWriter() {
    if (!m_context) {
        m_engine->setFileWriter(
            [strip = m_strip](const std::string& nativePath, std::span<const uint8_t> bytes) {
                writeSaveFile(nativePath, bytes, *strip);
            });
        return;
    }
    m_engine->setFileWriter([context = m_context, strip = m_strip](const std::string& nativePath,
                                                                   std::span<const uint8_t> bytes) {
        context->save(nativePath, bytes, *strip);
    });
}

void clsQVEffects::bindStateMembers() {
    // ---- Life cycle and the engine ----
    method(u"Init", {param(ParamType::Object)}, [this](BoundCall& c) {
        init(c.object(0));
        return Variant();
    });
    method(
        u"hWnd", {},
        [this](BoundCall&) { return Variant::fromInt32(windowHandleAsLong(eng().windowHandle())); },
        ParamType::Long);
    method(u"Picture", {}, [this](BoundCall&) {
        ImagingEngine& e = eng();
        e.setInitSetting(imaging::InitSetting::ViewUpdates, true);
        auto* holder = EngineObject::from(m_engineObject);
        return Variant::fromObject(
            vbs::Object(new PictureObject(holder->sharedEngine(), e.width(), e.height(), e.imageHandle())));
    });

    // ---- Loading and naming ----
    property(
        u"filename", ParamType::String,
        [this](BoundCall&) { return Variant::fromString(systemPath(eng().fileName())); },
        [this](BoundCall&, const Variant& v) {
            const std::string path = nativePath(v.stringValue());
            ImagingEngine& e = eng();
            e.setFileName(path);     // loads; on failure the save name stays as it was
            e.setSaveFileName(path); // a load makes the photo its own save target
        });
    property(
        u"SaveFileName", ParamType::String,
        [this](BoundCall&) { return Variant::fromString(systemPath(eng().saveFileName())); },
        [this](BoundCall&, const Variant& v) { eng().setSaveFileName(nativePath(v.stringValue())); });
    method(u"SaveFileNameAddPrefix", {param(ParamType::String)}, [this](BoundCall& c) {
        ImagingEngine& e = eng();
        const QString name = QString::fromStdU16String(systemPath(e.saveFileName()));
        const QString next = saveNameWithPrefix(name, QString::fromStdU16String(c.string(0)));
        e.setSaveFileName(nativePath(next.toStdU16String()));
        return Variant();
    });
    method(u"SaveFileNameExtension", {param(ParamType::String)}, [this](BoundCall& c) {
        ImagingEngine& e = eng();
        const QString name = QString::fromStdU16String(systemPath(e.saveFileName()));
        const std::optional<QString> next =
            saveNameWithExtension(name, QString::fromStdU16String(c.string(0)));
        if (!next)
            throw vbs::ScriptError(vbs::ERR_INVALID_CALL,
                                   u"Invalid procedure call or argument: the save name " +
                                       name.toStdU16String() + u" has no room for an extension",
                                   kErrorSource);
        e.setSaveFileName(nativePath(next->toStdU16String()));
        return Variant();
    });
    engineProperty(u"SaveFileType", ParamType::Integer, &ImagingEngine::saveFileType,
                   &ImagingEngine::setSaveFileType);
    method(u"SaveFile", {}, [this](BoundCall&) {
        eng().saveFile();
        return Variant();
    });
    method(u"StripMetadata", {vbs::optional(ParamType::String, Variant::fromString(u"all"))},
           [this](BoundCall& c) {
               const std::u16string which = c.string(0);
               const std::optional<MetadataStrip> strip = metadataStripFrom(which);
               if (!strip)
                   throw vbs::ScriptError(
                       vbs::ERR_INVALID_CALL,
                       u"Invalid procedure call or argument: StripMetadata takes \"all\", \"gps\" or "
                       u"\"private\", not \"" +
                           which + u"\"",
                       kErrorSource);
               *m_strip = strip;
               return Variant();
           });
    // ---- The photo's place in the batch ----
    property(u"PhotoIndex", ParamType::Long,
             [this](BoundCall&) { return Variant::fromInt32(m_context ? m_context->photoIndex() : 0); });
    property(u"PhotoCount", ParamType::Long,
             [this](BoundCall&) { return Variant::fromInt32(m_context ? m_context->photoCount() : 0); });
    method(
        u"NumPages", {param(ParamType::String)},
        [this](BoundCall& c) { return Variant::fromInt32(eng().numPages(nativePath(c.string(0)))); },
        ParamType::Long);
    method(u"PICPassword", {param(ParamType::String)}, [this](BoundCall& c) {
        eng().setPicPassword(vbs::toUtf8(c.string(0)));
        return Variant();
    });

    // ---- Printer and page values, background colour ----
    engineProperty(u"PrinterLeft", ParamType::Long, &ImagingEngine::printerLeft,
                   &ImagingEngine::setPrinterLeft);
    engineProperty(u"PrinterTop", ParamType::Long, &ImagingEngine::printerTop, &ImagingEngine::setPrinterTop);
    engineProperty(u"PrinterWidth", ParamType::Long, &ImagingEngine::printerWidth,
                   &ImagingEngine::setPrinterWidth);
    engineProperty(u"PrinterHeight", ParamType::Long, &ImagingEngine::printerHeight,
                   &ImagingEngine::setPrinterHeight);
    engineProperty(u"PrinterhDC", ParamType::Long, &ImagingEngine::printerHdc, &ImagingEngine::setPrinterHdc);
    engineProperty(u"PageNbr", ParamType::Integer, &ImagingEngine::pageNbr, &ImagingEngine::setPageNbr);
    engineProperty(u"BackColor", ParamType::Long, &ImagingEngine::backColor, &ImagingEngine::setBackColor);

    // ---- Clipboard, undo and messages ----
    method(u"Copy", {}, [this](BoundCall&) {
        eng().copy();
        return Variant();
    });
    method(u"Paste", {}, [this](BoundCall&) {
        eng().paste();
        return Variant();
    });
    method(u"Undo", {}, [this](BoundCall&) {
        eng().undo();
        return Variant();
    });
    method(u"MsgDisplay", {param(ParamType::String)}, [this](BoundCall& c) {
        support::UserInterface& ui = m_ui ? *m_ui : support::userInterface();
        ui.messageBox(QString::fromStdU16String(c.string(0)), QStringLiteral("Info"), support::Buttons::Ok,
                      support::Icon::Information);
        return Variant();
    });
}

void clsQVEffects::bindSaveOptions() {
    engineProperty(u"SaveJPGProgressive", ParamType::Boolean, &ImagingEngine::saveJpgProgressive,
                   &ImagingEngine::setSaveJpgProgressive);
    engineProperty(u"SaveJPGGrayscale", ParamType::Boolean, &ImagingEngine::saveJpgGrayscale,
                   &ImagingEngine::setSaveJpgGrayscale);
    engineProperty(u"SaveJPGLumFactor", ParamType::Integer, &ImagingEngine::saveJpgLumFactor,
                   &ImagingEngine::setSaveJpgLumFactor);
    engineProperty(u"SaveJPGChromFactor", ParamType::Integer, &ImagingEngine::saveJpgChromFactor,
                   &ImagingEngine::setSaveJpgChromFactor);
    engineProperty(u"SaveJPGSubSampling", ParamType::Long, &ImagingEngine::saveJpgSubSampling,
                   &ImagingEngine::setSaveJpgSubSampling);
    engineProperty(u"SaveLJPCompMethod", ParamType::Long, &ImagingEngine::saveLjpCompMethod,
                   &ImagingEngine::setSaveLjpCompMethod);
    engineProperty(u"SaveLJPCompType", ParamType::Long, &ImagingEngine::saveLjpCompType,
                   &ImagingEngine::setSaveLjpCompType);
    engineProperty(u"SaveLJPPrediction", ParamType::Integer, &ImagingEngine::saveLjpPrediction,
                   &ImagingEngine::setSaveLjpPrediction);
    engineProperty(u"SavePNGInterlaced", ParamType::Boolean, &ImagingEngine::savePngInterlaced,
                   &ImagingEngine::setSavePngInterlaced);
    engineProperty(u"SaveGIFInterlaced", ParamType::Boolean, &ImagingEngine::saveGifInterlaced,
                   &ImagingEngine::setSaveGifInterlaced);
    engineProperty(u"SaveGIFType", ParamType::Long, &ImagingEngine::saveGifType,
                   &ImagingEngine::setSaveGifType);
    engineProperty(u"SaveGIFTColor", ParamType::Long, &ImagingEngine::saveGifTColor,
                   &ImagingEngine::setSaveGifTColor);
    // A Boolean carried as text: written as "True", "False" or a number, read back as "True" or "False".
    property(
        u"SaveGIFTransparent", ParamType::String,
        [this](BoundCall&) { return Variant::fromString(eng().saveGifTransparent() ? u"True" : u"False"); },
        [this](BoundCall&, const Variant& v) { eng().setSaveGifTransparent(vbs::toBool(v)); });
    engineProperty(u"SaveTIFCompression", ParamType::Long, &ImagingEngine::saveTifCompression,
                   &ImagingEngine::setSaveTifCompression);
    engineProperty(u"SaveMultiPage", ParamType::Boolean, &ImagingEngine::saveMultiPage,
                   &ImagingEngine::setSaveMultiPage);
    engineProperty(u"SavePBMType", ParamType::Long, &ImagingEngine::savePbmType,
                   &ImagingEngine::setSavePbmType);
    engineProperty(u"SavePGMType", ParamType::Long, &ImagingEngine::savePgmType,
                   &ImagingEngine::setSavePgmType);
    engineProperty(u"SavePPMType", ParamType::Long, &ImagingEngine::savePpmType,
                   &ImagingEngine::setSavePpmType);
}

void clsQVEffects::bindInformation() {
    engineFact(u"IHeight", ParamType::Integer, &ImagingEngine::height);
    engineFact(u"IBPP", ParamType::Integer, &ImagingEngine::bitsPerPixel);
    engineFact(u"IFileSize", ParamType::Long, &ImagingEngine::fileSize);
    engineFact(u"IFormat", ParamType::Integer, &ImagingEngine::fileFormat);
    engineFact(u"ImagError", ParamType::Integer, &ImagingEngine::lastError);
    engineFact(u"ImagWidth", ParamType::Long, &ImagingEngine::imagWidth);
    engineFact(u"ImagHeight", ParamType::Long, &ImagingEngine::imagHeight);
    property(u"UniqueColors", ParamType::Long,
             [this](BoundCall&) { return Variant::fromInt32(eng().uniqueColors()); });
    engineFact(u"IPArea", ParamType::Boolean, &ImagingEngine::ipArea);
    engineFact(u"IPAreaX", ParamType::Integer, &ImagingEngine::ipAreaX);
    engineFact(u"IPAreaY", ParamType::Integer, &ImagingEngine::ipAreaY);
    engineFact(u"IPAreaWidth", ParamType::Integer, &ImagingEngine::ipAreaWidth);
    engineFact(u"IPAreaHeight", ParamType::Integer, &ImagingEngine::ipAreaHeight);
    engineFact(u"IPAdjustRed", ParamType::Integer, &ImagingEngine::ipAdjustRed);
    engineFact(u"IPAdjustGreen", ParamType::Integer, &ImagingEngine::ipAdjustGreen);
    engineFact(u"IPAdjustBlue", ParamType::Integer, &ImagingEngine::ipAdjustBlue);
    engineFact(u"IPAdjustHue", ParamType::Integer, &ImagingEngine::ipAdjustHue);
    engineFact(u"IPAdjustSat", ParamType::Integer, &ImagingEngine::ipAdjustSat);
    engineFact(u"IPAdjustLum", ParamType::Integer, &ImagingEngine::ipAdjustLum);
    engineFact(u"IPAdjustType", ParamType::Integer, &ImagingEngine::ipAdjustType);
}

} // namespace qv::effects
