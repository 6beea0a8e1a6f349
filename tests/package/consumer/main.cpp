// A program of someone else's that converts with the installed library.
#include <tesmadil/tesmadil.h>

#include <iostream>

int main(int argc, char** argv) {
    const std::string text = argc > 1 ? argv[1] : "国家";
    std::cout << tesmadil::toTraditional(text) << "\n";
    return 0;
}
