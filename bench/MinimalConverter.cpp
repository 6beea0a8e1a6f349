// The baseline a converter is measured against: the least a table-driven converter does, in
// the fastest plain form of the job (MinimalLoop.h). It reads the input in pieces of 128 KB
// into one reused buffer, looks each character up once in a table made beforehand and writes
// the pieces out. No presence test, no second reading, no checks.
// Usage: tesmadil_minimal_converter gbk|utf-8 TABLE IN OUT
//   TABLE: for each of the 65,536 keys (a GBK code, lead << 8 | trail, or a BMP code point for
//   utf-8), one length byte and that many bytes of output.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MinimalLoop.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s gbk|utf-8 TABLE IN OUT\n", argv[0]);
        return 2;
    }
    const bool utf8 = std::strcmp(argv[1], "utf-8") == 0;
    std::vector<std::string> forms(65536);
    FILE* t = std::fopen(argv[2], "rb");
    if (!t) return 1;
    for (std::string& form : forms) {
        const int length = std::fgetc(t);
        if (length < 0) return 1;
        form.resize(static_cast<std::size_t>(length));
        if (std::fread(form.data(), 1, form.size(), t) != form.size()) return 1;
    }
    std::fclose(t);
    const auto table = tesmadil::bench::MinimalTable::make(forms, utf8);
    const int in = ::open(argv[3], O_RDONLY), out = ::open(argv[4], O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
