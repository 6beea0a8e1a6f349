#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "ui/MessageBoxes.h"

// Records the boxes the window would show; `whileOpen` runs as if inside the box's own loop.
class FakeMessageBoxes : public MessageBoxes {
  public:
    QStringList messages, failures;
    std::function<void()> whileOpen;

    void showMessage(const QString& text) override {
        messages.append(text);
        if (whileOpen) whileOpen();
    }
    void showFailure(const QString& text) override {
        failures.append(text);
        if (whileOpen) whileOpen();
    }
};
