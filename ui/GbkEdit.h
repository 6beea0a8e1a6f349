#pragma once

#include <QLineEdit>

#include <string>
#include <string_view>

#include "ui/DisplayPacer.h"

// A one-line field that holds GBK bytes, as GbkMemo does. changed() is emitted at once, inside
// the write, exactly once, whenever the bytes change (by a write or by the user); writing the
// bytes it already holds emits nothing.
class GbkEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit GbkEdit(QWidget* parent = nullptr);

    const std::string& bytes();
    void setBytes(std::string_view bytes);

    // Shows what is written at most once per display frame: the bytes change (and changed()
    // fires) at every write, but a field written thousands of times a second repaints only
    // as often as a screen can show it, always ending on the last bytes written.
    void setDisplayPaced(bool paced) { pacer_.setEnabled(paced); }
    // Shows the last bytes written now, unless the user has typed since.
    void flushDisplay();

  signals:
    void changed();

  private:
    void showBytes();

    std::string bytes_;
    bool userEdited_ = false;
    DisplayPacer pacer_;
};
