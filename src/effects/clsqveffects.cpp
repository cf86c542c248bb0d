// The FX object: life cycle, loading and naming, saving and its options, information, printer values,
// clipboard, undo and the message box. Image operations and drawing are bound in their own files.
#include "effects/clsqveffects.h"
#include "effects/metadatastrip.h"
#include "effects/runcontext.h"

#include "effects/engineobject.h"
#include "effects/fxerrors.h"
#include "effects/pictureobject.h"
#include "effects/savename.h"
#include "support/paths.h"
#include "support/userinterface.h"
#include "vbscript/errors.h"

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

std::vector<vbs::Param> detail::integerParams(size_t count) {
    static const char16_t* const names[] = {u"intA", u"intB", u"intC", u"intD",
                                            u"intE", u"intF", u"intG", u"intH"};
    std::vector<vbs::Param> params;
    for (size_t i = 0; i < count; ++i)
        params.push_back(param(ParamType::Integer, names[i]));
    return params;
}

const vbs::MemberTable& clsQVEffects::table() {
    static const vbs::MemberTable members(nullptr, stateMembers(), saveOptionMembers(), informationMembers(),
                                          imageOperationMembers(), drawingMembers());
    return members;
}

clsQVEffects::clsQVEffects(support::UserInterface* ui)
    : vbs::BoundObject(u"clsQVEffects", table()), m_ui(ui) {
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

std::vector<clsQVEffects::Member> clsQVEffects::stateMembers() {
    using enum vbs::MemberKind;
    return {
        // ---- Life cycle and the engine ----
        {u"Init",
         Method,
         {param(ParamType::Object, u"ProcessImgXpress")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.init(c.object(0));
             return Variant();
         }},
        {u"hWnd",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             return Variant::fromInt32(windowHandleAsLong(fx.eng().windowHandle()));
         },
         ParamType::Long},
        {u"Picture",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             ImagingEngine& e = fx.eng();
             e.setInitSetting(imaging::InitSetting::ViewUpdates, true);
             auto* holder = EngineObject::from(fx.m_engineObject);
             return Variant::fromObject(vbs::Object(
                 new PictureObject(holder->sharedEngine(), e.width(), e.height(), e.imageHandle())));
         },
         ParamType::Object},

        // ---- Loading and naming ----
        {u"filename",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) { return Variant::fromString(systemPath(fx.eng().fileName())); },
         ParamType::String},
        {u"filename",
         Let,
         {param(ParamType::String, u"sPath")},
         [](clsQVEffects& fx, BoundCall& c) {
             const std::string path = nativePath(c.string(0));
             ImagingEngine& e = fx.eng();
             e.setFileName(path);     // loads; on failure the save name stays as it was
             e.setSaveFileName(path); // a load makes the photo its own save target
             return Variant();
         }},
        {u"SaveFileName",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             return Variant::fromString(systemPath(fx.eng().saveFileName()));
         },
         ParamType::String},
        {u"SaveFileName",
         Let,
         {param(ParamType::String, u"sPath")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.eng().setSaveFileName(nativePath(c.string(0)));
             return Variant();
         }},
        {u"SaveFileNameAddPrefix",
         Method,
         {param(ParamType::String, u"sPrefix")},
         [](clsQVEffects& fx, BoundCall& c) {
             ImagingEngine& e = fx.eng();
             const QString name = QString::fromStdU16String(systemPath(e.saveFileName()));
             const QString next = saveNameWithPrefix(name, QString::fromStdU16String(c.string(0)));
             e.setSaveFileName(nativePath(next.toStdU16String()));
             return Variant();
         }},
        {u"SaveFileNameExtension",
         Method,
         {param(ParamType::String, u"sExtension")},
         [](clsQVEffects& fx, BoundCall& c) {
             ImagingEngine& e = fx.eng();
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
         }},
        {u"SaveFileType", Get, {}, engineGet<&ImagingEngine::saveFileType>, ParamType::Integer},
        {u"SaveFileType",
         Let,
         {param(ParamType::Integer, u"intType")},
         engineLet<&ImagingEngine::setSaveFileType>},
        {u"SaveFile",
         Method,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             fx.eng().saveFile();
             return Variant();
         }},
        {u"StripMetadata",
         Method,
         {vbs::optional(ParamType::String, Variant::fromString(u"all"), u"sWhich")},
         [](clsQVEffects& fx, BoundCall& c) {
             const std::u16string which = c.string(0);
             const std::optional<MetadataStrip> strip = metadataStripFrom(which);
             if (!strip)
                 throw vbs::ScriptError(vbs::ERR_INVALID_CALL,
                                        u"Invalid procedure call or argument: StripMetadata takes \"all\", "
                                        u"\"gps\" or \"private\", not \"" +
                                            which + u"\"",
                                        kErrorSource);
             *fx.m_strip = strip;
             return Variant();
         }},

        // ---- The photo's place in the batch ----
        {u"PhotoIndex",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             return Variant::fromInt32(fx.m_context ? fx.m_context->photoIndex() : 0);
         },
         ParamType::Long},
        {u"PhotoCount",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             return Variant::fromInt32(fx.m_context ? fx.m_context->photoCount() : 0);
         },
         ParamType::Long},
        {u"NumPages",
         Method,
         {param(ParamType::String, u"stFile")},
         [](clsQVEffects& fx, BoundCall& c) {
             return Variant::fromInt32(fx.eng().numPages(nativePath(c.string(0))));
         },
         ParamType::Long},
        {u"PICPassword",
         Method,
         {param(ParamType::String, u"strPass")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.eng().setPicPassword(vbs::toUtf8(c.string(0)));
             return Variant();
         }},

        // ---- Printer and page values, background colour ----
        {u"PrinterLeft", Get, {}, engineGet<&ImagingEngine::printerLeft>, ParamType::Long},
        {u"PrinterLeft", Let, {param(ParamType::Long, u"lValue")}, engineLet<&ImagingEngine::setPrinterLeft>},
        {u"PrinterTop", Get, {}, engineGet<&ImagingEngine::printerTop>, ParamType::Long},
        {u"PrinterTop", Let, {param(ParamType::Long, u"lValue")}, engineLet<&ImagingEngine::setPrinterTop>},
        {u"PrinterWidth", Get, {}, engineGet<&ImagingEngine::printerWidth>, ParamType::Long},
        {u"PrinterWidth",
         Let,
         {param(ParamType::Long, u"lValue")},
         engineLet<&ImagingEngine::setPrinterWidth>},
        {u"PrinterHeight", Get, {}, engineGet<&ImagingEngine::printerHeight>, ParamType::Long},
        {u"PrinterHeight",
         Let,
         {param(ParamType::Long, u"lValue")},
         engineLet<&ImagingEngine::setPrinterHeight>},
        {u"PrinterhDC", Get, {}, engineGet<&ImagingEngine::printerHdc>, ParamType::Long},
        {u"PrinterhDC", Let, {param(ParamType::Long, u"lValue")}, engineLet<&ImagingEngine::setPrinterHdc>},
        {u"PageNbr", Get, {}, engineGet<&ImagingEngine::pageNbr>, ParamType::Integer},
        {u"PageNbr", Let, {param(ParamType::Integer, u"intPage")}, engineLet<&ImagingEngine::setPageNbr>},
        {u"BackColor", Get, {}, engineGet<&ImagingEngine::backColor>, ParamType::Long},
        {u"BackColor", Let, {param(ParamType::Long, u"lColor")}, engineLet<&ImagingEngine::setBackColor>},

        // ---- Clipboard, undo and messages ----
        forwarding<&ImagingEngine::copy>(u"Copy"),
        forwarding<&ImagingEngine::paste>(u"Paste"),
        forwarding<&ImagingEngine::undo>(u"Undo"),
        {u"MsgDisplay",
         Method,
         {param(ParamType::String, u"strMsg")},
         [](clsQVEffects& fx, BoundCall& c) {
             support::UserInterface& ui = fx.m_ui ? *fx.m_ui : support::userInterface();
             ui.messageBox(QString::fromStdU16String(c.string(0)), QStringLiteral("Info"),
                           support::Buttons::Ok, support::Icon::Information);
             return Variant();
         }},
    };
}

