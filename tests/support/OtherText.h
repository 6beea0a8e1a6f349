#pragma once

// Real text that is not Chinese, which nobody here wrote, as a converter meets it among a
// user's files: Debian's manual pages in other languages (as installed, UTF-8) and the
// translations of its programs (the strings of their .mo catalogues), each also written in the
// 8-bit and other East Asian encodings its language is kept in; Chinese written in HZ and
// ISO-2022-CN; and the first bytes of binaries. None of it may be changed by a conversion: it
// is either refused or comes out byte for byte as it went in.

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/encoding/EncodingDetector.h"
#include "core/engine/TwoPassConversion.h"
#include "support/RealText.h"
#include "support/ShippedDictionary.h"

namespace tesmadil::test {

struct OtherText {
    std::string kind;   // what it is: "man de, UTF-8", "mo ko, EUC-KR", "binary", ...
    std::string name;   // where it came from, for messages
    std::string bytes;
    std::size_t characters = 0;  // a cut's length; 0 for a whole file
};

// The text in another encoding, through the C library's converter; nothing when that encoding
// cannot hold it (or the C library does not have it).
inline std::optional<std::string> iconvText(std::string_view utf8, const char* charset) {
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(utf8.size() * 4 + 64, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = out.data();
    std::size_t done = iconv(cd, &in, &inLeft, &o, &outLeft);
    if (done != static_cast<std::size_t>(-1)) done = iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// The translated strings of a .mo catalogue, one a line; nothing when it is no catalogue.
inline std::optional<std::string> catalogueStrings(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const auto word = [&](std::size_t at) -> std::optional<std::uint32_t> {
        if (at + 4 > bytes.size()) return std::nullopt;
        std::uint32_t w;
        std::memcpy(&w, bytes.data() + at, 4);
        return w;
    };
    if (word(0) != 0x950412DEu) return std::nullopt;
    const auto count = word(8), translations = word(16);
    if (!count || !translations) return std::nullopt;
    std::string text;
    for (std::uint32_t i = 1; i < *count; ++i) {  // the first is the catalogue's header
        const auto length = word(*translations + 8 * i), offset = word(*translations + 8 * i + 4);
        if (!length || !offset || *offset + std::uint64_t{*length} > bytes.size()) return std::nullopt;
        std::string s = bytes.substr(*offset, *length);
        std::replace(s.begin(), s.end(), '\0', '\n');  // plural forms
        text += s;
        text += '\n';
    }
    return text;
}

// The first `length` characters of UTF-8 text from a place drawn with `random`, cut at a line's
// start; nothing when the text is shorter.
inline std::optional<std::string> utf8Cut(const std::string& text, std::size_t length,
                                          std::mt19937& random) {
    const auto chars = utf8Text(text);
    if (!chars || chars->size() <= length) return std::nullopt;
    std::size_t at = std::uniform_int_distribution<std::size_t>(0, chars->size() - length)(random);
    while (at > 0 && (*chars)[at - 1] != U'\n') --at;
    std::string bytes;
    for (const char32_t c : chars->substr(at, length)) encodeChar(TextEncoding::Utf8, c, bytes);
    return bytes;
}

// Chinese in HZ: GB2312 with the high bits taken off, between ~{ and ~}.
inline std::optional<std::string> hzText(std::string_view utf8) {
    const auto gb = iconvText(utf8, "GB2312");
    if (!gb) return std::nullopt;
    std::string out;
    bool inGb = false;
    for (std::size_t i = 0; i < gb->size(); ++i) {
        const auto b = static_cast<unsigned char>((*gb)[i]);
        if (b >= 0x80 && i + 1 < gb->size()) {
            if (!inGb) out += "~{";
            inGb = true;
            out += static_cast<char>(b & 0x7F);
            out += static_cast<char>((*gb)[++i] & 0x7F);
            continue;
        }
        if (inGb) out += "~}";
        inGb = false;
        if (b == '~') out += '~';
        out += static_cast<char>(b);
    }
    if (inGb) out += "~}";
    return out;
}

// The 8-bit encodings each language is kept in, where it is not UTF-8.
inline std::vector<const char*> eightBitCharsets(const std::string& language) {
    const std::string l = language.substr(0, 2);
    if (l == "de" || l == "fr" || l == "es" || l == "it" || l == "pt" || l == "nl" || l == "da" ||
        l == "sv" || l == "fi" || l == "id" || l == "ca" || l == "nb")
        return {"ISO-8859-1", "CP1252", "ISO-8859-15"};
    if (l == "cs" || l == "pl" || l == "hu" || l == "hr" || l == "sl" || l == "ro" || l == "sk")
        return {"ISO-8859-2", "CP1250"};
    if (l == "ru") return {"CP1251", "KOI8-R", "ISO-8859-5"};
    if (l == "uk") return {"CP1251", "KOI8-U"};
    if (l == "sr" || l == "bg") return {"CP1251"};
    if (l == "tr") return {"ISO-8859-9", "CP1254"};
    if (l == "el") return {"ISO-8859-7", "CP1253"};
    if (l == "he") return {"ISO-8859-8", "CP1255"};
    if (l == "ar") return {"CP1256"};
    if (l == "ja") return {"EUC-JP", "SHIFT_JIS", "ISO-2022-JP"};
    if (l == "ko") return {"EUC-KR", "ISO-2022-KR"};
    return {};
}

// Up to `perKind` texts of each kind, drawn with the seed.
inline std::vector<OtherText> otherTexts(std::size_t perKind, std::uint32_t seed) {
    namespace fs = std::filesystem;
    std::mt19937 random(seed);
    std::vector<OtherText> texts;
    const auto addWithCharsets = [&](const std::string& what, const std::string& language,
                                     const std::string& name, const std::string& utf8,
                                     std::size_t characters, std::size_t& made) {
        texts.push_back({what + " " + language + ", UTF-8", name, utf8, characters});
        for (const char* charset : eightBitCharsets(language)) {
            if (auto bytes = iconvText(utf8, charset))
                texts.push_back({what + " " + language + ", " + charset, name, std::move(*bytes), characters});
        }
        ++made;
    };
    const auto pick = [&](std::vector<fs::path> files) {
        std::sort(files.begin(), files.end());
        std::shuffle(files.begin(), files.end(), random);
        return files;
    };

    // Manual pages, whole, as installed.
    std::error_code error;
    for (const auto& folder : fs::directory_iterator("/usr/share/man", error)) {
        const std::string language = folder.path().filename().string();
        if (language.rfind("man", 0) == 0 || language.rfind("zh", 0) == 0) continue;
        std::vector<fs::path> pages;
        for (auto it = fs::recursive_directory_iterator(folder.path(), error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file() && it->path().extension() == ".gz") pages.push_back(it->path());
        }
        std::size_t made = 0;
        for (const fs::path& page : pick(std::move(pages))) {
            if (made >= perKind) break;
            const auto bytes = readGzip(page);
            if (!bytes || !utf8Text(*bytes)) continue;
            addWithCharsets("man", language, page.string(), *bytes, 0, made);
        }
    }

    // Program translations, cut to a few lengths.
    for (const auto& folder : fs::directory_iterator("/usr/share/locale", error)) {
        const std::string language = folder.path().filename().string();
        if (language.rfind("zh", 0) == 0 || language.find('@') != std::string::npos) continue;
        std::vector<fs::path> catalogues;
        for (const auto& file : fs::directory_iterator(folder.path() / "LC_MESSAGES", error)) {
            if (file.path().extension() == ".mo") catalogues.push_back(file.path());
        }
        std::size_t made = 0;
        for (const fs::path& catalogue : pick(std::move(catalogues))) {
            if (made >= perKind) break;
            const auto strings = catalogueStrings(catalogue);
            if (!strings || !utf8Text(*strings)) continue;
            const std::size_t length = std::size_t{16} << (2 * (made % 4));  // 16, 64, 256, 1024...
            if (auto cut = utf8Cut(*strings, length, random))
                addWithCharsets("mo", language, catalogue.string() + " (" + std::to_string(length) + " characters)",
                                *cut, length, made);
        }
    }

    // Chinese in the 7-bit encodings that this program does not read.
    for (const RealTextSource& source : realTextSources()) {
        for (const std::u32string& sample : realTextSamples(source, 200, perKind, seed)) {
            std::string utf8;
            for (const char32_t c : sample) encodeChar(TextEncoding::Utf8, c, utf8);
            if (auto hz = hzText(utf8)) texts.push_back({"zh, HZ", source.name, std::move(*hz)});
            if (auto iso = iconvText(utf8, "ISO-2022-CN"))
                texts.push_back({"zh, ISO-2022-CN", source.name, std::move(*iso)});
        }
    }

    // Binaries: programs, libraries, images, archives, their first 4 KB and 64 KB.
    std::vector<fs::path> binaries;
    for (const char* folder : {"/usr/bin", "/usr/lib/x86_64-linux-gnu", "/usr/share/pixmaps",
                               "/usr/share/doc/dpkg"}) {
        for (const auto& file : fs::directory_iterator(folder, error)) {
            if (file.is_regular_file() && !file.is_symlink() && file.file_size() > 256)
                binaries.push_back(file.path());
        }
    }
    std::size_t made = 0;
    for (const fs::path& file : pick(std::move(binaries))) {
        if (made >= 2 * perKind) break;
        std::ifstream in(file, std::ios::binary);
        std::string bytes(65536, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        if (utf8Text(bytes) || bytes.find('\0') == std::string::npos) continue;  // text, or a script
        texts.push_back({"binary, 4 KB", file.string(), bytes.substr(0, 4096)});
        texts.push_back({"binary, 64 KB", file.string(), bytes});
        ++made;
    }
    return texts;
}

// What a conversion with the encoding found from the text does to it, in either direction.
enum class OtherVerdict { Unchanged, Refused, Damaged };

struct OtherOutcome {
    OtherVerdict verdict;
    std::string detail;  // the refusal's message, or the encoding the text was taken to be in
};

inline OtherOutcome convertOtherText(const std::string& bytes) {
    TextEncoding encoding;
    try {
        encoding = detectEncoding(bytes);
    } catch (const Error& error) {
        return {OtherVerdict::Refused, error.what()};
    }
    for (const Direction direction : {Direction::JTF, Direction::FTJ}) {
        std::string out;
        try {
            TwoPassConversion conversion(shippedDictionary(), direction, false, encoding, encoding);
            conversion.scan(bytes, true);
            conversion.convert(bytes, true, out);
        } catch (const Error& error) {
            return {OtherVerdict::Refused, error.what()};
        }
        if (out != bytes) return {OtherVerdict::Damaged, std::string(encodingName(encoding))};
    }
    return {OtherVerdict::Unchanged, std::string(encodingName(encoding))};
}

}  // namespace tesmadil::test
