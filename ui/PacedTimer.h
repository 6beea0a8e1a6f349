#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

// A timer as the batch expects one: an enabled flag and an unsigned interval in milliseconds.
// It ticks only while enabled at a non-zero interval; setting either to a different value
// starts the period anew, setting the same value changes nothing. Intervals longer than Qt's
// timers take (above 2^31 - 1 ms, about 24 days) never tick.
// A tick is delivered from the message queue, not from inside the timer's own activation: Qt
// holds a timer back while its handler runs, so a message box opened by a tick's handler would
// otherwise stop every tick until it is closed.
class PacedTimer : public QObject {
    Q_OBJECT

  public:
    explicit PacedTimer(QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    std::uint32_t interval() const { return interval_; }
    // Throw tesmadil::Error "Not enough timers available" when the system gives no timer.
    void setEnabled(bool enabled);
    void setInterval(std::uint32_t milliseconds);

    // Whether a tick is due to come.
    bool isTicking() const { return timer_.isActive(); }

  signals:
    void tick();

  private:
    void restart();
    void deliver(unsigned period);

    QTimer timer_;
    bool enabled_ = false;
    std::uint32_t interval_ = 0;
    // Counts restarts: a tick queued before one is dropped, since the period began anew.
    unsigned period_ = 0;
    bool queued_ = false;
};
