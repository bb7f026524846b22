/*
 * Converts text between UTF-16, UTF-32 and UTF-8, with no state kept between calls. ReadCodePoint
 * is the single UTF-16 decoder behind Utf16ToUtf32 and Utf16ToUtf8: strict mode stops at an
 * unpaired surrogate, lenient mode passes it through as its own value. EncodeUtf8 writes the UTF-8
 * form for both Utf16ToUtf8 and AppendUtf8. DecodeUtf8At checks one UTF-8 character; DecodeUtf8
 * loops over it, and Utf8ToUtf16 decodes everything before it encodes anything.
 */
#include "encoding/utf.h"

namespace vyn {

namespace {

constexpr char32_t kHighFirst = 0xD800, kHighLast = 0xDBFF;
constexpr char32_t kLowFirst = 0xDC00, kLowLast = 0xDFFF;

bool IsHigh(char32_t u) { return u >= kHighFirst && u <= kHighLast; }
bool IsLow(char32_t u) { return u >= kLowFirst && u <= kLowLast; }

char32_t CombineSurrogates(char32_t high, char32_t low) {
    // Example: D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = U+1F600.
    return ((high - kHighFirst) << 10) + (low - kLowFirst) + 0x10000;
}

// Appends the UTF-8 form of cp (at most U+10FFFF) to a byte container.
template <typename Bytes>
void EncodeUtf8(char32_t cp, Bytes& out) {
    using Byte = typename Bytes::value_type;
    // Example: U+00E9 takes the two-byte branch and gives 0xC0|3 = C3, then 0x80|0x29 = A9. A lone
    // surrogate let through by lenient mode takes the three-byte branch.
    if (cp < 0x80) {
        out.push_back(static_cast<Byte>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<Byte>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<Byte>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<Byte>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<Byte>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<Byte>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<Byte>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<Byte>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<Byte>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<Byte>(0x80 | (cp & 0x3F)));
    }
}

// Reads one code point at *p. Leaves *p on the unit that stopped it when the result
// is not kConversionOk.
int ReadCodePoint(const char16_t** p, const char16_t* end, int flags, char32_t& out) {
    const char16_t* s = *p;
    // Callers only call this while *p < end, so reading one unit is always in bounds.
    char32_t unit = *s++;
    if (IsHigh(unit)) {
        // A trailing high surrogate gives kSourceExhausted in both modes, and *p stays on it.
        if (s == end) return kSourceExhausted;
        char32_t low = *s;
        if (IsLow(low)) {
            ++s;
            unit = CombineSurrogates(unit, low);
        } else if (flags == kStrictConversion) {
            return kSourceIllegal;
        }
    } else if (IsLow(unit) && flags == kStrictConversion) {
        return kSourceIllegal;
    }
    *p = s;
    out = unit;
    return kConversionOk;
}

}  // namespace

int Utf16ToUtf32(const char16_t** sourceStart, const char16_t* sourceEnd,
                 std::uint32_t** targetStart, std::uint32_t* targetEnd, int flags) {
    const char16_t* source = *sourceStart;
    std::uint32_t* target = *targetStart;
    int result = kConversionOk;
    while (source < sourceEnd) {
        // The rewind to before keeps a surrogate pair that does not fit from being counted as
        // consumed.
        const char16_t* before = source;
        char32_t cp = 0;
        result = ReadCodePoint(&source, sourceEnd, flags, cp);
        if (result != kConversionOk) break;
        if (target >= targetEnd) {
            source = before;
            result = kTargetExhausted;
            break;
        }
        *target++ = cp;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

int Utf16ToUtf8(std::u16string_view source, ByteString& target, int flags) {
    // Four bytes per unit is an upper bound, since a BMP unit needs at most 3 bytes and a pair
    // needs 4 bytes for 2 units.
    target.reserve(target.size() + source.size() * 4);
    const char16_t* p = source.data();
    const char16_t* end = p + source.size();
    while (p < end) {
        char32_t cp = 0;
        int result = ReadCodePoint(&p, end, flags, cp);
        if (result != kConversionOk) return result;
        EncodeUtf8(cp, target);
    }
    return kConversionOk;
}

std::string Utf16ToUtf8String(std::u16string_view source) {
    ByteString bytes;
    // Lenient mode can only stop with kSourceExhausted, so a trailing high surrogate is silently
    // dropped.
    Utf16ToUtf8(source, bytes, kLenientConversion);
    return {bytes.begin(), bytes.end()};
}

char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
    const char32_t unit = text[i++];
    // This pairs leniently: an unpaired surrogate is returned as its own value.
    if (IsHigh(unit) && i < text.size() && IsLow(text[i])) return CombineSurrogates(unit, text[i++]);
    return unit;
}

std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong two-byte forms, and F5 and above would pass U+10FFFF.
    // Continuation bytes used as leads also fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // i < size holds, so this subtraction cannot wrap.
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Example: E0 80 80 gives 0, which is below least and so overlong. F4 90 80 80 gives 0x110000,
    // which is too large. ED A0 80 gives 0xD800, a surrogate.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    c = value;
    return length;
}

bool DecodeUtf8(std::string_view text, std::u32string& out) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8At(text, i, c);
        // Code points already pushed stay in out.
        if (length == 0) return false;
        out.push_back(c);
        i += length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t codePoint) { EncodeUtf8(codePoint, out); }

void AppendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // Example: U+1F600 minus 0x10000 is 0xF600, which splits into 0xD800+0x3D and 0xDC00+0x200.
    // This is the inverse of CombineSurrogates.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

bool Utf8ToUtf16(std::string_view text, std::u16string& out) {
    // Decoding into a local first leaves out unchanged when the input is malformed.
    std::u32string decoded;
    if (!DecodeUtf8(text, decoded)) return false;
    std::u16string result;
    // decoded.size() is a lower bound, because each code point above U+FFFF adds a second unit.
    result.reserve(decoded.size());
    for (char32_t codePoint : decoded) AppendUtf16(result, codePoint);
    out = std::move(result);
    return true;
}

}  // namespace vyn
