#pragma once

// Real Chinese text that nobody here wrote: Debian's Chinese manual pages (the same pages in
// simplified and in traditional characters; their text, without the formatter's markup) and its
// Chinese fortunes (Tang and Song poems and sayings), all UTF-8, cut into samples that start at
// a Han character, and written in each encoding that can hold them.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/encoding/TextCodec.h"

namespace tesmadil::test {

struct RealTextSource {
    std::string name;                     // "zh_CN man", "zh_TW man", "fortunes"
    std::vector<std::u32string> texts;    // one per file
};

inline std::optional<std::string> readGzip(const std::filesystem::path& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[1 << 15];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    gzclose(file);
    if (n < 0) return std::nullopt;
    return bytes;
}

// The code points of UTF-8 text, without the terminal's colour escapes (ESC [ ... m) that the
// fortunes carry; nothing when it is not valid UTF-8.
inline std::optional<std::u32string> utf8Text(std::string_view bytes) {
    std::u32string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const DecodedChar c = decodeChar(TextEncoding::Utf8, bytes.substr(at));
        if (c.status != DecodedChar::Ok) return std::nullopt;
        at += c.length;
        if (c.codePoint == 0x1B) {
            while (at < bytes.size() && bytes[at] != 'm') ++at;
            ++at;
            continue;
        }
        text += c.codePoint;
    }
    return text;
}

// A manual page's text as a reader sees it: the formatter's requests (".SH", ".B", ...) and
// escapes (\fB, \-, ...) taken out, comments dropped.
inline std::u32string manualText(const std::u32string& source) {
    std::u32string text;
    std::size_t at = 0;
    while (at < source.size()) {
        std::size_t end = source.find(U'\n', at);
        if (end == std::u32string::npos) end = source.size();
        std::u32string_view line(source.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && (line[0] == U'.' || line[0] == U'\'')) {
            if (line.substr(0, 3) == U".\\\"" || line.substr(0, 3) == U"'\\\"") continue;
            const std::size_t space = line.find(U' ');
            if (space == std::u32string_view::npos) continue;
            line.remove_prefix(space + 1);
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != U'\\' || i + 1 == line.size()) {
                if (line[i] != U'"') text += line[i];
                continue;
            }
            const char32_t e = line[++i];
            if (e == U'f' || e == U's') {
                ++i;  // \fB, \s0
            } else if (e == U'(') {
                i += 2;  // \(em
            } else if (e == U'-' || e == U'e') {
                text += e == U'-' ? U'-' : U'\\';
            }  // \&, \% and the like: nothing
        }
        text += U'\n';
    }
    return text;
}

inline std::vector<RealTextSource> realTextSources() {
    namespace fs = std::filesystem;
    std::vector<RealTextSource> sources;
    for (const auto& [name, folder] : {std::pair{"zh_CN man", "/usr/share/man/zh_CN"},
                                       std::pair{"zh_TW man", "/usr/share/man/zh_TW"}}) {
        RealTextSource source{name, {}};
        std::error_code error;
        std::vector<fs::path> pages;
        for (auto it = fs::recursive_directory_iterator(folder, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file() && it->path().extension() == ".gz") pages.push_back(it->path());
        }
        std::sort(pages.begin(), pages.end());
        for (const fs::path& page : pages) {
            const auto bytes = readGzip(page);
            if (!bytes) continue;
            if (auto text = utf8Text(*bytes)) source.texts.push_back(manualText(*text));
        }
        if (!source.texts.empty()) sources.push_back(std::move(source));
    }
    RealTextSource fortunes{"fortunes", {}};
    for (const char* file : {"chinese", "tang300", "song100"}) {
        std::ifstream in(std::string("/usr/share/games/fortunes/") + file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (auto text = utf8Text(bytes); text && !text->empty()) fortunes.texts.push_back(std::move(*text));
    }
    if (!fortunes.texts.empty()) sources.push_back(std::move(fortunes));
    return sources;
}

inline bool isHan(char32_t c) { return c >= 0x4E00 && c < 0xA000; }

// `count` samples of `length` characters from the source, each starting at a Han character at
// a place drawn with the seed.
inline std::vector<std::u32string> realTextSamples(const RealTextSource& source, std::size_t length,
                                                   std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::u32string> samples;
    for (std::size_t tries = 0; samples.size() < count && tries < count * 100; ++tries) {
        const std::u32string& text =
            source.texts[std::uniform_int_distribution<std::size_t>(0, source.texts.size() - 1)(random)];
        if (text.size() <= length) continue;
        std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - length)(random);
        while (at + length <= text.size() && !isHan(text[at])) ++at;
        if (at + length > text.size()) continue;
        samples.push_back(text.substr(at, length));
    }
    return samples;
}

// The text in the encoding, no byte-order mark; nothing when the encoding cannot hold it.
inline std::optional<std::string> encodeText(const std::u32string& text, TextEncoding encoding) {
    std::string bytes;
    for (const char32_t c : text) {
        if (!encodeChar(encoding, c, bytes)) return std::nullopt;
    }
    return bytes;
}

// The text's characters read in the encoding; nothing when it is not valid in it.
inline std::optional<std::u32string> decodeText(std::string_view bytes, TextEncoding encoding) {
    std::u32string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const DecodedChar c = decodeChar(encoding, bytes.substr(at));
        if (c.status != DecodedChar::Ok) return std::nullopt;
        text += c.codePoint;
        at += c.length;
    }
    return text;
}

inline constexpr TextEncoding kRealTextEncodings[] = {
    TextEncoding::Utf8,    TextEncoding::Gbk,     TextEncoding::Gb18030,
    TextEncoding::Big5,    TextEncoding::Utf16Le, TextEncoding::Utf16Be};

}  // namespace tesmadil::test