std::vector<clsQVEffects::Member> clsQVEffects::saveOptionMembers() {
    using enum vbs::MemberKind;
    return {
        {u"SaveJPGProgressive", Get, {}, engineGet<&ImagingEngine::saveJpgProgressive>, ParamType::Boolean},
        {u"SaveJPGProgressive",
         Let,
         {param(ParamType::Boolean, u"bValue")},
         engineLet<&ImagingEngine::setSaveJpgProgressive>},
        {u"SaveJPGGrayscale", Get, {}, engineGet<&ImagingEngine::saveJpgGrayscale>, ParamType::Boolean},
        {u"SaveJPGGrayscale",
         Let,
         {param(ParamType::Boolean, u"bValue")},
         engineLet<&ImagingEngine::setSaveJpgGrayscale>},
        {u"SaveJPGLumFactor", Get, {}, engineGet<&ImagingEngine::saveJpgLumFactor>, ParamType::Integer},
        {u"SaveJPGLumFactor",
         Let,
         {param(ParamType::Integer, u"intValue")},
         engineLet<&ImagingEngine::setSaveJpgLumFactor>},
        {u"SaveJPGChromFactor", Get, {}, engineGet<&ImagingEngine::saveJpgChromFactor>, ParamType::Integer},
        {u"SaveJPGChromFactor",
         Let,
         {param(ParamType::Integer, u"intValue")},
         engineLet<&ImagingEngine::setSaveJpgChromFactor>},
        {u"SaveJPGSubSampling", Get, {}, engineGet<&ImagingEngine::saveJpgSubSampling>, ParamType::Long},
        {u"SaveJPGSubSampling",
         Let,
         {param(ParamType::Long, u"lValue")},
         engineLet<&ImagingEngine::setSaveJpgSubSampling>},
        {u"SaveLJPCompMethod", Get, {}, engineGet<&ImagingEngine::saveLjpCompMethod>, ParamType::Long},
        {u"SaveLJPCompMethod",
         Let,
         {param(ParamType::Long, u"lValue")},
         engineLet<&ImagingEngine::setSaveLjpCompMethod>},
        {u"SaveLJPCompType", Get, {}, engineGet<&ImagingEngine::saveLjpCompType>, ParamType::Long},
        {u"SaveLJPCompType",
         Let,
         {param(ParamType::Long, u"lValue")},
         engineLet<&ImagingEngine::setSaveLjpCompType>},
        {u"SaveLJPPrediction", Get, {}, engineGet<&ImagingEngine::saveLjpPrediction>, ParamType::Integer},
        {u"SaveLJPPrediction",
         Let,
         {param(ParamType::Integer, u"intValue")},
         engineLet<&ImagingEngine::setSaveLjpPrediction>},
        {u"SavePNGInterlaced", Get, {}, engineGet<&ImagingEngine::savePngInterlaced>, ParamType::Boolean},
        {u"SavePNGInterlaced",
         Let,
         {param(ParamType::Boolean, u"bValue")},
         engineLet<&ImagingEngine::setSavePngInterlaced>},
        {u"SaveGIFInterlaced", Get, {}, engineGet<&ImagingEngine::saveGifInterlaced>, ParamType::Boolean},
        {u"SaveGIFInterlaced",
         Let,
         {param(ParamType::Boolean, u"bValue")},
         engineLet<&ImagingEngine::setSaveGifInterlaced>},
        {u"SaveGIFType", Get, {}, engineGet<&ImagingEngine::saveGifType>, ParamType::Long},
        {u"SaveGIFType", Let, {param(ParamType::Long, u"lValue")}, engineLet<&ImagingEngine::setSaveGifType>},
        {u"SaveGIFTColor", Get, {}, engineGet<&ImagingEngine::saveGifTColor>, ParamType::Long},
        {u"SaveGIFTColor",
         Let,
         {param(ParamType::Long, u"lColor")},
         engineLet<&ImagingEngine::setSaveGifTColor>},
        // A Boolean carried as text: written as "True", "False" or a number, read back as "True" or "False".
        {u"SaveGIFTransparent",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             return Variant::fromString(fx.eng().saveGifTransparent() ? u"True" : u"False");
         },
         ParamType::String},
        {u"SaveGIFTransparent",
         Let,
         {param(ParamType::String, u"sValue")},
         [](clsQVEffects& fx, BoundCall& c) {
             fx.eng().setSaveGifTransparent(vbs::toBool(c[0]));
             return Variant();
         }},
        {u"SaveTIFCompression", Get, {}, engineGet<&ImagingEngine::saveTifCompression>, ParamType::Long},
        {u"SaveTIFCompression",
         Let,
         {param(ParamType::Long, u"lValue")},
         engineLet<&ImagingEngine::setSaveTifCompression>},
        {u"SaveMultiPage", Get, {}, engineGet<&ImagingEngine::saveMultiPage>, ParamType::Boolean},
        {u"SaveMultiPage",
         Let,
         {param(ParamType::Boolean, u"bValue")},
         engineLet<&ImagingEngine::setSaveMultiPage>},
        {u"SavePBMType", Get, {}, engineGet<&ImagingEngine::savePbmType>, ParamType::Long},
        {u"SavePBMType", Let, {param(ParamType::Long, u"lValue")}, engineLet<&ImagingEngine::setSavePbmType>},
        {u"SavePGMType", Get, {}, engineGet<&ImagingEngine::savePgmType>, ParamType::Long},
        {u"SavePGMType", Let, {param(ParamType::Long, u"lValue")}, engineLet<&ImagingEngine::setSavePgmType>},
        {u"SavePPMType", Get, {}, engineGet<&ImagingEngine::savePpmType>, ParamType::Long},
        {u"SavePPMType", Let, {param(ParamType::Long, u"lValue")}, engineLet<&ImagingEngine::setSavePpmType>},
    };
}

