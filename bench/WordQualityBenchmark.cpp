// Variant errors per 1,000 Han characters on real parallel text: the built-in table,
// conversion by words, and OpenCC's configurations (its opencc program, when installed) on the
// same pairs in the same run, counted alike. Two texts: Debian's Chinese manual pages (the same
// pages in simplified and in traditional characters), whose zh_TW pages were made with OpenCC's
// Taiwan configuration, so that to traditional the figures measure agreement with it, its
// mistakes included; and Debian's program translations, whose zh_CN and zh_TW sides
// translators wrote each, where no converter made the reference.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/words/UncertainText.h"
#include "core/words/WordConverter.h"
#include "lib/include/tesmadil/tesmadil.h"
#include "support/VariantErrors.h"

namespace {

using tesmadil::test::ManualPair;
using tesmadil::test::VariantErrors;

const std::string kPageBreak = "\n@@@@ page @@@@\n";

std::u32string decode(const std::string& utf8) {
    return tesmadil::test::decodeText(utf8, tesmadil::TextEncoding::Utf8).value_or(U"");
}

// OpenCC's program on every page at once, the pages apart again; nothing when it fails.
std::vector<std::u32string> openccPages(const std::vector<std::u32string>& pages, const std::string& config) {
    namespace fs = std::filesystem;
    // The folder is named by this process's id, so that two runs at once do not read or write each
    // other's files, and it is removed again after the run.
    const fs::path folder = fs::temp_directory_path() / ("tesmadil-quality-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string all;
    // Every page is followed by the mark, the last one too, so that the split below finds one mark
    // after each page it gives back.
    for (const auto& page : pages) all += tesmadil::words::utf8Of(page) + kPageBreak;
    { std::ofstream(folder / "in.txt", std::ios::binary) << all; }
    // Standard error goes nowhere, so a missing or failing opencc shows only as a status other
    // than zero.
    const std::string command = "opencc -c " + config + " -i '" + (folder / "in.txt").string() +
                                "' -o '" + (folder / "out.txt").string() + "' 2>/dev/null";
    std::vector<std::u32string> out;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(folder / "out.txt", std::ios::binary);
        const std::string result{std::istreambuf_iterator<char>(in), {}};
        // Each stretch before a mark is one page, and text after the last mark is dropped:
        // "A<mark>B<mark>" gives A and B.
        for (std::size_t at = 0, next; (next = result.find(kPageBreak, at)) != std::string::npos;
             at = next + kPageBreak.size())
            out.push_back(decode(result.substr(at, next - at)));
    }
    fs::remove_all(folder);
    // A count that differs from the pages sent would pair pages wrongly, so nothing is returned
    // and the row reads "(not available)".
    if (out.size() != pages.size()) out.clear();
    return out;
}

// Sums the errors of every page, comparing page i of `converted` with page i of `sources` and
// `references`; `converted` is either empty or holds one page per source.
void row(const std::string& name, const std::vector<std::u32string>& sources,
         const std::vector<std::u32string>& converted, const std::vector<std::u32string>& references) {
    // An empty result stands for a converter that did not run, such as opencc when it is not
    // installed.
    if (converted.empty()) {
        std::printf("  %-24s (not available)\n", name.c_str());
        return;
    }
    VariantErrors total;
    // TESMADIL_SHOW_ERRORS=words: each error of the rows whose name starts so, in context.
    const char* show = std::getenv("TESMADIL_SHOW_ERRORS");
    tesmadil::test::ErrorSeen seen;
    // This is a prefix test: an empty TESMADIL_SHOW_ERRORS matches every row, and "OpenCC" matches
    // the four OpenCC rows.
    if (show && name.rfind(show, 0) == 0) {
        seen = [](std::u32string_view s, std::size_t k, std::u32string_view c, std::u32string_view r) {
            // Thirteen characters from six before the error put the error in the middle: at k = 3
            // the window starts at 0 and the error is the fourth character; substr stops short at
            // the page's end.
            const std::size_t from = k < 6 ? 0 : k - 6;
            std::printf("    %s | %s | %s\n", tesmadil::words::utf8Of(s.substr(from, 13)).c_str(),
                        tesmadil::words::utf8Of(c.substr(from, 13)).c_str(),
                        tesmadil::words::utf8Of(r.substr(from, 13)).c_str());
        };
    }
    for (std::size_t i = 0; i < sources.size(); ++i)
        total.add(tesmadil::test::variantErrors(sources[i], converted[i], references[i], seen));
    std::printf("  %-24s %8llu errors in %9llu Han characters: %6.2f per 1,000\n", name.c_str(),
                static_cast<unsigned long long>(total.errors), static_cast<unsigned long long>(total.han),
                total.perThousand());
}

// The sources are one side of each pair and the references the other; every converter runs on the
// same sources, so each row is measured against the same references.
void direction(bool toTraditional, const std::vector<ManualPair>& pairs, const char* what) {
    std::vector<std::u32string> sources, references, table, words, taiwan, hongKong, taiwanWords, hongKongWords;
    for (const auto& p : pairs) {
        sources.push_back(toTraditional ? p.simplified : p.traditional);
        references.push_back(toTraditional ? p.traditional : p.simplified);
    }
    // JTF is simplified to traditional and FTJ the other way, as --to maps them on the command
    // line.
    const auto direction = toTraditional ? tesmadil::Direction::JTF : tesmadil::Direction::FTJ;
    const auto& converter = tesmadil::words::WordConverter::shared(direction, false);
    // The Taiwan and Hong Kong converters, and below them the same regions with the fourth
    // argument set, which gives the rows named "region words".
    const auto& tw = tesmadil::words::WordConverter::shared(direction, false, tesmadil::words::Region::Taiwan);
    const auto& hk = tesmadil::words::WordConverter::shared(direction, false, tesmadil::words::Region::HongKong);
    const auto& twWords = tesmadil::words::WordConverter::shared(direction, false, tesmadil::words::Region::Taiwan, true);
    const auto& hkWords = tesmadil::words::WordConverter::shared(direction, false, tesmadil::words::Region::HongKong, true);
    for (const auto& s : sources) {
        const std::string utf8 = tesmadil::words::utf8Of(s);
        // The table row goes through the library's UTF-8 calls, so each page is made UTF-8 and
        // decoded back.
        table.push_back(decode(toTraditional ? tesmadil::toTraditional(utf8) : tesmadil::toSimplified(utf8)));
        std::u32string out;
        converter.convert(s, out);
        words.push_back(std::move(out));
        // The moved-from string is cleared before it is reused, so that each converter starts on
        // an empty buffer.
        out.clear();
        tw.convert(s, out);
        taiwan.push_back(std::move(out));
        out.clear();
        hk.convert(s, out);
        hongKong.push_back(std::move(out));
        out.clear();
        twWords.convert(s, out);
        taiwanWords.push_back(std::move(out));
        out.clear();
        hkWords.convert(s, out);
        hongKongWords.push_back(std::move(out));
    }
    std::printf("%s, %s (%zu):\n", toTraditional ? "Simplified to traditional, against zh_TW"
                                                 : "Traditional to simplified, against zh_CN",
                what, pairs.size());
    row("table", sources, table, references);
    row("words (--phrases)", sources, words, references);
    row("words, --region=tw", sources, taiwan, references);
    row("words, --region=hk", sources, hongKong, references);
    // With the region's own words (软件 -> 軟體), beside OpenCC's s2twp and tw2sp.
    row("words, tw, region words", sources, taiwanWords, references);
    row("words, hk, region words", sources, hongKongWords, references);
    // Each configuration runs opencc once on all the pages, and the configurations are paired by
    // their place in the two lists: s2t with t2s, s2twp with tw2sp.
    const auto configs = toTraditional ? std::vector<std::string>{"s2t", "s2tw", "s2twp", "s2hk"}
                                       : std::vector<std::string>{"t2s", "tw2s", "tw2sp", "hk2s"};
    for (const auto& config : configs)
        row("OpenCC " + config + ".json", sources, openccPages(sources, config + ".json"), references);
}

}  // namespace

int main() {
    const auto pairs = tesmadil::test::manualPairs();
    if (pairs.empty()) {
        std::cerr << "No pages in both /usr/share/man/zh_CN and /usr/share/man/zh_TW: install manpages-zh\n";
        return 1;
    }
    direction(true, pairs, "manual pages");
    direction(false, pairs, "manual pages");
    // The manual-page figures are already printed when a missing set of translations ends the run
    // with status 1.
    const auto translations = tesmadil::test::translationPairs();
    if (translations.empty()) {
        std::cerr << "No program translations in both /usr/share/locale/zh_CN and zh_TW\n";
        return 1;
    }
    direction(true, translations, "program translations");
    direction(false, translations, "program translations");
}
