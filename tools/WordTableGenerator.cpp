// Writes the word tables the program embeds for conversion by words: for each direction, the
// words that cut a text (each with its cost, the negative log of its frequency, and its form
// where that is not its characters' usual forms) and every character's forms, usual one first.
//
// Usage: WordTableGenerator OUTPUT.cpp DUMPS_FOLDER JIEBA_DICT
// DUMPS_FOLDER holds OpenCC's dictionaries as text (opencc_dict -t text): STPhrases.txt,
// STCharacters.txt, TSPhrases.txt, TSCharacters.txt, the regions' variants (TWVariants.txt...)
// and words (TWPhrases.txt, TWPhrasesRev.txt, TWVariantsRevPhrases.txt, HKVariantsRevPhrases.txt). JIEBA_DICT is jieba's dict.txt
// ("word frequency tag" lines).
//
// The records, read by core/words/WordTableReader:
//   word:      cost byte, word length byte, word (UTF-8), form length byte, form (0: usual forms)
//   character: form count byte, length byte, character, then each form as length byte, form
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using Text = std::u32string;

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "WordTableGenerator: " << message << "\n";
    std::exit(1);
}

Text fromUtf8(const std::string& s) {
    Text out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < n && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

std::string toUtf8(const Text& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Must match core/words/HanCharacter.h: the characters a word is made of.
bool isHan(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3007;
}
bool allHan(const Text& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), isHan);
}

// OpenCC's text form: "key<TAB>value value...".
std::vector<std::pair<Text, std::vector<Text>>> readOpencc(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<std::pair<Text, std::vector<Text>>> entries;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::vector<Text> values;
        std::istringstream rest(line.substr(tab + 1));
        for (std::string v; rest >> v;) values.push_back(fromUtf8(v));
        if (!values.empty()) entries.emplace_back(fromUtf8(line.substr(0, tab)), values);
    }
    return entries;
}

struct Direction {
    std::map<Text, Text> phrases;                  // word -> its form
    std::map<char32_t, std::vector<Text>> chars;   // character -> its forms, usual first
    std::size_t longestPhrase = 0;

    // The usual forms, character by character.
    Text usual(const Text& word) const {
        Text out;
        for (char32_t c : word) {
            const auto it = chars.find(c);
            out += it == chars.end() ? Text(1, c) : it->second.front();
        }
        return out;
    }
    // A word's form from the phrases inside it, longest first from the left as OpenCC does.
    Text form(const Text& word) const {
        if (const auto it = phrases.find(word); it != phrases.end()) return it->second;
        Text out;
        for (std::size_t i = 0; i < word.size();) {
            std::size_t taken = 0;
            for (std::size_t n = std::min(longestPhrase, word.size() - i); n >= 2; --n) {
                const auto it = phrases.find(word.substr(i, n));
                if (it != phrases.end()) {
                    out += it->second;
                    taken = n;
                    break;
                }
            }
            if (taken == 0) {
                out += usual(word.substr(i, 1));
                taken = 1;
            }
            i += taken;
        }
        return out;
    }
    bool severalForms(char32_t c) const {
        const auto it = chars.find(c);
        return it != chars.end() && it->second.size() > 1;
    }
};

Direction readDirection(const std::string& folder, const std::string& prefix) {
    Direction d;
    for (auto& [key, values] : readOpencc(folder + "/" + prefix + "Characters.txt")) {
        if (key.size() != 1) continue;
        // Only characters that change or have a choice; the rest stay as they are.
        if (values.size() == 1 && values.front() == key) continue;
        d.chars[key.front()] = values;
    }
    for (auto& [key, values] : readOpencc(folder + "/" + prefix + "Phrases.txt")) {
        if (!allHan(key) || key.size() < 2 || key.size() > 250) continue;
        d.phrases[key] = values.front();
        d.longestPhrase = std::max(d.longestPhrase, key.size());
    }
    return d;
}

struct Word {
    double frequency = 0;
    Text form;  // empty: the usual forms
};

// Whether a word earns its place: a character, a phrase of the tables, a word whose form is
// not its characters' usual forms, a word holding a character with several forms, unless rare,
// or a common word, which keeps the characters it takes from the wrong neighbour. The rest
// (rare words of characters with one form) could only move a cut between characters that
// convert the same either way.
//
// To simplified, a rare word of jieba's that keeps a traditional character as it is where the
// character's usual form differs (相容於, seen 3 times, beside 相容 and 於 as a name) is jieba
// holding a traditional spelling, not a word that keeps the character: it is left out.
bool matters(const Text& text, const Word& word, const Direction& d, bool phrase, bool toSimplified) {
    constexpr double kRare = 5, kCommon = 50;
    if (text.size() == 1 || phrase) return true;
    if (toSimplified && word.frequency < kRare && word.form.size() == text.size()) {
        const Text usual = d.usual(text);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (word.form[i] == text[i] && usual[i] != text[i]) return false;
    }
    if (!word.form.empty() && word.form != d.usual(text)) return true;
    const bool several = std::any_of(text.begin(), text.end(), [&](char32_t c) { return d.severalForms(c); });
    return word.frequency >= (several ? kRare : kCommon);
}

