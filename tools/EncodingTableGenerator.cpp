// Writes the program's own encoding tables, taken once from the system's converter (iconv) and
// checked here, so that the program itself needs no converter: GB18030 (its two-byte codes and
// the runs of its four-byte codes) and Big5 (as Windows code page 950).
// Usage: tesmadil_encoding_tables OUTPUT.cpp
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "tesmadil_encoding_tables: %s\n", why.c_str());
    std::exit(1);
}

class Converter {
  public:
    Converter(const char* from, const char* to) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            fail(std::string("no converter from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }

    // The whole input converted, or nothing when any of it is refused.
    std::optional<std::string> operator()(const std::string& input) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[64];
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0)
            return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(out - buffer));
    }

  private:
    iconv_t cd_;
};

std::optional<std::uint32_t> codePointOf(Converter& decode, const std::string& bytes) {
    const auto utf32 = decode(bytes);
    if (!utf32 || utf32->size() != 4) return std::nullopt;
    std::uint32_t cp = 0;
    for (unsigned char c : *utf32)
        cp = cp << 8 | c;
    return cp;
}

std::string utf32(std::uint32_t cp) {
    return {static_cast<char>(cp >> 24), static_cast<char>(cp >> 16 & 0xFF),
            static_cast<char>(cp >> 8 & 0xFF), static_cast<char>(cp & 0xFF)};
}

