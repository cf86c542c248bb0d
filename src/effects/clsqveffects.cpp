// The FX object: life cycle, loading and naming, saving and its options, information, printer values,
// clipboard, undo and the message box. Image operations and drawing are bound in their own files.
#include "effects/clsqveffects.h"
#include "effects/fxmembers.h"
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

using imaging::AdjustValues;
using imaging::field;
using imaging::ImageFacts;
using imaging::LoadOptions;
using imaging::PrinterValues;
using imaging::ProcessingArea;
using imaging::SaveOptions;
using imaging::setField;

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
            rethrowAsScriptError(m_engine ? m_engine->facts().fileName : std::string());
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
             const imaging::ImageFacts facts = e.facts();
             return Variant::fromObject(vbs::Object(
                 new PictureObject(holder->sharedEngine(), facts.width, facts.height, e.imageHandle())));
         },
         ParamType::Object},

        // ---- Loading and naming ----
        {u"filename",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             return Variant::fromString(systemPath(field<&ImageFacts::fileName>(fx.eng())));
         },
         ParamType::String},
        {u"filename",
         Let,
         {param(ParamType::String, u"sPath")},
         [](clsQVEffects& fx, BoundCall& c) {
             const std::string path = nativePath(c.string(0));
             ImagingEngine& e = fx.eng();
             e.load(path);                              // on failure the save name stays as it was
             setField<&SaveOptions::fileName>(e, path); // a load makes the photo its own save target
             return Variant();
         }},
        {u"SaveFileName",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             return Variant::fromString(systemPath(field<&SaveOptions::fileName>(fx.eng())));
         },
         ParamType::String},
        {u"SaveFileName",
         Let,
         {param(ParamType::String, u"sPath")},
         [](clsQVEffects& fx, BoundCall& c) {
             setField<&SaveOptions::fileName>(fx.eng(), nativePath(c.string(0)));
             return Variant();
         }},
        {u"SaveFileNameAddPrefix",
         Method,
         {param(ParamType::String, u"sPrefix")},
         [](clsQVEffects& fx, BoundCall& c) {
             ImagingEngine& e = fx.eng();
             const QString name = QString::fromStdU16String(systemPath(field<&SaveOptions::fileName>(e)));
             const QString next = saveNameWithPrefix(name, QString::fromStdU16String(c.string(0)));
             setField<&SaveOptions::fileName>(e, nativePath(next.toStdU16String()));
             return Variant();
         }},
        {u"SaveFileNameExtension",
         Method,
         {param(ParamType::String, u"sExtension")},
         [](clsQVEffects& fx, BoundCall& c) {
             ImagingEngine& e = fx.eng();
             const QString name = QString::fromStdU16String(systemPath(field<&SaveOptions::fileName>(e)));
             const std::optional<QString> next =
                 saveNameWithExtension(name, QString::fromStdU16String(c.string(0)));
             if (!next)
                 throw vbs::ScriptError(vbs::ERR_INVALID_CALL,
                                        u"Invalid procedure call or argument: the save name " +
                                            name.toStdU16String() + u" has no room for an extension",
                                        kErrorSource);
             setField<&SaveOptions::fileName>(e, nativePath(next->toStdU16String()));
             return Variant();
         }},
        {u"SaveFileType", Get, {}, fieldGet<&SaveOptions::fileType>, ParamType::Integer},
        {u"SaveFileType", Let, {param(ParamType::Integer, u"intType")}, fieldLet<&SaveOptions::fileType>},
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
             setField<&LoadOptions::password>(fx.eng(), vbs::toUtf8(c.string(0)));
             return Variant();
         }},

        // ---- Printer and page values, background colour ----
        {u"PrinterLeft", Get, {}, fieldGet<&PrinterValues::left>, ParamType::Long},
        {u"PrinterLeft", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&PrinterValues::left>},
        {u"PrinterTop", Get, {}, fieldGet<&PrinterValues::top>, ParamType::Long},
        {u"PrinterTop", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&PrinterValues::top>},
        {u"PrinterWidth", Get, {}, fieldGet<&PrinterValues::width>, ParamType::Long},
        {u"PrinterWidth", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&PrinterValues::width>},
        {u"PrinterHeight", Get, {}, fieldGet<&PrinterValues::height>, ParamType::Long},
        {u"PrinterHeight", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&PrinterValues::height>},
        {u"PrinterhDC", Get, {}, fieldGet<&PrinterValues::hdc>, ParamType::Long},
        {u"PrinterhDC", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&PrinterValues::hdc>},
        {u"PageNbr", Get, {}, fieldGet<&LoadOptions::page>, ParamType::Integer},
        {u"PageNbr", Let, {param(ParamType::Integer, u"intPage")}, fieldLet<&LoadOptions::page>},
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
    return {
        {u"SaveJPGProgressive", Get, {}, fieldGet<&SaveOptions::jpgProgressive>, ParamType::Boolean},
        {u"SaveJPGProgressive",
         Let,
         {param(ParamType::Boolean, u"bValue")},
         fieldLet<&SaveOptions::jpgProgressive>},
        {u"SaveJPGGrayscale", Get, {}, fieldGet<&SaveOptions::jpgGrayscale>, ParamType::Boolean},
        {u"SaveJPGGrayscale",
         Let,
         {param(ParamType::Boolean, u"bValue")},
         fieldLet<&SaveOptions::jpgGrayscale>},
        {u"SaveJPGLumFactor", Get, {}, fieldGet<&SaveOptions::jpgLumFactor>, ParamType::Integer},
        {u"SaveJPGLumFactor",
         Let,
         {param(ParamType::Integer, u"intValue")},
         fieldLet<&SaveOptions::jpgLumFactor>},
        {u"SaveJPGChromFactor", Get, {}, fieldGet<&SaveOptions::jpgChromFactor>, ParamType::Integer},
        {u"SaveJPGChromFactor",
         Let,
         {param(ParamType::Integer, u"intValue")},
         fieldLet<&SaveOptions::jpgChromFactor>},
        {u"SaveJPGSubSampling", Get, {}, fieldGet<&SaveOptions::jpgSubSampling>, ParamType::Long},
        {u"SaveJPGSubSampling",
         Let,
         {param(ParamType::Long, u"lValue")},
         fieldLet<&SaveOptions::jpgSubSampling>},
        {u"SaveLJPCompMethod", Get, {}, fieldGet<&SaveOptions::ljpCompMethod>, ParamType::Long},
        {u"SaveLJPCompMethod",
         Let,
         {param(ParamType::Long, u"lValue")},
         fieldLet<&SaveOptions::ljpCompMethod>},
        {u"SaveLJPCompType", Get, {}, fieldGet<&SaveOptions::ljpCompType>, ParamType::Long},
        {u"SaveLJPCompType", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&SaveOptions::ljpCompType>},
        {u"SaveLJPPrediction", Get, {}, fieldGet<&SaveOptions::ljpPrediction>, ParamType::Integer},
        {u"SaveLJPPrediction",
         Let,
         {param(ParamType::Integer, u"intValue")},
         fieldLet<&SaveOptions::ljpPrediction>},
        {u"SavePNGInterlaced", Get, {}, fieldGet<&SaveOptions::pngInterlaced>, ParamType::Boolean},
        {u"SavePNGInterlaced",
         Let,
         {param(ParamType::Boolean, u"bValue")},
         fieldLet<&SaveOptions::pngInterlaced>},
        {u"SaveGIFInterlaced", Get, {}, fieldGet<&SaveOptions::gifInterlaced>, ParamType::Boolean},
        {u"SaveGIFInterlaced",
         Let,
         {param(ParamType::Boolean, u"bValue")},
         fieldLet<&SaveOptions::gifInterlaced>},
        {u"SaveGIFType", Get, {}, fieldGet<&SaveOptions::gifType>, ParamType::Long},
        {u"SaveGIFType", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&SaveOptions::gifType>},
        {u"SaveGIFTColor", Get, {}, fieldGet<&SaveOptions::gifTColor>, ParamType::Long},
        {u"SaveGIFTColor", Let, {param(ParamType::Long, u"lColor")}, fieldLet<&SaveOptions::gifTColor>},
        // A Boolean carried as text: written as "True", "False" or a number, read back as "True" or "False".
        {u"SaveGIFTransparent",
         Get,
         {},
         [](clsQVEffects& fx, BoundCall&) {
             return Variant::fromString(field<&SaveOptions::gifTransparent>(fx.eng()) ? u"True" : u"False");
         },
         ParamType::String},
        {u"SaveGIFTransparent",
         Let,
         {param(ParamType::String, u"sValue")},
         [](clsQVEffects& fx, BoundCall& c) {
             setField<&SaveOptions::gifTransparent>(fx.eng(), vbs::toBool(c[0]));
             return Variant();
         }},
        {u"SaveTIFCompression", Get, {}, fieldGet<&SaveOptions::tifCompression>, ParamType::Long},
        {u"SaveTIFCompression",
         Let,
         {param(ParamType::Long, u"lValue")},
         fieldLet<&SaveOptions::tifCompression>},
        {u"SaveMultiPage", Get, {}, fieldGet<&SaveOptions::multiPage>, ParamType::Boolean},
        {u"SaveMultiPage", Let, {param(ParamType::Boolean, u"bValue")}, fieldLet<&SaveOptions::multiPage>},
        {u"SavePBMType", Get, {}, fieldGet<&SaveOptions::pbmType>, ParamType::Long},
        {u"SavePBMType", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&SaveOptions::pbmType>},
        {u"SavePGMType", Get, {}, fieldGet<&SaveOptions::pgmType>, ParamType::Long},
        {u"SavePGMType", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&SaveOptions::pgmType>},
        {u"SavePPMType", Get, {}, fieldGet<&SaveOptions::ppmType>, ParamType::Long},
        {u"SavePPMType", Let, {param(ParamType::Long, u"lValue")}, fieldLet<&SaveOptions::ppmType>},
    };
}

