#include "core/stream/ParallelByteConversion.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/encoding/GbkWalk.h"
#include "core/engine/BytePresence.h"

namespace tesmadil {
namespace {

// The bytes before each cut looked at for one that ends a character.
constexpr std::uint64_t kTailBytes = 4096;

// How the characters of one piece run over its end.
struct PieceFacts {
    // Whether a byte that is no lead byte occurs in it (a character ends there, whatever came
    // before), and then whether an odd number of lead-range bytes follows the last one.
    bool endsACharacter = false;
    bool oddAfterIt = false;
};

// The threads of one phase, the caller's among them when it takes part, each told its number:
// the first failure is kept and thrown again once all have stopped.
class Crew {
  public:
    template <class Work>
    void run(unsigned threads, bool callerToo, Work work) {
        std::vector<std::thread> started;
        started.reserve(threads);
        for (unsigned i = 0; i < threads; ++i)
            started.emplace_back([this, &work, i] { guarded(work, i); });
        if (callerToo) guarded(work, threads);
        for (std::thread& t : started)
            t.join();
        if (failure_) std::rethrow_exception(failure_);
    }
    void fail(std::exception_ptr error) {
        const std::lock_guard<std::mutex> one(lock_);
        if (!failure_) failure_ = std::move(error);
    }

