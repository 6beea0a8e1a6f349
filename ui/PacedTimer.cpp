#include "ui/PacedTimer.h"

#include <limits>

#include "core/Errors.h"

PacedTimer::PacedTimer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // One tick waits in the queue at a time; a slow handler is not sent a backlog.
        if (queued_) return;
        queued_ = true;
        const unsigned period = period_;
        QMetaObject::invokeMethod(this, [this, period] { deliver(period); }, Qt::QueuedConnection);
    });
}

void PacedTimer::deliver(unsigned period) {
    queued_ = false;
    if (period != period_ || !timer_.isActive()) return;
    emit tick();
}

void PacedTimer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    restart();
}

void PacedTimer::setInterval(std::uint32_t milliseconds) {
    if (interval_ == milliseconds) return;
    interval_ = milliseconds;
    restart();
}

void PacedTimer::restart() {
    ++period_;
    queued_ = false;
    timer_.stop();
    // At 0 ms a Qt timer fires whenever the loop is idle; here 0 means no tick at all.
    if (!enabled_ || interval_ == 0 ||
        interval_ > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        return;
    }
    timer_.start(static_cast<int>(interval_));
    if (!timer_.isActive()) throw tesmadil::Error("Not enough timers available");
}