std::string fourByte(std::uint32_t index) {
    return {static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
            static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
}

// The private-use code points that the system's GB18030 leaves without bytes, paired with the
// four-byte codes it leaves unused or reads as a second spelling of a character that has two
// bytes: GB18030-2022 gave the two-byte codes to the real characters and these codes to the
// private-use points. Linear four-byte index (BMP from 0x81308130, the rest from 0x90308130).
struct Reassigned {
    std::uint32_t codePoint;
    std::uint32_t bytes;  // the four bytes, as written
};
constexpr Reassigned kReassigned[] = {
    {0xE78D, 0x84318236}, {0xE78E, 0x84318238}, {0xE78F, 0x84318237}, {0xE790, 0x84318239},
    {0xE791, 0x84318330}, {0xE792, 0x84318331}, {0xE793, 0x84318332}, {0xE794, 0x84318333},
    {0xE795, 0x84318334}, {0xE796, 0x84318335}, {0xE816, 0x95329031}, {0xE817, 0x95329033},
    {0xE818, 0x95329730}, {0xE81E, 0x82359037}, {0xE826, 0x82359038}, {0xE82B, 0x82359039},
    {0xE82C, 0x82359130}, {0xE831, 0x9536B937}, {0xE832, 0x82359131}, {0xE83B, 0x9630BA35},
    {0xE843, 0x82359132}, {0xE854, 0x82359133}, {0xE855, 0x9635B630}, {0xE864, 0x82359134},
};

std::uint32_t linearIndex(std::uint32_t bytes) {
    const unsigned b1 = bytes >> 24, b2 = bytes >> 16 & 0xFF, b3 = bytes >> 8 & 0xFF,
                   b4 = bytes & 0xFF;
    return (b1 - 0x81) * 12600 + (b2 - 0x30) * 1260 + (b3 - 0x81) * 10 + (b4 - 0x30);
}

void writeArray(std::ostream& out, const char* type, const char* name,
                const std::vector<std::uint32_t>& values) {
    out << "extern const " << type << " " << name << "[" << values.size() << "];\n";
    out << "const " << type << " " << name << "[" << values.size() << "] = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % 12 == 0) out << "\n   ";
        out << " 0x" << std::hex << values[i] << std::dec << ",";
    }
    out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: tesmadil_encoding_tables OUTPUT.cpp");
    Converter gbDecode("GB18030", "UTF-32BE"), gbEncode("UTF-32BE", "GB18030");
    Converter big5Decode("CP950", "UTF-32BE"), big5Encode("UTF-32BE", "CP950");

    // GB18030, two bytes: lead 0x81-0xFE, trail 0x40-0x7E and 0x80-0xFE.
    std::vector<std::uint32_t> twoByte(126 * 191, 0);
    std::map<std::uint32_t, std::string> encodingOf;  // every code point's one spelling
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const auto cp = codePointOf(gbDecode, bytes);
            if (!cp) continue;
            if (gbEncode(utf32(*cp)) != bytes) fail("a two-byte GB18030 code does not round-trip");
            twoByte[(lead - 0x81) * 191 + (trail - 0x40)] = *cp;
            encodingOf[*cp] = bytes;
        }
    }

    // Four bytes in the BMP: runs of consecutive code points by linear index.
    std::map<std::uint32_t, std::uint32_t> reassignedAt;  // linear index -> code point
    for (const auto& r : kReassigned) {
        if (gbEncode(utf32(r.codePoint))) fail("a private-use point has bytes after all");
        const std::uint32_t index = linearIndex(r.bytes);
        const auto taken = codePointOf(gbDecode, fourByte(index));
        // Unused, or a second spelling of a character whose own spelling is two bytes.
        if (taken && encodingOf.count(*taken) == 0)
            fail("a reassigned four-byte code is in use");
        reassignedAt[index] = r.codePoint;
    }
    std::vector<std::uint32_t> runs;  // triples: first index, first code point, length
    constexpr std::uint32_t kBmpCodes = 39420;
    for (std::uint32_t index = 0; index < kBmpCodes; ++index) {
        if (reassignedAt.count(index)) continue;
        const auto cp = codePointOf(gbDecode, fourByte(index));
        if (!cp) continue;
        if (*cp > 0xFFFF || encodingOf.count(*cp)) fail("a four-byte BMP code is not one of its own");
        if (gbEncode(utf32(*cp)) != fourByte(index)) fail("a four-byte code does not round-trip");
        encodingOf[*cp] = fourByte(index);
        const std::size_t n = runs.size();
        if (n > 0 && runs[n - 3] + runs[n - 1] == index && runs[n - 2] + runs[n - 1] == *cp) {
            ++runs[n - 1];
        } else {
            runs.insert(runs.end(), {index, *cp, 1});
        }
    }
    for (const auto& [index, cp] : reassignedAt)
        encodingOf[cp] = fourByte(index);

    // Every code point but the surrogates has exactly one spelling, the supplementary planes by
    // the linear rule from 0x90308130.
    for (std::uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (cp < 0x80) continue;
        if (!encodingOf.count(cp)) fail("a BMP code point has no GB18030 bytes");
    }
    for (std::uint32_t cp : {0x10000u, 0x20000u, 0x10FFFFu}) {
        const auto bytes = gbEncode(utf32(cp));
        if (!bytes || *bytes != fourByte(189000 + cp - 0x10000))
            fail("the supplementary planes are not linear");
    }

    // Big5 (code page 950): lead 0x81-0xFE, trail 0x40-0x7E and 0xA1-0xFE.
    std::vector<std::uint32_t> big5(126 * 157, 0);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail > 0x7E && trail < 0xA1) continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const auto cp = codePointOf(big5Decode, bytes);
            if (!cp) continue;
            // A few codes share a character with another; only the one it is written back as
            // keeps it, so that reading and writing agree.
            if (big5Encode(utf32(*cp)) != bytes) continue;
            big5[(lead - 0x81) * 157 + (trail < 0x7F ? trail - 0x40 : trail - 0xA1 + 63)] = *cp;
        }
    }

    std::vector<std::uint32_t> reassigned;
    for (const auto& [index, cp] : reassignedAt)
        reassigned.insert(reassigned.end(), {index, cp});

    std::ostringstream out;
    out << "// Generated at build time by tools/EncodingTableGenerator.cpp from the system's\n"
           "// converter, and checked there. Do not edit.\n"
           "#include \"core/encoding/EncodingTables.h\"\n\nnamespace tesmadil::tables {\n\n";
    writeArray(out, "std::uint32_t", "gb18030TwoByte", twoByte);
    writeArray(out, "std::uint32_t", "gb18030Runs", runs);
    writeArray(out, "std::uint32_t", "gb18030Reassigned", reassigned);
    writeArray(out, "std::uint32_t", "big5TwoByte", big5);
    out << "const std::size_t gb18030RunCount = " << runs.size() / 3 << ";\n"
        << "const std::size_t gb18030ReassignedCount = " << reassigned.size() / 2 << ";\n\n"
        << "}  // namespace tesmadil::tables\n";
    std::ofstream(argv[1], std::ios::binary) << out.str();
    return 0;
}