void putField(std::string& out, const std::string& bytes) {
    if (bytes.size() > 255) fail("field too long: " + bytes);
    out += static_cast<char>(bytes.size());
    out += bytes;
}

// The records of a direction's words: the cost from the frequency, over all of jieba's.
std::string wordRecords(const std::map<Text, Word>& words, const Direction& d, double total, bool toSimplified,
                        std::size_t& kept) {
    // First, with no word, the cost of a character no word holds: as a word seen once.
    std::string out(1, static_cast<char>(std::clamp<long>(std::lround(std::log(total) * 4), 1, 255)));
    out += '\0';
    out += '\0';
    for (const auto& [text, word] : words) {
        if (!matters(text, word, d, d.phrases.count(text) > 0, toSimplified)) continue;
        ++kept;
        // Quarter nats, so that 255 is e^-64: rarer than any word.
        const double cost = -std::log(std::max(word.frequency, 0.5) / total);
        out += static_cast<char>(std::clamp<long>(std::lround(cost * 4), 1, 255));
        putField(out, toUtf8(text));
        const Text usual = d.usual(text);
        putField(out, word.form.empty() || word.form == usual ? "" : toUtf8(word.form));
    }
    return out;
}

std::string charRecords(const std::map<char32_t, std::vector<Text>>& chars) {
    std::string out;
    for (const auto& [c, forms] : chars) {
        if (forms.size() > 255) fail("too many forms");
        out += static_cast<char>(forms.size());
        putField(out, toUtf8(Text(1, c)));
        for (const Text& f : forms) putField(out, toUtf8(f));
    }
    return out;
}

