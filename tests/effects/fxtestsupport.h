// Shared helpers of the FX tests: an FX object bound to an engine, and calls by member name.
#pragma once

#include "effects/clsqveffects.h"
#include "effects/engineobject.h"
#include "vbscript/errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::effects::test {

using vbs::Variant;

inline Variant num(double v) {
    return Variant::fromDouble(v);
}
inline Variant text(const char16_t* s) {
    return Variant::fromString(s);
}

// An FX object on an engine of type E, Init already called.
template <class E> struct FxOn {
    std::shared_ptr<E> engine = std::make_shared<E>();
    vbs::Object engineObject = makeEngineObject(engine);
    vbs::Object fx = makeEffectsObject();

    FxOn() { call(u"Init", {Variant::fromObject(engineObject)}); }

    Variant call(const vbs::String& name, std::vector<Variant> args = {}) {
        return vbs::invokeByName(*fx, name, vbs::InvokeKind::Method, std::move(args));
    }
    Variant get(const vbs::String& name) {
        return vbs::invokeByName(*fx, name, vbs::InvokeKind::PropertyGet);
    }
    void let(const vbs::String& name, Variant value) {
        vbs::invokeByName(*fx, name, vbs::InvokeKind::PropertyLet, {std::move(value)});
    }
    // The script error a call raises; number 0 when it raises none.
    vbs::ScriptError errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const vbs::ScriptError& e) {
            return e;
        }
        return vbs::ScriptError(0, u"");
    }
};

} // namespace qv::effects::test
