#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/encoding/TextCodec.h"
#include "core/kernels/KernelSet.h"

namespace tesmadil::kernels {
namespace {

std::string utf8(std::uint32_t cp) {
    std::string bytes;
    encodeChar(TextEncoding::Utf8, cp, bytes);
    return bytes;
}

// Characters decoded one at a time until one is not whole and valid.
std::size_t referencePrefix(TextEncoding encoding, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const DecodedChar c = decodeChar(encoding, text.substr(at));
        if (c.status != DecodedChar::Ok) break;
        at += c.length;
    }
    return at;
}

const unsigned char* bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Long runs (so that whole blocks are taken) of ASCII, Chinese and characters of every length,
// now and then a byte string that is no character.
std::string randomUtf8(std::mt19937& random) {
    static const std::vector<std::string> wrong = {
        "\x80", "\xC0\x80", "\xC2", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xE4\xB8", "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xE4\x41\x80"};
    std::string text;
    for (int part = 1 + static_cast<int>(random() % 40); part > 0; --part) {
        const unsigned pick = random() % 12;
        if (pick < 4) {
            text.append(random() % 100, static_cast<char>('a' + random() % 26));
        } else if (pick < 8) {
            for (unsigned n = random() % 60; n > 0; --n) text += utf8(0x4E00 + random() % 0x5200);
        } else if (pick < 11) {
            std::uint32_t cp = random() % 0x110000;
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x10000 + cp;
            text += utf8(cp);
        } else {
            text += wrong[random() % wrong.size()];
        }
    }
    return text;
}

// Mostly pairs of lead and trail bytes with ASCII between, now and then any byte.
std::string randomGbk(std::mt19937& random) {
    std::string text;
    for (unsigned n = random() % 400; n > 0; --n) {
        const unsigned pick = random() % 16;
        if (pick < 10) {
            text += static_cast<char>(0x81 + random() % 0x7E);
            text += static_cast<char>(0x40 + random() % 0xBF);
            if (text.back() == '\x7F' || text.back() == '\xFF') text.back() = '\x80';
        } else if (pick < 15) {
            text += static_cast<char>(random() % 0x81);
        } else {
            text += static_cast<char>(random() % 256);
        }
    }
    return text;
}

class EachKernelSet : public ::testing::TestWithParam<const KernelSet*> {};

// Every set the processor runs checks as the plain decoder does, the text whole and cut at
// any length (so that a block ends inside a character).
TEST_P(EachKernelSet, ChecksAsTheDecoderDoes) {
    const KernelSet& set = *GetParam();
    struct Case {
        TextEncoding encoding;
        std::size_t (*check)(const unsigned char*, std::size_t);
        std::string (*text)(std::mt19937&);
    };
    for (const Case& c : {Case{TextEncoding::Utf8, set.validUtf8, randomUtf8},
                          Case{TextEncoding::Gbk, set.validGbk, randomGbk}}) {
        std::mt19937 random(5 + static_cast<unsigned>(c.encoding));
        for (int round = 0; round < 1500; ++round) {
            const std::string text = c.text(random);
            const std::size_t cut = random() % (text.size() + 1);
            for (std::size_t size : {text.size(), cut}) {
                const std::string piece = text.substr(0, size);
                ASSERT_EQ(c.check(bytes(piece), piece.size()), referencePrefix(c.encoding, piece))
                    << set.name << " " << encodingName(c.encoding) << ": "
                    << ::testing::PrintToString(piece);
            }
        }
    }
}

// The same-length walk, where a set has one, writes what the forms give and stops where the
// scalar reading says a block cannot be taken whole: never past a character it cannot take.
TEST_P(EachKernelSet, SameLengthWalkWritesTheForms) {
    const KernelSet& set = *GetParam();
    if (!set.sameLengthUtf8) GTEST_SKIP() << set.name << " has no same-length walk";
    std::vector<unsigned char> forms(65536 * 4, 0);
    for (std::uint32_t cp = 0x4E00; cp < 0xA000; ++cp) {
        const std::string to = utf8(cp % 7 == 0 ? 0x9FA5 : cp);
        std::memcpy(&forms[4 * cp], to.data(), 3);
        forms[4 * cp + 3] = 3;
    }
    std::mt19937 random(48);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        for (unsigned n = 20 + random() % 200; n > 0; --n) {
            const unsigned pick = random() % 10;
            text += pick < 2 ? std::string(1, static_cast<char>('a' + pick))
                  : pick < 9 ? utf8(0x4E00 + random() % 0x5200)
                             : utf8(0x3000 + random() % 0x100);  // no form: stops there
        }
        std::string out(text.size() + 64, '\0');
        const std::size_t taken = set.sameLengthUtf8(bytes(text), text.size(), out.data(), forms.data());
        ASSERT_LE(taken, text.size());
        std::size_t at = 0;
        while (at < taken) {
            const auto lead = static_cast<unsigned char>(text[at]);
            if (lead < 0x80) {
                ASSERT_EQ(out[at], text[at]);
                ++at;
                continue;
            }
            const DecodedChar c = decodeChar(TextEncoding::Utf8, std::string_view(text).substr(at));
            ASSERT_EQ(c.length, 3u);
            ASSERT_EQ(forms[4 * c.codePoint + 3], 3) << "took a character without a form";
            ASSERT_EQ(out.compare(at, 3, reinterpret_cast<const char*>(&forms[4 * c.codePoint]), 3), 0);
            at += 3;
        }
        ASSERT_EQ(at, taken) << "stopped inside a character";
    }
}

INSTANTIATE_TEST_SUITE_P(Runnable, EachKernelSet, ::testing::ValuesIn(runnable()),
                         [](const auto& info) {
                             std::string name = info.param->name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The chosen set is the last this processor runs, the scalar one comes first, and each is
// there once.
TEST(KernelDispatch, ChoosesTheBestItRuns) {
    const std::vector<const KernelSet*> sets = runnable();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), &scalar());
    EXPECT_EQ(&best(), sets.back());
    EXPECT_EQ(std::set<const KernelSet*>(sets.begin(), sets.end()).size(), sets.size());
    EXPECT_EQ(scalar().sameLengthUtf8, nullptr);
}

}  // namespace
}  // namespace tesmadil::kernels
