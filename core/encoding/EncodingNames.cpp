#include "core/encoding/EncodingNames.h"

#include <algorithm>
#include <array>

namespace tesmadil {
namespace {

using Kind = NamedEncoding::Kind;

struct Alias {
    std::string_view name;   // normalized, as Python's encodings.aliases holds it
    std::string_view codec;  // the codec it names
};

// The codecs the engine reads, by Python's module names, with what each stands for. GB2312 is
// read as GBK, its superset, and a result is GBK (the traditional characters lie outside
// GB2312); "utf_8_sig" is UTF-8, whose mark the engine keeps when there is one.
struct Codec {
    std::string_view name;
    Kind kind;
    TextEncoding encoding;
};
constexpr std::array kReadCodecs{
    Codec{"gbk", Kind::Text, TextEncoding::Gbk},
    Codec{"gb2312", Kind::Text, TextEncoding::Gbk},
    Codec{"gb18030", Kind::Text, TextEncoding::Gb18030},
    Codec{"utf_8", Kind::Text, TextEncoding::Utf8},
    Codec{"utf_8_sig", Kind::Text, TextEncoding::Utf8},
    Codec{"utf_16", Kind::Utf16ByMark, TextEncoding::Utf16Le},
    Codec{"utf_16_le", Kind::Text, TextEncoding::Utf16Le},
    Codec{"utf_16_be", Kind::Text, TextEncoding::Utf16Be},
    // The engine's Big5 is code page 950, which holds Python's big5 and adds to it.
    Codec{"big5", Kind::Text, TextEncoding::Big5},
    Codec{"cp950", Kind::Text, TextEncoding::Big5},
};

// Python's aliases of those codecs (encodings/aliases.py), and of those below people may try
// for Chinese text.
constexpr std::array kAliases{
    Alias{"936", "gbk"}, Alias{"cp936", "gbk"}, Alias{"ms936", "gbk"},
    Alias{"chinese", "gb2312"}, Alias{"csiso58gb231280", "gb2312"}, Alias{"euc_cn", "gb2312"},
    Alias{"euccn", "gb2312"}, Alias{"eucgb2312_cn", "gb2312"}, Alias{"gb2312_1980", "gb2312"},
    Alias{"gb2312_80", "gb2312"}, Alias{"iso_ir_58", "gb2312"},
    Alias{"x_mac_simp_chinese", "gb2312"},
    Alias{"gb18030_2000", "gb18030"},
    Alias{"cp65001", "utf_8"}, Alias{"u8", "utf_8"}, Alias{"utf", "utf_8"},
    Alias{"utf8", "utf_8"}, Alias{"utf8_ucs2", "utf_8"}, Alias{"utf8_ucs4", "utf_8"},
    Alias{"u16", "utf_16"}, Alias{"utf16", "utf_16"},
    Alias{"unicodelittleunmarked", "utf_16_le"}, Alias{"utf_16le", "utf_16_le"},
    Alias{"unicodebigunmarked", "utf_16_be"}, Alias{"utf_16be", "utf_16_be"},
    Alias{"big5_tw", "big5"}, Alias{"csbig5", "big5"}, Alias{"x_mac_trad_chinese", "big5"},
    Alias{"950", "cp950"}, Alias{"ms950", "cp950"},
    Alias{"big5_hkscs", "big5hkscs"}, Alias{"hkscs", "big5hkscs"},
    Alias{"hz_gb", "hz"}, Alias{"hz_gb_2312", "hz"}, Alias{"hzgb", "hz"},
    Alias{"u32", "utf_32"}, Alias{"utf32", "utf_32"}, Alias{"utf_32le", "utf_32_le"},
    Alias{"utf_32be", "utf_32_be"}, Alias{"u7", "utf_7"}, Alias{"utf7", "utf_7"},
    Alias{"unicode_1_1_utf_7", "utf_7"}, Alias{"646", "ascii"}, Alias{"us", "ascii"},
    Alias{"us_ascii", "ascii"}, Alias{"8859", "latin_1"}, Alias{"cp819", "latin_1"},
    Alias{"iso8859", "latin_1"}, Alias{"iso8859_1", "latin_1"}, Alias{"iso_8859_1", "latin_1"},
    Alias{"l1", "latin_1"}, Alias{"latin", "latin_1"}, Alias{"latin1", "latin_1"},
};

// The other codecs of Python's standard library (3.11), which the engine cannot read: refused
// by name, so that a user learns the name was understood.
constexpr std::string_view kOtherCodecs[] = {
    "ascii", "base64_codec", "big5hkscs", "bz2_codec", "charmap", "cp037", "cp1006", "cp1026",
    "cp1125", "cp1140", "cp1250", "cp1251", "cp1252", "cp1253", "cp1254", "cp1255", "cp1256",
    "cp1257", "cp1258", "cp273", "cp424", "cp437", "cp500", "cp720", "cp737", "cp775", "cp850",
    "cp852", "cp855", "cp856", "cp857", "cp858", "cp860", "cp861", "cp862", "cp863", "cp864",
    "cp865", "cp866", "cp869", "cp874", "cp875", "cp932", "cp949", "euc_jis_2004",
    "euc_jisx0213", "euc_jp", "euc_kr", "hex_codec", "hp_roman8", "hz", "idna", "iso2022_jp",
    "iso2022_jp_1", "iso2022_jp_2", "iso2022_jp_2004", "iso2022_jp_3", "iso2022_jp_ext",
    "iso2022_kr", "iso8859_10", "iso8859_11", "iso8859_13", "iso8859_14", "iso8859_15",
    "iso8859_16", "iso8859_2", "iso8859_3", "iso8859_4", "iso8859_5", "iso8859_6", "iso8859_7",
    "iso8859_8", "iso8859_9", "johab", "koi8_r", "koi8_t", "koi8_u", "kz1048", "latin_1",
    "mac_arabic", "mac_croatian", "mac_cyrillic", "mac_farsi", "mac_greek", "mac_iceland",
    "mac_latin2", "mac_roman", "mac_romanian", "mac_turkish", "palmos", "ptcp154", "punycode",
    "quopri_codec", "raw_unicode_escape", "rot_13", "shift_jis", "shift_jis_2004",
    "shift_jisx0213", "tis_620", "undefined", "unicode_escape", "utf_32", "utf_32_be",
    "utf_32_le", "utf_7", "uu_codec", "zlib_codec",
};

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

NamedEncoding ofCodec(std::string_view codec) {
    for (const Codec& read : kReadCodecs) {
        if (read.name == codec) return {read.kind, read.encoding, read.name};
    }
    for (std::string_view other : kOtherCodecs) {
        if (other == codec) return {Kind::Unsupported, TextEncoding::Utf8, other};
    }
    return {};
}

}  // namespace

std::string normalizedEncodingName(std::string_view name) {
    std::string key;
    bool punctuation = false;
    for (char c : name) {
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return {};
        if (isAsciiAlnum(c) || c == '.') {
            if (punctuation && !key.empty()) key += '_';
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            punctuation = false;
        } else {
            punctuation = true;
        }
    }
    return key;
}

NamedEncoding lookupEncodingName(std::string_view name) {
    std::string key = normalizedEncodingName(name);
    if (key.empty()) return {};
    if (key == "auto") return {Kind::Automatic, TextEncoding::Utf8, "auto"};
    // An alias as written, else with its dots as underscores; a codec only by a name without
    // dots (a dot would name a module elsewhere).
    const auto aliased = [](std::string_view k) -> std::string_view {
        for (const Alias& alias : kAliases) {
            if (alias.name == k) return alias.codec;
        }
        return {};
    };
    std::string_view codec = aliased(key);
    if (codec.empty()) {
        if (key.find('.') == std::string::npos) return ofCodec(key);
        std::replace(key.begin(), key.end(), '.', '_');
        codec = aliased(key);
        if (codec.empty()) return {};
    }
    return ofCodec(codec);
}

std::string acceptedEncodingNames(bool withAuto) {
    return std::string(withAuto ? "'auto', " : "") +
           "'gbk', 'gb2312', 'gb18030', 'utf-8', 'utf-16', 'utf-16le', 'utf-16be' or 'big5'";
}

std::string refusedEncodingMessage(std::string_view name, const NamedEncoding& named, bool withAuto) {
    std::string message = named.kind == Kind::Unsupported
                              ? "the encoding '" + std::string(name) + "' is not supported"
                              : "unknown encoding '" + std::string(name) + "'";
    return message + ": use " + acceptedEncodingNames(withAuto);
}

TextEncoding utf16OrderOfMark(std::string_view start) {
    return start.size() >= 2 && start[0] == '\xFE' && start[1] == '\xFF' ? TextEncoding::Utf16Be
                                                                         : TextEncoding::Utf16Le;
}

}  // namespace tesmadil
