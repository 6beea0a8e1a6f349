/*
 * Records in fixed atomic slots the outputs being converted and how many were replaced before, so
 * that a signal handler can report without allocating or locking. registerOutput claims a slot,
 * endCommit marks it replaced, and unregisterOutput frees it, adding a replaced output to the
 * count and the last name. While `committing` is above zero a stop waits, and the endCommit that
 * brings it to zero calls the function stopNow saved.
 */
#include "cli/StopReport.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "cli/StandardStreams.h"
#include "core/files/EscapedName.h"

namespace tesmadil::cli {
namespace {

enum class OutputState { Converting, Replaced };

struct Slot {
    std::atomic<bool> used{false};
    // Set after the name and flags are stored and cleared before `used`, so the report skips a
    // slot being filled or freed.
    std::atomic<bool> ready{false};
    std::atomic<OutputState> state{OutputState::Converting};
    std::atomic<bool> whole{true};
    char name[4096]{};
};

// A sixty-fifth output at once gets -1 and is left out of the report.
constexpr int kSlots = 64;
Slot slots[kSlots];
std::atomic<long> replacedBefore{0};

// The name of the last output replaced and no longer registered, so that a stop just after
// a one-file run still names its file. `lastSeq` is odd while the name is being written: a
// reader that sees it change copies nothing it can trust and falls back on the count.
char lastName[sizeof(Slot::name)]{};
std::atomic<unsigned> lastSeq{0};

std::atomic<int> committing{0};
std::atomic<bool> stopping{false};
std::atomic<bool> stopped{false};
std::atomic<int> stopSignal{0};
std::atomic<void (*)(int)> stopper{nullptr};

const char* signalName(int signal) {
    switch (signal) {
    case 1: return "HUP";
    case 2: return "INT";
    case 3: return "QUIT";
    case 15: return "TERM";
    default: return "a signal";
    }
}

// A decimal number into `out`, which holds 24 characters; the text.
const char* decimal(long value, char* out) {
    // Digits go backwards from the end: 105 writes '5', '0', '1' at 22, 21, 20 and returns out +
    // 20.
    char* at = out + 23;
    *at = '\0';
    do {
        *--at = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && at > out);
    return at;
}

void say(const char* text) {
    writeStandardError(std::string_view(text, std::strlen(text)));
}

}  // namespace

int registerOutput(const std::string& shown, bool whole) {
    const std::string name = escapedName(shown);
    // A name that would not fit with its terminating zero is not registered.
    if (name.size() >= sizeof(Slot::name)) return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        // The exchange lets only one thread claim a free slot.
        if (slots[i].used.compare_exchange_strong(expected, true)) {
            std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
            slots[i].whole.store(whole);
            slots[i].state.store(OutputState::Converting);
            slots[i].ready.store(true);
            return i;
        }
    }
    return -1;
}

void setOutputWhole(int slot, bool whole) {
    if (slot >= 0) slots[slot].whole.store(whole);
}

void unregisterOutput(int& slot) {
    if (slot < 0) return;
    // Held as a commit, so that a stop meanwhile waits: the report never names the file
    // twice, or not at all.
    ++committing;
    if (slots[slot].state.load() == OutputState::Replaced) {
        // The count goes odd for the copy and even after, so a reader seeing an odd or changed
        // count distrusts the name.
        lastSeq.fetch_add(1);
        std::memcpy(lastName, slots[slot].name, sizeof lastName);
        lastSeq.fetch_add(1);
        ++replacedBefore;
    }
    slots[slot].ready.store(false);
    slots[slot].used.store(false);
    slot = -1;
    // Closes the commit held above; a stop that waited meanwhile runs here.
    endCommit(-1, false);
}

bool beginCommit() {
    // Counted before `stopping` is read: either the handler sees the commit and waits, or this
    // sees the stop and puts nothing in place.
    ++committing;
    if (!stopping.load()) return true;
    endCommit(-1, false);
    return false;
}

void endCommit(int slot, bool replaced) {
    if (slot >= 0 && replaced) slots[slot].state.store(OutputState::Replaced);
    // The exchange on `stopped` lets only one of these calls and stopNow run the stop.
    if (--committing == 0 && stopping.load() && !stopped.exchange(true)) {
        if (auto* stop = stopper.load()) stop(stopSignal.load());
    }
}

bool stopNow(int signal, void (*stop)(int)) {
    stopSignal.store(signal);
    stopper.store(stop);
    stopping.store(true);
    return committing.load() == 0 && !stopped.exchange(true);
}

void writeStopReport(int signal) noexcept {
    char number[24];
    const long before = replacedBefore.load();
    for (const Slot& slot : slots) {
        if (!slot.used.load() || !slot.ready.load()) continue;
        say("tesmadil-convert: stopped by ");
        say(signalName(signal));
        say(": \"");
        say(slot.name);
        say(slot.state.load() == OutputState::Replaced ? "\" was replaced by its conversion\n"
            : slot.whole.load() ? "\" is left as it was\n"
                         : "\" got a part of its conversion\n");
    }
    // With one file done, its name is given if the count stayed even through the copy; otherwise
    // the count below is said.
    if (before == 1) {
        char name[sizeof lastName];
        const unsigned seq = lastSeq.load();
        std::memcpy(name, lastName, sizeof name);
        name[sizeof name - 1] = '\0';
        if (seq % 2 == 0 && lastSeq.load() == seq && name[0] != '\0') {
            say("tesmadil-convert: stopped by ");
            say(signalName(signal));
            say(": \"");
            say(name);
            say("\" was replaced by its conversion\n");
            return;
        }
    }
    if (before > 0) {
        say("tesmadil-convert: stopped by ");
        say(signalName(signal));
        say(": ");
        say(decimal(before, number));
        say(before == 1 ? " file was converted before\n" : " files were converted before\n");
    }
}

}  // namespace tesmadil::cli
