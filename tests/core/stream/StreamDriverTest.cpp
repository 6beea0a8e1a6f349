#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/encoding/GbkCodec.h"
#include "core/encoding/TextCodec.h"
#include "core/engine/TwoPassConversion.h"
#include "core/stream/StreamDriver.h"
#include "core/stream/StringSink.h"
#include "core/stream/TextSource.h"
#include "core/words/UncertainText.h"
#include "core/words/WordConverter.h"
#include "core/words/WordStream.h"
#include "support/Gbk.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

using test::G;

// A text read in pieces of a few bytes, as the converter reads a file (a last read that is
// empty), or a pipe: that one is read again only from where it was kept, and only the bytes
// it was told come before that.
class PiecedSource final : public PieceSource {
  public:
    PiecedSource(std::string_view text, std::size_t pieceBytes, bool rereadable)
        : text_(text), pieceBytes_(pieceBytes), rereadable_(rereadable) {}

    bool read(std::string_view& piece) override {
        piece = text_.substr(at_, pieceBytes_);
        at_ += piece.size();
        return !piece.empty();
    }
    bool rereadable() const override { return rereadable_ || (kept_ && keptFrom_ == 0); }
    void keepFrom(std::string_view before) override {
        if (rereadable()) return;
        ASSERT_LE(before.size(), at_);
        kept_ = true;
        keptFrom_ = at_ - before.size();
        EXPECT_EQ(before, text_.substr(keptFrom_, before.size())) << "the bytes said to come before";
    }
    void rewind(std::uint64_t offset) override {
        if (!rereadable_) {
            EXPECT_TRUE(kept_) << "a pipe read again that was not kept";
            EXPECT_GE(offset, keptFrom_) << "a pipe read again from before where it was kept";
        }
        at_ = static_cast<std::size_t>(offset);
    }

  private:
    std::string_view text_;
    std::size_t pieceBytes_, at_ = 0;
    bool rereadable_, kept_ = false;
    std::size_t keptFrom_ = 0;
};

// Standard output (nothing can be taken back) or a file replaced at the end; it tells whether
// anything was asked of it before it was opened.
class RecordingSink final : public PieceSink {
  public:
    explicit RecordingSink(bool undoable) : undoable_(undoable) {}
    void open() override { opened = true; }
    bool undoable() const override {
        EXPECT_TRUE(opened) << "asked before it was opened";
        return undoable_;
    }
    void write(std::string_view bytes) override {
        EXPECT_TRUE(opened) << "written before it was opened";
        written += bytes;
    }
    bool opened = false;
    std::string written;

  private:
    bool undoable_;
};

// The text, or the failure's message and offset.
template <class Convert>
std::string outcome(Convert&& convert) {
    try {
        return convert();
    } catch (const EncodingError& error) {
        return std::string("failure at ") + std::to_string(error.offset()) + ": " + error.what();
    }
}

std::string inEncoding(TextEncoding encoding, std::string_view gbk) {
    std::string out;
    for (std::size_t at = 0; at < gbk.size();) {
        const DecodedChar c = decodeChar(TextEncoding::Gbk, gbk.substr(at));
        encodeChar(encoding, c.codePoint, out);
        at += c.length;
    }
    return out;
}

struct TextCase {
    const char* name;
    std::string gbk;
    bool invalid = false;  // with bytes in the middle that are no character
};

// The one reading's ways (the watched character 镟 early, late, after a character whose form
// hangs on it, 碹), a plain text, an empty one, and texts that are not valid.
std::vector<TextCase> texts() {
    std::string filler;
    while (filler.size() < 3000) filler += G("国家的中文，") + "abc\r\n";
    return {{"watched_first", G("镟碹国家") + filler},
            {"hanging_first", filler + G("碹") + filler + G("镟") + filler},
            {"hanging_only", filler + G("碹") + filler},
            {"plain", filler},
            {"empty", ""},
            {"invalid", filler, true},
            {"invalid_after_hanging", filler + G("碹") + filler + G("镟"), true}};
}

std::string textIn(const TextCase& c, TextEncoding encoding) {
    std::size_t half = 0;  // a character's start near the middle
    while (half < c.gbk.size() / 2) half += decodeChar(TextEncoding::Gbk, std::string_view(c.gbk).substr(half)).length;
    // A lone low surrogate in UTF-16; a byte that starts nothing in the others.
    const std::string bad = !c.invalid                           ? std::string()
                            : encoding == TextEncoding::Utf16Le ? std::string("\x00\xDC", 2)
                                                                : std::string("\xFF\xFF");
    return inEncoding(encoding, c.gbk.substr(0, half)) + bad + inEncoding(encoding, c.gbk.substr(half));
}

class TableDriver : public ::testing::TestWithParam<TextCase> {};

