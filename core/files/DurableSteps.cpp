/*
 * Keeps one process-wide watcher pointer and passes each durable step to it, when one is set.
 */
#include "core/files/DurableSteps.h"

#include <atomic>

namespace tesmadil {
namespace {

std::atomic<DurableStepWatcher> watching{nullptr};

}  // namespace

void watchDurableSteps(DurableStepWatcher watcher) noexcept {
    watching.store(watcher);
}

void noteDurableStep(DurableStep step, const std::filesystem::path& path) noexcept {
    if (const DurableStepWatcher watcher = watching.load(std::memory_order_relaxed)) {
        // Exceptions from the watcher are swallowed, because one escaping this noexcept function
        // would call std::terminate.
        try {
            watcher(step, path);
        } catch (...) {
        }
    }
}

}  // namespace tesmadil
