// Byte-string built-ins: LenB, LeftB, RightB, MidB, InStrB, AscB and ChrB count and cut a string's
// UTF-16 bytes (two per character, low byte first), so their results may be an odd number of bytes.
#include "vbscript/builtinsupport.h"

namespace vbs {

using namespace builtin;

namespace {

// An argument as text together with its byte count.
struct ByteText {
    String text;
    size_t bytes = 0;

    uint8_t at(size_t i) const {
        const char16_t c = text[i / 2];
        return static_cast<uint8_t>(i % 2 ? c >> 8 : c & 0xFF);
    }
};

ByteText byteArg(Args a, size_t i) {
    ByteText b;
    if (!a.has(i)) return b;
    if (a[i].isString()) {
        b.bytes = a[i].byteLength();
        b.text = a.takeString(i);
    } else {
        b.text = toStringValue(a[i]);
        b.bytes = b.text.size() * 2;
    }
    return b;
}

// `count` bytes of `b` from byte `first` on, as a byte string.
Variant slice(const ByteText& b, size_t first, size_t count) {
    if (first % 2 == 0) return Variant::fromBytes(b.text.substr(first / 2, (count + 1) / 2), count % 2 != 0);
    String out((count + 1) / 2, u'\0');
    for (size_t i = 0; i < count; ++i)
        out[i / 2] = static_cast<char16_t>(out[i / 2] | (b.at(first + i) << (i % 2 ? 8 : 0)));
    return Variant::fromBytes(std::move(out), count % 2 != 0);
}

Variant fnLenB(CallContext&, Args a) {
    if (a[0].isNull()) return Variant::null();
    return Variant::fromInt32(static_cast<int32_t>(byteArg(a, 0).bytes));
}

Variant fnLeftB(CallContext&, Args a) {
    const size_t n = lengthArg(a, 1);
    if (a[0].isNull()) return Variant::null();
    const ByteText b = byteArg(a, 0);
    return slice(b, 0, std::min(n, b.bytes));
}

Variant fnRightB(CallContext&, Args a) {
    const size_t n = lengthArg(a, 1);
    if (a[0].isNull()) return Variant::null();
    const ByteText b = byteArg(a, 0);
    const size_t count = std::min(n, b.bytes);
    return slice(b, b.bytes - count, count);
}

Variant fnMidB(CallContext&, Args a) {
    const int32_t start = toInt32(a[1]);
    if (start < 1) invalidCall();
    const size_t n = a.has(2) ? lengthArg(a, 2) : SIZE_MAX;
    if (a[0].isNull()) return Variant::null();
    const ByteText b = byteArg(a, 0);
    const size_t first = static_cast<size_t>(start) - 1;
    if (first >= b.bytes) return Variant::fromString(String());
    return slice(b, first, std::min(n, b.bytes - first));
}

Variant fnAscB(CallContext&, Args a) {
    const ByteText b = byteArg(a, 0);
    if (b.bytes == 0) invalidCall();
    return Variant::fromByte(b.at(0));
}

Variant fnChrB(CallContext&, Args a) {
    const int32_t code = toInt32(a[0]);
    if (code < 0 || code > 255) invalidCall();
    return Variant::fromBytes(String(1, static_cast<char16_t>(code)), true);
}

uint8_t foldByte(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

// InStrB([start,] string1, string2[, compare]): the byte position of string2, searched at every byte.
Variant fnInStrB(CallContext&, Args a) {
    const SearchArgs s = searchArgs(a);
    if (a[s.text].isNull() || a[s.text + 1].isNull()) return Variant::null();
    const ByteText hay = byteArg(a, s.text);
    const ByteText needle = byteArg(a, s.text + 1);
    const size_t from = static_cast<size_t>(s.start) - 1;
    if (hay.bytes == 0 || from > hay.bytes) return Variant::fromInt32(0);
    if (needle.bytes == 0) return Variant::fromInt32(s.start);
    for (size_t at = from; at + needle.bytes <= hay.bytes; ++at) {
        size_t i = 0;
        if (s.mode == kTextCompare)
            while (i < needle.bytes && foldByte(hay.at(at + i)) == foldByte(needle.at(i)))
                ++i;
        else
            while (i < needle.bytes && hay.at(at + i) == needle.at(i))
                ++i;
        if (i == needle.bytes) return Variant::fromInt32(static_cast<int32_t>(at + 1));
    }
    return Variant::fromInt32(0);
}

const BuiltinFunction kTable[] = {
    {"LenB", fnLenB, 1, 1},     {"LeftB", fnLeftB, 2, 2}, {"RightB", fnRightB, 2, 2}, {"MidB", fnMidB, 2, 3},
    {"InStrB", fnInStrB, 2, 4}, {"AscB", fnAscB, 1, 1},   {"ChrB", fnChrB, 1, 1},
};

} // namespace

const std::span<const BuiltinFunction> kByteFunctions(kTable);

} // namespace vbs
