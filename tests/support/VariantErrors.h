#pragma once

// Variant errors against real parallel text: Debian's Chinese manual pages, each page in
// simplified (zh_CN) and in traditional characters (zh_TW, made from it with OpenCC's Taiwan
// configuration, words and all), and Debian's program translations, whose two sides translators
// wrote each. A variant error is a Han character of a conversion that is
// not the one the other page has in that place, where that one is a form of the source's
// character (so 發 for 髮, but not 文 for 檔, a word of Taiwan's: 文件 -> 檔案); lines that
// do not match in length are left out.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "core/words/WordDictionary.h"
#include "support/RealText.h"

namespace tesmadil::test {

inline bool isHanCharacter(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

struct ManualPair {
    std::string name;
    std::u32string simplified, traditional;
};

// The pages that are in both, by their path under man/zh_CN and man/zh_TW.
inline std::vector<ManualPair> manualPairs() {
    namespace fs = std::filesystem;
    std::vector<ManualPair> pairs;
    const fs::path cn = "/usr/share/man/zh_CN", tw = "/usr/share/man/zh_TW";
    std::error_code error;
    std::vector<fs::path> pages;
    for (auto it = fs::recursive_directory_iterator(cn, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".gz") pages.push_back(it->path());
    }
    std::sort(pages.begin(), pages.end());
    for (const fs::path& page : pages) {
        const fs::path other = tw / fs::relative(page, cn);
        const auto a = readGzip(page), b = readGzip(other);
        if (!a || !b) continue;
        auto s = utf8Text(*a), t = utf8Text(*b);
        if (!s || !t) continue;
        pairs.push_back({fs::relative(page, cn).string(), manualText(*s), manualText(*t)});
    }
    return pairs;
}

// Debian's program translations: the messages that programs' zh_CN and zh_TW catalogues
// (/usr/share/locale/*/LC_MESSAGES/*.mo) both translate, one pair per catalogue, each message a
// line. Translators of each write their own text, so unlike the manual pages no converter made
// the traditional side; a message whose two translations are not as long as each other is left
// out. The catalogues are those of the packages every Debian system has, or that
// scripts/install-deps.sh brings (its compilers, make, man-db), so that the figures are the
// same on any machine that runs the tests.
inline std::vector<ManualPair> translationPairs() {
    static const char* const kCatalogues[] = {
        "Linux-PAM", "apt", "apt-utils", "bash", "binutils", "coreutils", "diffutils", "dpkg",
        "findutils", "gettext-runtime", "gettext-tools", "grep", "ld", "libapt-pkg6.0", "libc",
        "m4", "make", "man-db", "man-db-gnulib", "popt", "sed", "shadow", "systemd", "tar", "xz"};
    namespace fs = std::filesystem;
    const fs::path cn = "/usr/share/locale/zh_CN/LC_MESSAGES", tw = "/usr/share/locale/zh_TW/LC_MESSAGES";
    // A catalogue's messages by their original, from the .mo format: a header of 32-bit
    // numbers (magic, revision, count, where the originals' and the translations' tables are),
    // then for each a length and where its bytes are.
    const auto messages = [](const fs::path& path) {
        std::vector<std::pair<std::string, std::string>> out;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (bytes.size() < 28) return out;
        const auto u32 = [&](std::size_t at, bool swap) -> std::uint64_t {
            if (at + 4 > bytes.size()) return ~std::uint64_t{0};
            std::uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v |= std::uint32_t{static_cast<unsigned char>(bytes[at + k])} << (swap ? 8 * (3 - k) : 8 * k);
            return v;
        };
        const bool swap = u32(0, false) != 0x950412de;
        if (u32(0, swap) != 0x950412de) return out;
        const std::uint64_t count = u32(8, swap), originals = u32(12, swap), translations = u32(16, swap);
        const auto string = [&](std::uint64_t table, std::uint64_t i, std::string& s) {
            const std::uint64_t length = u32(table + 8 * i, swap), at = u32(table + 8 * i + 4, swap);
            if (length > bytes.size() || at > bytes.size() - length) return false;
            s.assign(bytes, at, length);
            return true;
        };
        for (std::uint64_t i = 0; i < count && i < bytes.size(); ++i) {
            std::string original, translation;
            if (string(originals, i, original) && string(translations, i, translation) && !original.empty())
                out.emplace_back(std::move(original), std::move(translation));
        }
        return out;
    };
    // A message on one line: its line breaks and the breaks between plural forms as spaces.
    const auto oneLine = [](const std::string& message) {
        auto text = utf8Text(message);
        if (!text) return std::u32string();
        for (char32_t& c : *text)
            if (c == U'\n' || c == U'\r' || c == 0) c = U' ';
        return *text;
    };
    std::vector<ManualPair> pairs;
    std::error_code error;
    for (const char* name : kCatalogues) {
        const fs::path catalogue = cn / (std::string(name) + ".mo"), other = tw / catalogue.filename();
        if (!fs::exists(catalogue, error) || !fs::exists(other, error)) continue;
        std::map<std::string, std::string> traditional;
        for (auto& [original, translation] : messages(other)) traditional.emplace(original, std::move(translation));
        ManualPair pair{catalogue.filename().string(), {}, {}};
        for (const auto& [original, translation] : messages(catalogue)) {
            const auto it = traditional.find(original);
            if (it == traditional.end()) continue;
            const std::u32string s = oneLine(translation), t = oneLine(it->second);
            if (s.empty() || s.size() != t.size() || std::none_of(s.begin(), s.end(), isHanCharacter)) continue;
            pair.simplified += s + U'\n';
            pair.traditional += t + U'\n';
        }
        if (!pair.simplified.empty()) pairs.push_back(std::move(pair));
    }
    return pairs;
}

struct VariantErrors {
    std::uint64_t errors = 0, han = 0;
    double perThousand() const { return han == 0 ? 0 : 1000.0 * static_cast<double>(errors) / static_cast<double>(han); }
    void add(const VariantErrors& o) {
        errors += o.errors;
        han += o.han;
    }
};

inline std::vector<std::u32string_view> linesOf(const std::u32string& text) {
    std::vector<std::u32string_view> lines;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(U'\n', at);
        if (end == std::u32string::npos) end = text.size();
        lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
    }
    return lines;
}


// Whether `other` is a form of `c` (either way round, by OpenCC's character tables).
inline bool formOf(char32_t c, char32_t other) {
    if (c == other) return true;
    for (const auto direction : {Direction::JTF, Direction::FTJ}) {
        const auto& d = words::WordDictionary::builtIn(direction);
        for (const auto& f : d.formsOf(c))
            if (f.size() == 1 && f[0] == other) return true;
        for (const auto& f : d.formsOf(other))
            if (f.size() == 1 && f[0] == c) return true;
    }
    return false;
}

// The errors of `converted` (a conversion of `source`) against `reference`, over the lines
// where the source and the reference are as long as each other, at the Han characters of the
// reference that are a form of the source's: the same places whatever converted them. A
// converted line of another length counts each of those places.
// `seen`, when given, hears of each error: the source line, the place, the converted and the
// reference lines.
using ErrorSeen = std::function<void(std::u32string_view, std::size_t, std::u32string_view, std::u32string_view)>;
inline VariantErrors variantErrors(const std::u32string& source, const std::u32string& converted,
                                   const std::u32string& reference, const ErrorSeen& seen = {}) {
    VariantErrors count;
    const auto s = linesOf(source), c = linesOf(converted), r = linesOf(reference);
    if (s.size() != r.size() || c.size() != s.size()) return count;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].size() != r[i].size()) continue;
        for (std::size_t k = 0; k < s[i].size(); ++k) {
            if (!isHanCharacter(r[i][k]) || !formOf(s[i][k], r[i][k])) continue;
            ++count.han;
            if (c[i].size() != r[i].size() || c[i][k] != r[i][k]) {
                ++count.errors;
                if (seen) seen(s[i], k, c[i], r[i]);
            }
        }
    }
    return count;
}

}  // namespace tesmadil::test
