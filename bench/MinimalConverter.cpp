// The baseline a converter is measured against: the least a table-driven converter does, in
// the plainest strong form of the job (MinimalLoop.h). It reads its table, made beforehand, with
// one read, then the input in pieces of 128 KB into one reused buffer, looks each character up
// once and writes the pieces out. No presence test, no second reading, no checks.
// Usage: tesmadil_minimal_converter TABLE IN OUT
//   TABLE: the table's image (MinimalTable::image()), written by the converter benchmark.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "MinimalLoop.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TABLE IN OUT\n", argv[0]);
        return 2;
    }
    const int t = ::open(argv[1], O_RDONLY);
    struct stat status {};
    if (t < 0 || ::fstat(t, &status) != 0) return 1;
    std::string image(static_cast<std::size_t>(status.st_size), '\0');
    if (::read(t, image.data(), image.size()) != static_cast<ssize_t>(image.size())) return 1;
    ::close(t);
    const auto table = tesmadil::bench::MinimalTable::fromImage(std::move(image));
    const int in = ::open(argv[2], O_RDONLY), out = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) return 1;
    // Room for the longest form per input byte, and not cleared: memory is only touched as used.
    constexpr std::size_t kPiece = 1 << 17;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kPiece + 4]);
    std::unique_ptr<char[]> converted(new char[(kPiece + 4) * table.growth() + table.kSlack]);
    std::size_t carry = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.get() + carry, kPiece);
        if (n < 0) return 1;
        const std::size_t size = carry + static_cast<std::size_t>(n);
        const unsigned char* p = buffer.get();
        const unsigned char* const end = p + size;
        char* const o = table.walk(p, end, converted.get(), n == 0);
        if (::write(out, converted.get(), static_cast<std::size_t>(o - converted.get())) < 0)
            return 1;
        carry = static_cast<std::size_t>(end - p);
        std::memmove(buffer.get(), p, carry);
        if (n == 0) break;
    }
    return ::close(out) == 0 ? 0 : 1;
}