// Read in pieces, from a file or a pipe, into an output that can be taken back or not, the
// driver gives what the two readings of the whole text give, or their failure at the same
// byte; and nothing at all goes out of a text that is not valid where nothing can be taken back.
TEST_P(TableDriver, GivesTheTwoReadingsResult) {
    const auto& dictionary = test::shippedDictionary();
    for (const TextEncoding encoding : {TextEncoding::Gbk, TextEncoding::Utf8, TextEncoding::Gb18030,
                                        TextEncoding::Utf16Le}) {
        for (const std::optional<TextEncoding> output :
             {std::optional<TextEncoding>(), std::optional<TextEncoding>(TextEncoding::Utf8)}) {
            const std::string text = textIn(GetParam(), encoding);
            const std::string expected = outcome([&] {
                TwoPassConversion whole(dictionary, Direction::JTF, false, encoding, output);
                std::string out;
                whole.scan(text, true);
                whole.convert(text, true, out);
                return out;
            });
            for (const bool rereadable : {true, false}) {
                for (const bool undoable : {true, false}) {
                    for (const std::size_t pieceBytes : {std::size_t{5}, std::size_t{1} << 17}) {
                        const std::string where = std::string(encodingName(encoding)) + " to " +
                                                  (output ? "UTF-8" : "itself") +
                                                  (rereadable ? ", a file" : ", a pipe") +
                                                  (undoable ? ", taken back" : ", standard output") +
                                                  ", pieces of " + std::to_string(pieceBytes);
                        RecordingSink sink(undoable);
                        const std::string got = outcome([&] {
                            StreamDriver driver(dictionary, Direction::JTF, false, encoding, output);
                            PiecedSource source(text, pieceBytes, rereadable);
                            driver.run(source, sink, false);
                            return sink.written;
                        });
                        EXPECT_EQ(got, expected) << where;
                        if (!GetParam().invalid || encoding == TextEncoding::Gbk) continue;
                        // GBK byte for byte takes any bytes; in another encoding they fail.
                        EXPECT_TRUE(got.starts_with("failure at ")) << where;
                        if (!undoable) EXPECT_EQ(sink.written, "") << where;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TableDriver, ::testing::ValuesIn(texts()),
                         [](const auto& info) { return std::string(info.param.name); });

// A text that has not proved valid makes no output at all in the two readings: not even the
// file it would go to is made.
TEST(TableDriver, OpensNothingForATextThatFailsTheFirstReading) {
    const std::string text = G("国家") + "\xFF" + G("中文");
    StreamDriver driver(test::shippedDictionary(), Direction::JTF, false, TextEncoding::Utf16Le);
    PiecedSource source(text, 3, false);
    RecordingSink sink(true);
    EXPECT_THROW(driver.run(source, sink, false), EncodingError);
    EXPECT_FALSE(sink.opened);
}

// The readings given by the caller, as the library's stream takes them.
TEST(TableDriver, TakesTheReadingsFromItsCaller) {
    const std::string text = gbk::toUtf8(G("简体中文转换测试"));
    StreamDriver driver(test::shippedDictionary(), Direction::JTF, false, TextEncoding::Utf8);
    std::string out;
    driver.scan(text.substr(0, 4), false);
    driver.scan(text.substr(4), true);
    driver.convert(text.substr(0, 5), false, out);
    driver.convert(text.substr(5), true, out);
    EXPECT_EQ(out, gbk::toUtf8(G("簡體中文轉換測試")));
}

struct WordCase {
    const char* name;
    std::string text;
};

class WordDriver : public ::testing::TestWithParam<WordCase> {};

// By words, the driver gives what one stream over the whole text gives, and hears of each
// character no word decided once (not again from a reading that only checks); a text that is
// not valid sends nothing to an output that cannot be taken back.
TEST_P(WordDriver, GivesTheStreamsResult) {
    const auto& converter = words::WordConverter::shared(Direction::JTF, false);
    const std::string& text = GetParam().text;
    std::string heard;
    const std::string expected = outcome([&] {
        words::WordStream stream(converter, TextEncoding::Utf8, TextEncoding::Utf8);
        stream.onUncertain([&](const words::WordStream::Place& p) { heard += words::uncertainText("f", p); });
        std::string out;
        stream.convert(text, true, out);
        return out;
    });
    for (const bool undoable : {true, false}) {
        for (const bool known : {true, false}) {
            if (known && GetParam().name == std::string("invalid")) continue;
            RecordingSink sink(undoable);
            std::string told;
            const std::string got = outcome([&] {
                StreamDriver driver(converter, TextEncoding::Utf8);
                driver.onUncertain([&](const words::WordStream::Place& p) { told += words::uncertainText("f", p); });
                PiecedSource source(text, 4, false);
                driver.run(source, sink, known);
                return sink.written;
            });
            EXPECT_EQ(got, expected) << undoable << known;
            // A reading that only checks fails before anything is converted, or heard.
            const bool checked = !undoable && !known && GetParam().name == std::string("invalid");
            EXPECT_EQ(told, checked ? "" : heard) << undoable << known;
            if (!undoable && !known && GetParam().name == std::string("invalid")) EXPECT_EQ(sink.written, "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, WordDriver,
                         ::testing::Values(WordCase{"uncertain", "头发\n发，因此系统需要重新制作\n"},
                                           WordCase{"invalid", "头发\n发，因此系统\xFF需要重新制作\n"},
                                           WordCase{"empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text held in memory, into a string: the library's and the web module's calls.
TEST(WordDriver, ConvertsATextHeldInMemory) {
    StreamDriver driver(words::WordConverter::shared(Direction::JTF, false), TextEncoding::Utf8,
                        TextEncoding::Utf16Le);
    std::string out;
    TextSource source("系统");
    StringSink sink(out);
    driver.run(source, sink, false);
    EXPECT_EQ(out, "\xFF\xFE" + inEncoding(TextEncoding::Utf16Le, G("系統")));
}

}  // namespace
}  // namespace tesmadil