std::vector<clsQVEffects::Member> clsQVEffects::informationMembers() {
    return {
        {u"IHeight", Get, {}, fieldGet<&ImageFacts::height>, ParamType::Integer},
        {u"IBPP", Get, {}, fieldGet<&ImageFacts::bitsPerPixel>, ParamType::Integer},
        {u"IFileSize", Get, {}, fieldGet<&ImageFacts::fileSize>, ParamType::Long},
        {u"IFormat", Get, {}, fieldGet<&ImageFacts::format>, ParamType::Integer},
        {u"ImagError", Get, {}, engineGet<&ImagingEngine::lastError>, ParamType::Integer},
        {u"ImagWidth", Get, {}, fieldGet<&ImageFacts::width>, ParamType::Long},
        {u"ImagHeight", Get, {}, fieldGet<&ImageFacts::height>, ParamType::Long},
        {u"UniqueColors", Get, {}, engineGet<&ImagingEngine::uniqueColors>, ParamType::Long},
        {u"IPArea", Get, {}, fieldGet<&ProcessingArea::on>, ParamType::Boolean},
        {u"IPAreaX", Get, {}, fieldGet<&ProcessingArea::x>, ParamType::Integer},
        {u"IPAreaY", Get, {}, fieldGet<&ProcessingArea::y>, ParamType::Integer},
        {u"IPAreaWidth", Get, {}, fieldGet<&ProcessingArea::width>, ParamType::Integer},
        {u"IPAreaHeight", Get, {}, fieldGet<&ProcessingArea::height>, ParamType::Integer},
        {u"IPAdjustRed", Get, {}, fieldGet<&AdjustValues::red>, ParamType::Integer},
        {u"IPAdjustGreen", Get, {}, fieldGet<&AdjustValues::green>, ParamType::Integer},
        {u"IPAdjustBlue", Get, {}, fieldGet<&AdjustValues::blue>, ParamType::Integer},
        {u"IPAdjustHue", Get, {}, fieldGet<&AdjustValues::hue>, ParamType::Integer},
        {u"IPAdjustSat", Get, {}, fieldGet<&AdjustValues::sat>, ParamType::Integer},
        {u"IPAdjustLum", Get, {}, fieldGet<&AdjustValues::lum>, ParamType::Integer},
        {u"IPAdjustType", Get, {}, fieldGet<&AdjustValues::type>, ParamType::Integer},
    };
}

} // namespace qv::effects
