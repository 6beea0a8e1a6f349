#pragma once

#include <QString>

// The message boxes the window shows, behind an interface so that tests answer them.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;

    // A conversion's message: no icon, one "OK" button, modal, centred on the screen.
    virtual void showMessage(const QString& text) = 0;
    // The default failure handler's box: the error icon, one OK button, and the program's
    // other windows disabled while it is open.
    virtual void showFailure(const QString& text) = 0;
};

// Qt's own boxes, titled with the application's title.
class QtMessageBoxes : public MessageBoxes {
  public:
    void showMessage(const QString& text) override;
    void showFailure(const QString& text) override;
};