// A C++ string literal of any bytes: UTF-8 as it is, the rest as octal escapes (at most three
// digits, so a digit after one is not taken into it).
std::string literal(const std::string& bytes) {
    std::string out = "\"";
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 || (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?')) {
            out += static_cast<char>(b);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", b);
            out += escape;
        }
        // Lines break between characters, never inside a UTF-8 sequence.
        if (++column >= 96 && (i + 1 == bytes.size() || (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) != 0x80)) {
            out += "\"\n    \"";
            column = 0;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) fail("usage: WordTableGenerator OUTPUT.cpp DUMPS_FOLDER JIEBA_DICT [DATA_FOLDER]");
    const std::string output = argv[1], folder = argv[2], jiebaPath = argv[3];
    // Also the tables as data files, one a direction, for a build that loads them when words
    // are first asked (the WebAssembly module) rather than carrying them.
    const std::string dataFolder = argc == 5 ? argv[4] : "";

    const Direction st = readDirection(folder, "ST");
    Direction ts = readDirection(folder, "TS");

    // jieba's frequencies, of simplified words mostly.
    std::unordered_map<Text, double> frequency;
    double total = 0;
    {
        std::ifstream in(jiebaPath);
        if (!in) fail("cannot read " + jiebaPath);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string word;
            double f = 0;
            if (!(fields >> word >> f)) continue;
            total += f;
            const Text text = fromUtf8(word);
            if (allHan(text)) frequency[text] += f;
        }
    }
    if (total <= 0) fail("no frequencies in " + jiebaPath);
    // A word of the phrase tables that jieba lacks: as common as a rare word of jieba's.
    constexpr double kPhraseOnly = 5;
    const auto frequencyOf = [&](const Text& t, double otherwise) {
        const auto it = frequency.find(t);
        return it == frequency.end() ? otherwise : it->second;
    };

    // Simplified to traditional: every phrase and every word of jieba's, with its form. A
    // word whose characters all have one form still decides where the words around it end.
    std::map<Text, Word> stWords;
    for (const auto& [text, f] : frequency) {
        stWords[text] = Word{f, text.size() > 1 ? st.form(text) : Text()};
    }
    for (const auto& [key, form] : st.phrases) {
        Word& w = stWords[key];
        w.frequency = frequencyOf(key, kPhraseOnly);
        w.form = form;
    }

    // Traditional to simplified: the traditional words, found as jieba's words written in
    // traditional characters (by the other direction's phrases), each going back to its most
    // common simplified spelling; the traditional phrases win.
    std::map<Text, Word> tsWords;
    const auto addTraditional = [&](const Text& traditional, const Text& simplified, double f) {
        if (!allHan(traditional)) return;
        Word& w = tsWords[traditional];
        if (f > w.frequency) {
            w.frequency = f;
            if (traditional.size() > 1) w.form = simplified;
        }
    };
    // jieba holds some traditional spellings too (汙染 beside 污染): their characters of one
    // simplified form are written so.
    const auto simplifiedSpelling = [&](const Text& text) {
        Text out = text;
        for (char32_t& c : out) {
            const auto it = ts.chars.find(c);
            if (it != ts.chars.end() && it->second.size() == 1 && it->second[0].size() == 1)
                c = it->second[0][0];
        }
        return out;
    };
    for (const auto& [text, f] : frequency) {
        const Text traditional = text.size() > 1 ? st.form(text) : st.usual(text);
        addTraditional(traditional, simplifiedSpelling(text), f);
        // A character as it is, too: a traditional text holds simplified ones where both agree.
        if (text.size() == 1 && traditional != text) addTraditional(text, text, f);
    }
    for (const auto& [key, form] : ts.phrases) {
        Word& w = tsWords[key];
        w.frequency = std::max(w.frequency, frequencyOf(form, kPhraseOnly));
        w.form = form;
    }

    // A character's usual form to simplified: the one its words take most, counted over
    // jieba's words as their traditional spelling has it, where that beats OpenCC's first
    // form clearly (瞭 is 了 in 了解, 明了, 瞭望 alone keeps it).
    {
        std::map<char32_t, std::map<Text, double>> taken;
        for (const auto& [text, f] : frequency) {
            if (text.size() < 2) continue;
            const Text traditional = st.form(text);
            if (traditional.size() != text.size()) continue;
            for (std::size_t i = 0; i < text.size(); ++i)
                taken[traditional[i]][Text(1, text[i])] += f;
        }
        for (auto& [c, forms] : ts.chars) {
            if (forms.size() < 2) continue;
            const auto& counts = taken[c];
            const auto count = [&](const Text& form) {
                const auto it = counts.find(form);
                return it == counts.end() ? 0.0 : it->second;
            };
            const auto most = std::max_element(forms.begin(), forms.end(),
                [&](const Text& a, const Text& b) { return count(a) < count(b); });
            if (count(*most) > 2 * count(forms.front())) std::rotate(forms.begin(), most, most + 1);
        }
    }
    std::size_t stKept = 0, tsKept = 0;
    const std::string stw = wordRecords(stWords, st, total, false, stKept), stc = charRecords(st.chars);
    const std::string tsw = wordRecords(tsWords, ts, total, true, tsKept), tsc = charRecords(ts.chars);
    std::cerr << "word tables: to traditional " << stKept << " words, " << stw.size() << " + "
              << stc.size() << " bytes; to simplified " << tsKept << " words, " << tsw.size()
              << " + " << tsc.size() << " bytes\n";

    std::ofstream out(output, std::ios::binary);
    out << "// Generated by tools/WordTableGenerator.cpp from OpenCC's dictionaries (Apache-2.0)\n"
           "// and jieba's word frequencies (MIT). Do not edit.\n"
           "#include \"core/words/EmbeddedWordTables.h\"\n\n"
           "namespace tesmadil::words {\nnamespace {\n\n";
    // The regions' forms of characters (Taiwan's 為 for 爲, Hong Kong's 裏 kept...), one to one:
    // onto the standard traditional result, and back from the region's text before it is read.
    const auto variants = [&](const std::string& name) {
        std::map<char32_t, std::vector<Text>> chars;
        for (auto& [key, values] : readOpencc(folder + "/" + name + ".txt")) {
            if (key.size() == 1 && values.front().size() == 1 && values.front() != key)
                chars[key.front()] = {values.front()};
        }
        return charRecords(chars);
    };
    const std::string tw = variants("TWVariants"), hk = variants("HKVariants");
    // The regions' own words (Taiwan's 軟體 for 軟件, 滑鼠 for 鼠標), as records that come after
    // a direction's and replace the forms of its words.
    const auto charMap = [&](const std::string& name) {
        std::map<char32_t, char32_t> chars;
        for (auto& [key, values] : readOpencc(folder + "/" + name + ".txt"))
            if (key.size() == 1 && values.front().size() == 1) chars[key.front()] = values.front().front();
        return chars;
    };
    const auto mapped = [](Text text, const std::map<char32_t, char32_t>& chars) {
        for (char32_t& c : text)
            if (const auto it = chars.find(c); it != chars.end()) c = it->second;
        return text;
    };
    const auto putWord = [&](std::string& records, const Text& word, double f, const Text& form) {
        const double cost = -std::log(std::max(f, 0.5) / total);
        records += static_cast<char>(std::clamp<long>(std::lround(cost * 4), 1, 255));
        putField(records, toUtf8(word));
        putField(records, toUtf8(form));
    };
    // To traditional: the region's phrases (standard form, the region's) over each word's
    // standard form, longest first from the left as OpenCC applies them (軟件開發 too), and each
    // phrase in its simplified spelling. The forms are written through the region's characters
    // after, as OpenCC's TWVariants follow its TWPhrases.
    const auto regionWordsTo = [&](const std::vector<std::pair<Text, Text>>& phrases, std::size_t& kept) {
        std::map<Text, Text> byStandard;
        std::size_t longest = 0;
        for (const auto& [standard, regional] : phrases) {
            if (!allHan(standard) || !allHan(regional)) continue;
            byStandard[standard] = regional;
            longest = std::max(longest, standard.size());
        }
        const auto apply = [&](const Text& text) {
            Text result;
            for (std::size_t i = 0; i < text.size();) {
                std::size_t taken = 1;
                Text piece(1, text[i]);
                for (std::size_t n = std::min(longest, text.size() - i); n >= 1; --n) {
                    if (const auto it = byStandard.find(text.substr(i, n)); it != byStandard.end()) {
                        piece = it->second;
                        taken = n;
                        break;
                    }
                }
                result += piece;
                i += taken;
            }
            return result;
        };
        std::map<Text, std::pair<double, Text>> words;
        for (const auto& [text, word] : stWords) {
            const Text standard = word.form.empty() ? st.usual(text) : word.form;
            if (Text regional = apply(standard); regional != standard) words[text] = {word.frequency, std::move(regional)};
        }
        for (const auto& [standard, regional] : byStandard) {
            const Text simplified = ts.form(standard);
            if (regional == standard || !allHan(simplified) || words.count(simplified)) continue;
            const auto it = stWords.find(simplified);
            words[simplified] = {it == stWords.end() ? kPhraseOnly : it->second.frequency, regional};
        }
        std::string records;
        for (const auto& [text, w] : words) putWord(records, text, w.first, w.second);
        kept = words.size();
        return records;
    };
    // To simplified: the region's phrases (the region's spelling, the standard form) as the text
    // is cut, in the standard characters the region's are read into, each to the simplified
    // spelling of its standard form where that is not what the words would make of it.
    const auto regionWordsFrom = [&](const std::vector<std::pair<Text, Text>>& phrases,
                                     const std::map<char32_t, char32_t>& readBack, std::size_t& kept) {
        std::map<Text, std::pair<double, Text>> words;
        for (const auto& [regional, standard] : phrases) {
            const Text read = mapped(regional, readBack);
            if (!allHan(read) || !allHan(standard)) continue;
            const Text simplified = ts.form(standard);
            const auto it = tsWords.find(read);
            const bool known = it != tsWords.end();
            const Text usual = known && !it->second.form.empty() ? it->second.form : ts.form(read);
            if (simplified == usual) continue;
            words[read] = {std::max(known ? it->second.frequency : 0.0, frequencyOf(simplified, kPhraseOnly)), simplified};
        }
        std::string records;
        for (const auto& [text, w] : words) putWord(records, text, w.first, w.second);
        kept = words.size();
        return records;
    };
    const auto pairs = [&](const std::string& name) {
        std::vector<std::pair<Text, Text>> found;
        for (auto& [key, values] : readOpencc(folder + "/" + name + ".txt")) found.emplace_back(key, values.front());
        return found;
    };
    // Hong Kong has no word list of its own in OpenCC: its words are the phrases it reads back
    // otherwise than their characters, where its characters would not write them so (甲冑 is
    // 甲胄 there) and leave their form alone.
    const auto hkVariants = charMap("HKVariants");
    std::vector<std::pair<Text, Text>> hkOwn;
    for (const auto& [regional, standard] : pairs("HKVariantsRevPhrases")) {
        if (mapped(standard, hkVariants) != regional && mapped(regional, hkVariants) == regional)
            hkOwn.emplace_back(standard, regional);
    }
    std::vector<std::pair<Text, Text>> twBackPhrases = pairs("TWPhrasesRev");
    for (auto& p : pairs("TWVariantsRevPhrases")) twBackPhrases.push_back(std::move(p));
    std::size_t regionKept[4] = {};
    const std::string twWords = regionWordsTo(pairs("TWPhrases"), regionKept[0]);
    const std::string hkWords = regionWordsTo(hkOwn, regionKept[1]);
    const std::string twBackWords = regionWordsFrom(twBackPhrases, charMap("TWVariantsRev"), regionKept[2]);
    const std::string hkBackWords = regionWordsFrom(pairs("HKVariantsRevPhrases"), charMap("HKVariantsRev"), regionKept[3]);
    std::cerr << "region words: Taiwan " << regionKept[0] << " (" << regionKept[2] << " back), "
              << twWords.size() + twBackWords.size() << " bytes; Hong Kong " << regionKept[1] << " ("
              << regionKept[3] << " back), " << hkWords.size() + hkBackWords.size() << " bytes\n";
    const std::string twBack = variants("TWVariantsRev"), hkBack = variants("HKVariantsRev");
    const std::pair<const char*, const std::string*> blobs[] = {
        {"kSimplifiedWords", &stw}, {"kSimplifiedChars", &stc},
        {"kTraditionalWords", &tsw}, {"kTraditionalChars", &tsc},
        {"kTaiwan", &tw}, {"kHongKong", &hk}, {"kFromTaiwan", &twBack}, {"kFromHongKong", &hkBack},
        {"kTaiwanWords", &twWords}, {"kHongKongWords", &hkWords},
        {"kFromTaiwanWords", &twBackWords}, {"kFromHongKongWords", &hkBackWords}};
    for (const auto& [name, bytes] : blobs) {
        out << "constexpr char " << name << "[] =\n    " << literal(*bytes) << ";\n\n";
    }
    out << "}  // namespace\n\n"
           "EmbeddedWordTable embeddedWordTable(Direction direction) {\n"
           "    if (direction == Direction::JTF)\n"
           "        return {{kSimplifiedWords, sizeof kSimplifiedWords - 1}, {kSimplifiedChars, sizeof kSimplifiedChars - 1}};\n"
           "    return {{kTraditionalWords, sizeof kTraditionalWords - 1}, {kTraditionalChars, sizeof kTraditionalChars - 1}};\n"
           "}\n\n"
           "std::string_view regionVariants(Region region, Direction direction) {\n"
           "    const bool to = direction == Direction::JTF;\n"
           "    switch (region) {\n"
           "    case Region::Taiwan: return to ? std::string_view(kTaiwan, sizeof kTaiwan - 1) : std::string_view(kFromTaiwan, sizeof kFromTaiwan - 1);\n"
           "    case Region::HongKong: return to ? std::string_view(kHongKong, sizeof kHongKong - 1) : std::string_view(kFromHongKong, sizeof kFromHongKong - 1);\n"
           "    default: return {};\n"
           "    }\n"
           "}\n\n"
           "std::string_view regionWords(Region region, Direction direction) {\n"
           "    const bool to = direction == Direction::JTF;\n"
           "    switch (region) {\n"
           "    case Region::Taiwan: return to ? std::string_view(kTaiwanWords, sizeof kTaiwanWords - 1) : std::string_view(kFromTaiwanWords, sizeof kFromTaiwanWords - 1);\n"
           "    case Region::HongKong: return to ? std::string_view(kHongKongWords, sizeof kHongKongWords - 1) : std::string_view(kFromHongKongWords, sizeof kFromHongKongWords - 1);\n"
           "    default: return {};\n"
           "    }\n"
           "}\n\n}  // namespace tesmadil::words\n";
    if (!out) fail("cannot write " + output);
    if (!dataFolder.empty()) {
        // core/words/SuppliedWordTables.cpp reads them: each part's length (four bytes, least
        // first), then its bytes: the words, the characters, Taiwan's forms, Hong Kong's, then
        // Taiwan's words and Hong Kong's.
        const auto data = [&](const std::string& name, std::initializer_list<const std::string*> parts) {
            std::ofstream file(dataFolder + "/" + name, std::ios::binary);
            file << "TSMW";
            for (const std::string* part : parts) {
                const std::uint32_t n = static_cast<std::uint32_t>(part->size());
                for (int shift = 0; shift < 32; shift += 8) file.put(static_cast<char>((n >> shift) & 0xFF));
            }
            for (const std::string* part : parts) file << *part;
            if (!file) fail("cannot write " + dataFolder + "/" + name);
        };
        data("words-traditional.bin", {&stw, &stc, &tw, &hk, &twWords, &hkWords});
        data("words-simplified.bin", {&tsw, &tsc, &twBack, &hkBack, &twBackWords, &hkBackWords});
    }
    return 0;
}
