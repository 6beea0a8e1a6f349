#pragma once

// Variant errors against real parallel text: Debian's Chinese manual pages, each page in
// simplified (zh_CN) and in traditional characters (zh_TW, made from it with OpenCC's Taiwan
// configuration, words and all). A variant error is a Han character of a conversion that is
// not the one the other page has in that place, where that one is a form of the source's
// character (so 發 for 髮, but not 文 for 檔, a word of Taiwan's: 文件 -> 檔案); lines that
// do not match in length are left out.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/words/WordDictionary.h"
#include "support/RealText.h"

namespace tesmadil::test {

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

inline bool isHanCharacter(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x20000 && c <= 0x3FFFF);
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
