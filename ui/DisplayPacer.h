#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Lets a widget that is written thousands of times a second repaint at most once per display
// frame. The widget keeps its data current at every write and calls written(); the pacer calls
// `show` at once when a frame has passed since the last showing, otherwise once the frame is
// over, so that the screen always ends on the last data written.
class DisplayPacer : public QObject {
  public:
    DisplayPacer(QObject* parent, std::function<void()> show);

    // When off (the default), every write shows at once.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void written();
    // Shows now what is due.
    void flush();

  private:
    void show();

    std::function<void()> show_;
    bool enabled_ = false;
    bool due_ = false;
    QElapsedTimer shown_;
    QTimer frame_;
};
