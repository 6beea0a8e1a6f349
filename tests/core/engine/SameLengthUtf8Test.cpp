#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/engine/SameLengthUtf8.h"
#include "core/encoding/TextCodec.h"

namespace tesmadil {
namespace {

std::string utf8(std::uint32_t cp) {
    std::string bytes;
    encodeChar(TextEncoding::Utf8, cp, bytes);
    return bytes;
}

// A form table as the conversion keeps it: three bytes and a length for each BMP code point.
// Most Chinese characters get a three-byte form (often another character, as a conversion
// does), some none yet (0), some a length the blocks must leave to the caller.
std::vector<unsigned char> randomForms(std::mt19937& random) {
    std::vector<unsigned char> forms(65536 * 4, 0);
    for (std::uint32_t cp = 0x800; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const unsigned pick = random() % 20;
        unsigned char* form = &forms[4 * cp];
        if (pick < 17) {
            const std::string to = utf8(pick < 9 ? cp : 0x4E00 + random() % 0x5200);
            std::memcpy(form, to.data(), 3);
            form[3] = 3;
        } else if (pick < 19) {
            form[3] = static_cast<unsigned char>(pick == 17 ? 0 : 1 + random() % 2);
        } else {
            form[3] = static_cast<unsigned char>(0xFB + random() % 4);  // the walk's marks
        }
    }
    // Forms the blocks might take by mistake: for code points below 0x800, reached only by an
    // overlong spelling, and for surrogates.
    for (std::uint32_t cp : {0x0u, 0x41u, 0x7FFu, 0xD800u, 0xDBFFu, 0xDFFFu}) {
        std::memcpy(&forms[4 * cp], "\xE4\xB8\xAD", 3);
        forms[4 * cp + 3] = 3;
    }
    return forms;
}

// The plain reference, a character at a time: how far the text holds only ASCII and valid
// three-byte characters whose form is three bytes, and what that part becomes.
std::size_t referenceTaken(const std::string& text, const std::vector<unsigned char>& forms,
                           std::string& out) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        const DecodedChar d = decodeChar(TextEncoding::Utf8, std::string_view(text).substr(at));
        if (d.status != DecodedChar::Ok || d.length != 3 || forms[4 * d.codePoint + 3] != 3) break;
        out.append(reinterpret_cast<const char*>(&forms[4 * d.codePoint]), 3);
        at += 3;
    }
    return at;
}

// Seeded texts of long Chinese runs with ASCII between, and now and then a character of two or
// four bytes or bytes that are no character, against the reference: the blocks take a part of
// what the reference takes, at a character's start, and give the same bytes for it; they stop
// only within a block of the reference's end (or of the text's); and they write nothing more
// than a block beyond what they took.
TEST(SameLengthUtf8, BlocksAgreeWithTheCharacterWalk) {
    if (!sameLengthUtf8BlocksAvailable()) GTEST_SKIP() << "the processor has no AVX-512 VBMI2";
    const std::vector<std::string> odd = {"\xC2\xB7",     "\xF0\x9F\x98\x80", "\x80",
                                          "\xE0\x80\x80", "\xE0\x9F\xBF",     "\xED\xA0\x80",
                                          "\xE4\xB8",     "\xE4\x41\x80",     "\xF0\x9F\x98",
                                          "\xFF",         "\xEF\xBB\xBF"};
    std::mt19937 random(0xB10C);
    const std::vector<unsigned char> forms = randomForms(random);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int parts = 1 + static_cast<int>(random() % 40);
        const unsigned oddness = random() % 4;  // some texts all takeable
        for (int i = 0; i < parts; ++i) {
            const unsigned pick = random() % 12;
            if (pick < 3) {
                text.append(1 + random() % 12,
                            static_cast<char>(random() % 2 ? '\n' : 'a' + random() % 26));
            } else if (pick < 10) {
                for (unsigned n = 1 + random() % 40; n > 0; --n) {
                    const std::uint32_t cp =
                        random() % 8 ? 0x4E00 + random() % 0x5200 : 0x800 + random() % 0xF800;
                    text += utf8(cp >= 0xD800 && cp <= 0xDFFF ? 0x3000 : cp);
                }
            } else if (oddness == 0) {
                text += odd[random() % odd.size()];
            }
        }
        std::string expected;
        const std::size_t reference = referenceTaken(text, forms, expected);
        const std::size_t size = random() % 3 ? text.size() : random() % (text.size() + 1);
        std::string out(text.size() + 128, '\x5A');
        const std::size_t taken = sameLengthUtf8Blocks(
            reinterpret_cast<const unsigned char*>(text.data()), size, out.data(), forms.data());
        const std::string shown = ::testing::PrintToString(text);
        ASSERT_LE(taken, std::min(size, reference)) << shown;
        ASSERT_EQ(out.substr(0, taken), expected.substr(0, taken)) << shown;
        ASSERT_TRUE(taken == reference || (static_cast<unsigned char>(text[taken]) & 0xC0) != 0x80)
            << shown;
        ASSERT_LT(std::min(size, reference) - taken, 64u) << shown;
        ASSERT_EQ(out.find_first_not_of('\x5A', taken + 64), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace tesmadil
