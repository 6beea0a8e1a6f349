/*
 * Checks that ParallelByteConversion, reading a positioned source on several threads in pieces of
 * a given size, writes the same bytes as one StreamDriver reading the whole GBK text. The
 * generated texts vary in kind, seed, direction, annotation and piece size, from one byte upward.
 * Expansion caches are built once for each direction and annotation setting and shared by every
 * test. Further tests check which input and output encodings suits accepts, and that a read or
 * write failure on any thread reaches the caller while the output so far is still the start of the
 * single-thread result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/encoding/TextCodec.h"
#include "core/engine/ExpansionCache.h"
#include "core/stream/ParallelByteConversion.h"
#include "core/stream/StreamDriver.h"
#include "core/stream/StringSink.h"
#include "core/stream/TextSource.h"
#include "support/ShippedDictionary.h"

namespace tesmadil {
namespace {

// A text in memory read at any place, which can be told to fail at one place.
class MemorySource final : public PositionedSource {
  public:
    explicit MemorySource(std::string_view text) : text_(text) {}
    std::uint64_t length() const override { return text_.size(); }
    // Reading past length throws logic_error, so a converter that overreads fails the test. A read
    // whose range covers failAt_ throws runtime_error instead.
    void readAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        if (offset + size > text_.size()) throw std::logic_error("read past the end");
        if (failAt_ >= offset && failAt_ < offset + size) throw std::runtime_error("cannot read");
        std::memcpy(buffer, text_.data() + offset, size);
    }
    void failAt(std::uint64_t offset) { failAt_ = offset; }

  private:
    std::string_view text_;
    // All ones is the default, so no real offset matches and reads never fail until failAt is
    // called.
    std::uint64_t failAt_ = ~std::uint64_t{0};
};

const ExpansionCache& forms(Direction direction, bool annotate) {
    // The static array builds the four caches once. They are indexed [direction is FTJ][annotate],
    // so FTJ with annotation is caches[1][1].
    static const ExpansionCache caches[2][2] = {
        {ExpansionCache(test::shippedDictionary(), Direction::JTF, false),
         ExpansionCache(test::shippedDictionary(), Direction::JTF, true)},
        {ExpansionCache(test::shippedDictionary(), Direction::FTJ, false),
         ExpansionCache(test::shippedDictionary(), Direction::FTJ, true)}};
    return caches[direction == Direction::FTJ][annotate];
}

// What one thread gives: the converter's own driver over the whole text.
std::string oneThread(const std::string& text, Direction direction, bool annotate) {
    // The reference takes GBK input with no output encoding, which is one of the pairs suits
    // accepts.
    StreamDriver driver(test::shippedDictionary(), direction, annotate, TextEncoding::Gbk);
    TextSource source(text);
    std::string out;
    StringSink sink(out);
    driver.run(source, sink, false);
    return out;
}

std::string onThreads(const std::string& text, Direction direction, bool annotate, unsigned threads,
                      std::size_t pieceBytes) {
    ParallelByteConversion parallel(forms(direction, annotate), threads, pieceBytes);
    MemorySource source(text);
    std::string out;
    StringSink sink(out);
    // run returns whether it converted; every text given here is expected to succeed.
    EXPECT_TRUE(parallel.run(source, sink));
    return out;
}

// Texts of several kinds, made from a seed: the table's asked strings and the characters its
// forms change scattered among common characters, so that presence and forms vary; line
// breaks or none; lead-range bytes with a line break seldom (runs that cross cuts, which a look
// at the bytes just before a cut cannot place); any bytes at all.
enum class Kind { Prose, NoAscii, AllLeads, AnyBytes, LeadsAndAscii };

// The loop stops only once size is reached, so the text can overrun it by up to one appended asked
// string.
std::string makeText(Kind kind, unsigned seed, std::size_t size, Direction direction,
                     bool annotate) {
    std::mt19937 random(seed);
    const std::vector<std::string>& asked = forms(direction, annotate).asked();
    const auto draw = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::string text;
    while (text.size() < size) {
        switch (kind) {
            case Kind::AnyBytes:
                text += static_cast<char>(draw(256));
                break;
            case Kind::AllLeads:
                // Seeds divisible by 3 never insert asked strings. Of seeds 1 to 6 in the main
                // test, 3 and 6 are plain, which varies whether the table's strings appear at all.
                if (draw(1000) < 3 && !asked.empty() && seed % 3 != 0) {
                    text += asked[draw(static_cast<unsigned>(asked.size()))];
                } else if (draw(3000) == 0) {
                    text += '\n';
                } else {
                    // The lead byte falls in 0xB0..0xD7 and the trail in 0xA1..0xFE, so each pair
                    // is a two-byte character.
                    text += static_cast<char>(0xB0 + draw(0x28));
                    text += static_cast<char>(0xA1 + draw(0x5E));
                }
                break;
            case Kind::LeadsAndAscii:
                // Lead bytes before ASCII take it as their second byte.
                text += static_cast<char>(draw(8) == 0 ? draw(0x40) : 0x81 + draw(0x7E));
                break;
            case Kind::Prose:
            case Kind::NoAscii: {
                // In NoAscii, picks 3..39 do not add a line break and fall through to the
                // table-character branch, so that text has no line breaks.
                const unsigned pick = draw(1000);
                if (pick < 3 && !asked.empty() && seed % 3 != 0) {
                    text += asked[draw(static_cast<unsigned>(asked.size()))];
                } else if (pick < 40 && kind == Kind::Prose) {
                    text += '\n';
                } else if (pick < 400) {
                    // The table's characters: among the first rows most are changed by one
                    // direction.
                    text += static_cast<char>(0xB0 + draw(0x28));
                    text += static_cast<char>(0xA1 + draw(0x5E));
                } else {
                    text += static_cast<char>(0x81 + draw(0x7E));
                    // Lead 0x81..0xFE with trail 0x40..0xFE covers the whole two-byte range.
                    text += static_cast<char>(0x40 + draw(0xBF));
                }
            }
        }
    }
    return text;
}

struct Case {
    Kind kind;
    const char* name;
};

class ParallelByteConversionSame
    : public ::testing::TestWithParam<std::tuple<Case, bool, Direction, std::size_t>> {};

TEST_P(ParallelByteConversionSame, AsOneThread) {
    const auto& [kind, annotate, direction, pieceBytes] = GetParam();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // Piece sizes under 16 use 3000-byte texts. Larger sizes use 40007 to 40042 bytes, so even
        // 6001-byte pieces split the text several times.
        const std::size_t size = pieceBytes < 16 ? 3000 : 40000 + seed * 7;
        // Odd seeds aim one byte longer, so the text ends at varied places relative to the piece
        // size.
        const std::string text = makeText(kind.kind, seed, size + seed % 2, direction, annotate);
        const std::string expected = oneThread(text, direction, annotate);
        // One thread checks the piece cutting alone; three threads also check that pieces are put
        // back in order.
        for (unsigned threads : {1u, 3u}) {
            ASSERT_EQ(onThreads(text, direction, annotate, threads, pieceBytes), expected)
                << kind.name << " seed " << seed << " threads " << threads;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextsAndPieces, ParallelByteConversionSame,
    ::testing::Combine(
        ::testing::Values(Case{Kind::Prose, "prose"}, Case{Kind::NoAscii, "no ASCII"},
                          Case{Kind::AllLeads, "all lead bytes"}, Case{Kind::AnyBytes, "any bytes"},
                          Case{Kind::LeadsAndAscii, "lead bytes and ASCII"}),
        ::testing::Bool(), ::testing::Values(Direction::JTF, Direction::FTJ),
        ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                          std::size_t{4096}, std::size_t{4097}, std::size_t{6001})),
    [](const auto& info) {
        // Spaces in the case name become underscores, so a name reads like
        // "no_ASCII_annotated_FTJ_4097".
        std::string name = std::get<0>(info.param).name;
        for (char& c : name)
            c = c == ' ' ? '_' : c;
        return name + (std::get<1>(info.param) ? "_annotated" : "") +
               (std::get<2>(info.param) == Direction::JTF ? "_JTF_" : "_FTJ_") +
               std::to_string(std::get<3>(info.param));
    });

// Short texts at the edges: empty, one byte, a lead byte last, an asked string cut between two
// pieces.
TEST(ParallelByteConversion, ShortTextsAsOneThread) {
    for (const Direction direction : {Direction::JTF, Direction::FTJ}) {
        for (const bool annotate : {false, true}) {
            // Includes a lone lead byte at the very end, alone, after ASCII and after a whole
            // character, so the last piece holds half a character.
            std::vector<std::string> texts = {"", "a", "\x81", "a\x81", "\xB0\xA1\x81", "\n\n"};
            for (const std::string& asked : forms(direction, annotate).asked()) {
                texts.push_back(asked);
                texts.push_back("x" + asked + "\n");
                // Each asked string sits after a whole character and before a lone lead. With 1-,
                // 2- and 3-byte pieces it is cut at every place.
                texts.push_back("\xB0\xA1" + asked + "\xB0");
            }
            for (const std::string& text : texts) {
                const std::string expected = oneThread(text, direction, annotate);
                for (std::size_t pieceBytes : {1, 2, 3, 64}) {
                    EXPECT_EQ(onThreads(text, direction, annotate, 2, pieceBytes), expected)
                        << testing::PrintToString(text) << " in pieces of " << pieceBytes;
                }
            }
        }
    }
}

TEST(ParallelByteConversion, SuitsGbkGoingOutAsGbkAlone) {
    const ExpansionCache& tables = forms(Direction::JTF, false);
    struct Way {
        TextEncoding input;
        std::optional<TextEncoding> output;
        bool suits;
    };
    // Of these eight pairs, only GBK input with no output encoding or with GBK output suits.
    for (const Way& way : std::vector<Way>{{TextEncoding::Gbk, std::nullopt, true},
                                           {TextEncoding::Gbk, TextEncoding::Gbk, true},
                                           {TextEncoding::Gbk, TextEncoding::Utf8, false},
                                           {TextEncoding::Gb18030, std::nullopt, false},
                                           {TextEncoding::Utf8, std::nullopt, false},
                                           {TextEncoding::Utf8, TextEncoding::Gbk, false},
                                           {TextEncoding::Big5, std::nullopt, false},
                                           {TextEncoding::Utf16Le, std::nullopt, false}}) {
        EXPECT_EQ(ParallelByteConversion::suits(tables, way.input, way.output), way.suits)
            << encodingName(way.input);
    }
}

// A sink that refuses its nth write, as a full disk does.
class FailingSink final : public PieceSink {
  public:
    explicit FailingSink(int failAt) : failAt_(failAt) {}
    void open() override {}
    // Written bytes cannot be taken back, as with standard output, so the check below sees exactly
    // what reached the sink.
    bool undoable() const override { return false; }
    void write(std::string_view bytes) override {
        // writes_ counts calls from 0. The call numbered failAt_ throws and writes nothing; every
        // earlier call appends.
        if (writes_++ == failAt_) throw std::runtime_error("disk full");
        written += bytes;
    }
    std::string written;

  private:
    int failAt_, writes_ = 0;
};

// A failure on any thread, of the source or of the sink, comes back to the caller once every
// thread has stopped, and what was written is the converted text's start, in order.
TEST(ParallelByteConversion, FailuresComeBackToTheCaller) {
    // 50000 bytes in 1000-byte pieces on 3 threads. The source fails at its first byte, at the
    // second piece's first byte, or at its last byte.
    const std::string text = makeText(Kind::Prose, 7, 50000, Direction::JTF, false);
    const std::string whole = oneThread(text, Direction::JTF, false);
    const ExpansionCache& tables = forms(Direction::JTF, false);
    for (const std::uint64_t failAt :
         {std::uint64_t{0}, std::uint64_t{1000}, std::uint64_t{49999}}) {
        MemorySource source(text);
        source.failAt(failAt);
        std::string out;
        StringSink sink(out);
        ParallelByteConversion parallel(tables, 3, 1000);
        EXPECT_THROW(parallel.run(source, sink), std::runtime_error) << failAt;
        // However many pieces were written before the failure, they must be exactly the start of
        // the single-thread output.
        EXPECT_EQ(whole.substr(0, out.size()), out) << failAt;
    }
    // The sink refuses its 1st, 4th or 50th write.
    for (const int failAt : {0, 3, 49}) {
        MemorySource source(text);
        FailingSink sink(failAt);
        ParallelByteConversion parallel(tables, 3, 1000);
        EXPECT_THROW(parallel.run(source, sink), std::runtime_error) << failAt;
        EXPECT_EQ(whole.substr(0, sink.written.size()), sink.written) << failAt;
    }
}

}  // namespace
}  // namespace tesmadil
