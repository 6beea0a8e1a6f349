// A program of someone else's that converts with the installed library: by the table, or by
// words when asked (`consumer 头发 --phrases`).
#include <tesmadil/tesmadil.h>

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    const std::string text = argc > 1 ? argv[1] : "国家";
    const bool phrases = argc > 2 && std::string_view(argv[2]) == "--phrases";
    std::cout << tesmadil::toTraditional(text, tesmadil::Options().phrases(phrases)) << "\n";
    return 0;
}