  private:
    template <class Work>
    void guarded(Work& work, unsigned number) {
        try {
            work(number);
        } catch (...) {
            fail(std::current_exception());
        }
    }
    std::mutex lock_;
    std::exception_ptr failure_;
};

}  // namespace

bool ParallelByteConversion::suits(const ExpansionCache& tables, TextEncoding input,
                                   std::optional<TextEncoding> output) {
    if (input != TextEncoding::Gbk || output.value_or(input) != TextEncoding::Gbk) return false;
    if (!tables.tracksPresence()) return false;
    for (const std::string& asked : tables.asked()) {
        if (asked.empty() || asked.size() > 2) return false;
    }
    return true;
}

ParallelByteConversion::ParallelByteConversion(const ExpansionCache& tables, unsigned threads,
                                               std::size_t pieceBytes)
    : tables_(tables),
      threads_(threads < 1 ? 1 : threads),
      pieceBytes_(pieceBytes < 1 ? 1 : pieceBytes) {}

bool ParallelByteConversion::run(const PositionedSource& source, PieceSink& sink) {
    const std::uint64_t length = source.length();
    const std::uint64_t pieceBytes = pieceBytes_;
    const std::size_t pieces = static_cast<std::size_t>((length + pieceBytes - 1) / pieceBytes);
    const std::vector<std::string>& asked = tables_.asked();

    // How the characters run over each cut, from the bytes just before it: a byte that ends a
    // character is nearly always a few bytes back. Only where none is (a piece all lead-range
    // bytes at its end) must the first reading go through that piece.
    std::vector<PieceFacts> facts(pieces);
    std::vector<char> endKnown(pieces, 0);
    bool everyEndKnown = true;
    {
        const std::size_t tailBytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, kTailBytes));
        std::unique_ptr<char[]> tail(new char[tailBytes]);
        for (std::size_t k = 0; k + 1 < pieces; ++k) {
            const std::uint64_t cut = (k + 1) * pieceBytes;
            source.readAt(cut - tailBytes, tail.get(), tailBytes);
            const auto* p = reinterpret_cast<const unsigned char*>(tail.get());
            std::size_t leads = 0;
            while (leads < tailBytes && gbk::isLeadByte(p[tailBytes - 1 - leads]))
                ++leads;
            if (leads < tailBytes || tailBytes == pieceBytes) {
                facts[k].endsACharacter = leads < tailBytes;
                facts[k].oddAfterIt = (leads & 1) != 0;
                endKnown[k] = 1;
            } else {
                everyEndKnown = false;
            }
        }
    }

    // Each thread's piece, the same memory in both readings (taken fresh, it would cost a page
    // fault for every 4 KB of it again).
    std::vector<std::unique_ptr<char[]>> buffers(threads_ + 1);
    for (auto& buffer : buffers)
        buffer.reset(new char[pieceBytes_ + 1]);

    // The first reading: each thread takes the next piece, reading one byte past it so that a
    // pair cut there is seen. Once every asked string is seen, the rest cannot change the forms,
    // and is not read unless a piece's end is still unknown.
    const unsigned everyString = asked.size() >= 32 ? ~0u : (1u << asked.size()) - 1;
    std::atomic<unsigned> seen{0};
    {
        std::atomic<std::size_t> next{0};
        Crew crew;
        crew.run(threads_, true, [&](unsigned number) {
            char* const buffer = buffers[number].get();
            for (std::size_t k; (k = next.fetch_add(1)) < pieces;) {
                if (everyEndKnown &&
                    (seen.load(std::memory_order_relaxed) & everyString) == everyString)
                    return;
                const std::uint64_t from = k * pieceBytes;
                const std::size_t size =
                    static_cast<std::size_t>(std::min(pieceBytes, length - from));
                const std::size_t read = size + (from + size < length ? 1 : 0);
                source.readAt(from, buffer, read);
                BytePresence presence(asked);
                presence.feed(std::string_view(buffer, read));
                unsigned here = 0;
                for (std::size_t a = 0; a < asked.size(); ++a) {
                    if (presence.contains(asked[a]) == true) here |= 1u << a;
                }
                seen.fetch_or(here, std::memory_order_relaxed);
                if (endKnown[k]) continue;
                std::size_t leads = 0;
                const auto* p = reinterpret_cast<const unsigned char*>(buffer);
                while (leads < size && gbk::isLeadByte(p[size - 1 - leads]))
                    ++leads;
                facts[k].endsACharacter = leads < size;
                facts[k].oddAfterIt = (leads & 1) != 0;
            }
        });
    }
    const unsigned present = seen.load();
    const ExpansionCache::Forms* forms = tables_.forms(present);
    if (!forms) return false;
    const CharExpansion& expansion = forms->expansion();

    // Where each piece's first character starts: one byte on when its first byte is the trail
    // of a character begun at the end of the piece before, which then takes it.
    std::vector<std::uint64_t> starts(pieces + 1, length);
    starts[0] = 0;
    bool inside = false;  // the byte at the cut is a trail byte
    for (std::size_t k = 0; k + 1 < pieces; ++k) {
        const std::uint64_t size = pieceBytes;
        inside = facts[k].endsACharacter ? facts[k].oddAfterIt : inside != ((size & 1) != 0);
        starts[k + 1] = std::min(length, (k + 1) * pieceBytes + (inside ? 1 : 0));
    }

    // The second reading: the threads convert a few pieces ahead of the one written, each into
    // its own slot; the caller writes them in order.
    sink.open();
    const std::size_t slotCount = 2 * static_cast<std::size_t>(threads_);
    struct Slot {
        std::string out;
        bool ready = false;
    };
    std::vector<Slot> slots(slotCount);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t next = 0, written = 0;
    bool stop = false;
    std::exception_ptr failure;
    const auto convertPieces = [&](unsigned number) {
        char* const buffer = buffers[number].get();
        for (;;) {
            std::size_t k;
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held,
                             [&] { return stop || next >= pieces || next < written + slotCount; });
                if (stop || next >= pieces) return;
                k = next++;
            }
            Slot& slot = slots[k % slotCount];
            try {
                const std::size_t size = static_cast<std::size_t>(starts[k + 1] - starts[k]);
                source.readAt(starts[k], buffer, size);
                slot.out.clear();
                const bool last = k + 1 == pieces;
                const std::size_t taken =
                    expansion.convert(std::string_view(buffer, size), last, slot.out);
                if (taken != size) throw std::logic_error("a piece was cut inside a character");
            } catch (...) {
                const std::lock_guard<std::mutex> held(lock);
                if (!failure) failure = std::current_exception();
                stop = true;
                changed.notify_all();
                return;
            }
            const std::lock_guard<std::mutex> held(lock);
            slot.ready = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads_);
    const auto finish = [&] {
        {
            const std::lock_guard<std::mutex> held(lock);
            stop = true;
            changed.notify_all();
        }
        for (std::thread& t : workers)
            t.join();
        workers.clear();
    };
    try {
        for (unsigned i = 0; i < threads_; ++i)
            workers.emplace_back(convertPieces, i);
        for (std::size_t k = 0; k < pieces; ++k) {
            Slot& slot = slots[k % slotCount];
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [&] { return slot.ready || failure; });
                if (failure) break;
            }
            sink.write(slot.out);
            const std::lock_guard<std::mutex> held(lock);
            slot.ready = false;
            ++written;
            changed.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (failure) std::rethrow_exception(failure);
    return true;
}

}  // namespace tesmadil
