#pragma once

#include <QLineEdit>

#include <string>
#include <string_view>

// A one-line field that holds GBK bytes, as GbkMemo does. changed() is emitted at once, inside
// the write, exactly once, whenever the bytes change (by a write or by the user); writing the
// bytes it already holds emits nothing.
class GbkEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit GbkEdit(QWidget* parent = nullptr);

    const std::string& bytes();
    void setBytes(std::string_view bytes);

  signals:
    void changed();

  private:
    std::string bytes_;
    bool userEdited_ = false;
};
