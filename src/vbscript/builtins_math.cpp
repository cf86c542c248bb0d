// Math built-ins: trigonometry, Exp, Log, Sqr, RGB, and Rnd/Randomize with the classic 24-bit generator.
#include "vbscript/builtinsupport.h"
#include "vbscript/datetime.h"
#include "vbscript/engine.h"

#include <cmath>
#include <cstring>

namespace vbs {

using namespace builtin;

namespace {

Variant checked(double r) {
    if (!std::isfinite(r)) throwError(ERR_OVERFLOW);
    return Variant::fromDouble(r);
}

Variant fnAtn(CallContext&, Args a) {
    return checked(std::atan(toDouble(a[0])));
}
Variant fnCos(CallContext&, Args a) {
    return checked(std::cos(toDouble(a[0])));
}
Variant fnSin(CallContext&, Args a) {
    return checked(std::sin(toDouble(a[0])));
}
Variant fnTan(CallContext&, Args a) {
    return checked(std::tan(toDouble(a[0])));
}
Variant fnExp(CallContext&, Args a) {
    return checked(std::exp(toDouble(a[0])));
}

Variant fnLog(CallContext&, Args a) {
    const double d = toDouble(a[0]);
    if (!(d > 0)) invalidCall();
    return checked(std::log(d));
}

Variant fnSqr(CallContext&, Args a) {
    const double d = toDouble(a[0]);
    if (d < 0) invalidCall();
    return checked(std::sqrt(d));
}

} // namespace

// The generator: x' = (x * 0x43FD43FD + 0xC39EC3) mod 2^24, value x' / 2^24, first state 0x50000.
// A negative argument reseeds from the bits of its Single form, so Rnd(-1) is always 0.224007;
// zero repeats the last value.
float nextRandom(uint32_t& state, bool haveArg, float arg) {
    if (!haveArg || arg != 0) {
        if (haveArg && arg < 0) {
            uint32_t bits;
            std::memcpy(&bits, &arg, sizeof bits);
            state = (bits + (bits >> 24)) & 0xFFFFFFu;
        }
        state = (state * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    }
    return static_cast<float>(state) / 16777216.0f;
}

// Randomize mixes the high 32 bits of the seed's Double form into the middle 16 bits of the state,
// keeping its low byte; without a seed it uses the Single form of Timer.
void reseedRandom(uint32_t& state, uint32_t seedBits) {
    state = ((((seedBits & 0xFFFFu) << 8) ^ ((seedBits >> 8) & 0xFFFF00u)) | (state & 0xFFu)) & 0xFFFFFFu;
}

namespace {

Variant fnRnd(CallContext& ctx, Args a) {
    const bool have = a.has(0);
    const float f = have ? toSingle(a[0]) : 0.0f;
    const float r = nextRandom(ctx.engine.rndState(), have, f);
    ctx.engine.lastRnd() = r;
    return Variant::fromSingle(r);
}

Variant fnRandomize(CallContext& ctx, Args a) {
    uint32_t bits;
    if (a.has(0)) {
        const double d = toDouble(a[0]);
        uint64_t all;
        std::memcpy(&all, &d, sizeof all);
        bits = static_cast<uint32_t>(all >> 32);
    } else {
        const float t = static_cast<float>(secondsSinceMidnight());
        std::memcpy(&bits, &t, sizeof bits);
    }
    reseedRandom(ctx.engine.rndState(), bits);
    return Variant();
}

// Each component is rounded; above 255 counts as 255, below 0 is an invalid argument.
Variant fnRGB(CallContext&, Args a) {
    int32_t c[3];
    for (size_t i = 0; i < 3; ++i) {
        c[i] = toInt32(a[i]);
        if (c[i] < 0) invalidCall();
        if (c[i] > 255) c[i] = 255;
    }
    return Variant::fromInt32(c[0] + c[1] * 256 + c[2] * 65536);
}

const BuiltinFunction kTable[] = {
    {"RGB", fnRGB, 3, 3}, {"Atn", fnAtn, 1, 1},
    {"Cos", fnCos, 1, 1}, {"Sin", fnSin, 1, 1},
    {"Tan", fnTan, 1, 1}, {"Exp", fnExp, 1, 1},
    {"Log", fnLog, 1, 1}, {"Sqr", fnSqr, 1, 1},
    {"Rnd", fnRnd, 0, 1}, {"Randomize", fnRandomize, 0, 1},
};

} // namespace

const std::span<const BuiltinFunction> kMathFunctions(kTable);

} // namespace vbs
