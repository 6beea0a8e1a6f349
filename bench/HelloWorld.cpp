// The start-up cost of any C++ program, for the empty-input row of the converter benchmark.
#include <iostream>

int main() {
    std::cout << "";
    return 0;
}
