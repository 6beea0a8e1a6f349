/*
 * Shows through the callback at most once a 16 ms frame: a write when pacing is off, before any
 * show, or a frame after the last one shows at once; an earlier write marks a show due and starts
 * a single-shot timer for the frame's rest.
 */
#include "ui/DisplayPacer.h"

#include <algorithm>

namespace {
constexpr int kFrameMilliseconds = 16;
}

DisplayPacer::DisplayPacer(QObject* parent, std::function<void()> show)
    : QObject(parent), show_(std::move(show)) {
    frame_.setSingleShot(true);
    connect(&frame_, &QTimer::timeout, this, [this] { flush(); });
}

void DisplayPacer::written() {
    if (!enabled_ || !shown_.isValid() || shown_.elapsed() >= kFrameMilliseconds) {
        show();
        return;
    }
    due_ = true;
    // A running timer already covers this frame; the delay is kept at least 1 ms.
    if (!frame_.isActive())
        frame_.start(std::max(1, kFrameMilliseconds - static_cast<int>(shown_.elapsed())));
}

void DisplayPacer::flush() {
    if (due_) show();
}

void DisplayPacer::show() {
    due_ = false;
    show_();
    // Restarted after the callback, so the next frame counts from the end of this show.
    shown_.restart();
}
