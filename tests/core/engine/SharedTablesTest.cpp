#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/encoding/GbkCodec.h"
#include "core/engine/ExpansionCache.h"
#include "core/engine/TextConversion.h"
#include "core/engine/TwoPassConversion.h"
#include "support/Gbk.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

using test::G;
using Make = std::function<std::unique_ptr<TwoPassConversion>(TextEncoding)>;

// The converter's way: read once where that is offered (started over where a character that
// hangs on the rest comes first), else read twice; pieces of `cut` bytes. The result, or the
// failure's message.
std::string converted(const Make& make, TextEncoding input, const std::string& text,
                      std::size_t cut) {
    const auto feed = [&](std::size_t from, auto&& call) {
        for (std::size_t at = from, n = 0;; at += n) {
            n = std::min(cut, text.size() - at);
            if (!call(std::string_view(text).substr(at, n), at + n == text.size()) ||
                at + n == text.size())
                return at + n;
        }
    };
    try {
        const auto conversion = make(input);
        std::string out, piece;
        std::size_t from = 0;
        bool once = conversion->oneReading();
        if (once) {
            const std::size_t stopped = feed(0, [&](std::string_view in, bool last) {
                piece.clear();
                once = conversion->convertOnce(in, last, piece);
                if (once) out += piece;
                return once;
            });
            if (once) return out;
            from = conversion->restartOffset();
            feed(conversion->rescansFromStart() ? 0 : stopped,
                 [&](std::string_view in, bool last) { return conversion->scan(in, last), true; });
        } else {
            feed(0, [&](std::string_view in, bool last) { return conversion->scan(in, last), true; });
        }
        feed(from, [&](std::string_view in, bool last) { return conversion->convert(in, last, out), true; });
        return out;
    } catch (const Error& error) {
        return std::string("failure: ") + error.what();
    }
}

struct TextCase {
    const char* name;
    std::string gbk;
};

// Texts that take each way through the one reading: the watched character (镟, to
// traditional) in the first piece, in a later one, after a character whose form hangs on it
// (碹), not at all; and bytes that are not GBK.
std::vector<TextCase> texts() {
    const std::string filler = G("国家的中文，") + "abc\r\n";
    std::string later;
    while (later.size() < 9000) later += filler;
    return {{"watched first", G("镟碹国家") + filler},
            {"watched later", later + G("镟") + later},
            {"hanging first", later + G("碹") + later + G("镟") + filler},
            {"hanging only", later + G("碹") + later},
            {"none", later},
            {"not GBK", later + "\x80\xFF" + later},
            {"empty", ""}};
}

class SharedTables : public ::testing::TestWithParam<TextCase> {};

// A conversion that takes its one-pass forms from shared tables, made once, gives the bytes a
// conversion that makes its own gives, in every direction, plain and annotated, GBK byte for
// byte and UTF-8 in and out, read in large and in small pieces, one text after another on
// the same tables; GBK byte for byte, also the entry-by-entry rule's.
TEST_P(SharedTables, GiveTheBytesOfTablesMadeForTheText) {
    const auto& dictionary = test::shippedDictionary();
    for (Direction direction : {Direction::JTF, Direction::FTJ}) {
        for (bool annotate : {false, true}) {
            static std::unique_ptr<ExpansionCache> caches[2][2];
            auto& cache = caches[direction == Direction::FTJ][annotate];
            if (!cache) cache = std::make_unique<ExpansionCache>(dictionary, direction, annotate);
            const Make own = [&](TextEncoding input) {
                return std::make_unique<TwoPassConversion>(dictionary, direction, annotate, input);
            };
            const Make shared = [&](TextEncoding input) {
                return std::make_unique<TwoPassConversion>(*cache, input);
            };
            const std::string& gbk = GetParam().gbk;
            const std::string rule = convertEntryByEntry(dictionary, gbk, direction, annotate);
            for (std::size_t cut : {std::size_t{5}, std::size_t{1} << 17}) {
                const std::string expected = converted(own, TextEncoding::Gbk, gbk, cut);
                EXPECT_EQ(converted(shared, TextEncoding::Gbk, gbk, cut), expected)
                    << GetParam().name << ", GBK, pieces of " << cut;
                EXPECT_EQ(expected, rule) << GetParam().name;
                if (GetParam().name == std::string("not GBK")) continue;
                const std::string utf8 = gbk::toUtf8(gbk);
                EXPECT_EQ(converted(shared, TextEncoding::Utf8, utf8, cut),
                          converted(own, TextEncoding::Utf8, utf8, cut))
                    << GetParam().name << ", UTF-8, pieces of " << cut;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SharedTables, ::testing::ValuesIn(texts()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
});

}  // namespace
}  // namespace tesmadil