std::vector<clsQVEffects::Member> clsQVEffects::informationMembers() {
    using enum vbs::MemberKind;
    return {
        {u"IHeight", Get, {}, engineGet<&ImagingEngine::height>, ParamType::Integer},
        {u"IBPP", Get, {}, engineGet<&ImagingEngine::bitsPerPixel>, ParamType::Integer},
        {u"IFileSize", Get, {}, engineGet<&ImagingEngine::fileSize>, ParamType::Long},
        {u"IFormat", Get, {}, engineGet<&ImagingEngine::fileFormat>, ParamType::Integer},
        {u"ImagError", Get, {}, engineGet<&ImagingEngine::lastError>, ParamType::Integer},
        {u"ImagWidth", Get, {}, engineGet<&ImagingEngine::imagWidth>, ParamType::Long},
        {u"ImagHeight", Get, {}, engineGet<&ImagingEngine::imagHeight>, ParamType::Long},
        {u"UniqueColors", Get, {}, engineGet<&ImagingEngine::uniqueColors>, ParamType::Long},
        {u"IPArea", Get, {}, engineGet<&ImagingEngine::ipArea>, ParamType::Boolean},
        {u"IPAreaX", Get, {}, engineGet<&ImagingEngine::ipAreaX>, ParamType::Integer},
        {u"IPAreaY", Get, {}, engineGet<&ImagingEngine::ipAreaY>, ParamType::Integer},
        {u"IPAreaWidth", Get, {}, engineGet<&ImagingEngine::ipAreaWidth>, ParamType::Integer},
        {u"IPAreaHeight", Get, {}, engineGet<&ImagingEngine::ipAreaHeight>, ParamType::Integer},
        {u"IPAdjustRed", Get, {}, engineGet<&ImagingEngine::ipAdjustRed>, ParamType::Integer},
        {u"IPAdjustGreen", Get, {}, engineGet<&ImagingEngine::ipAdjustGreen>, ParamType::Integer},
        {u"IPAdjustBlue", Get, {}, engineGet<&ImagingEngine::ipAdjustBlue>, ParamType::Integer},
        {u"IPAdjustHue", Get, {}, engineGet<&ImagingEngine::ipAdjustHue>, ParamType::Integer},
        {u"IPAdjustSat", Get, {}, engineGet<&ImagingEngine::ipAdjustSat>, ParamType::Integer},
        {u"IPAdjustLum", Get, {}, engineGet<&ImagingEngine::ipAdjustLum>, ParamType::Integer},
        {u"IPAdjustType", Get, {}, engineGet<&ImagingEngine::ipAdjustType>, ParamType::Integer},
    };
}

} // namespace qv::effects
