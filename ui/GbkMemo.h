#pragma once

#include <QPlainTextEdit>

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/DisplayPacer.h"

// A multi-line text box that holds GBK bytes. The bytes written to it come back exactly, also
// CR LF and bytes that do not decode; only when the user edits the box do its bytes become the
// encoding of what it shows, with CR LF between lines, every character kept (a no-break space
// stays one, in the bytes and in what is copied out).
class GbkMemo : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit GbkMemo(QWidget* parent = nullptr);

    const std::string& bytes();
    // The longest text a file may load into the box; conversions are not held to it.
    std::size_t capacity() const { return capacity_; }
    void setCapacity(std::size_t bytes) { capacity_ = bytes; }
    // Writing the bytes the box already holds does nothing.
    void setBytes(std::string_view bytes);
    // Counts the changes to the box's text, written or typed: equal counts, the same text.
    std::uint64_t revision() const { return revision_; }

    // Shows what is written at most once per display frame (see GbkEdit). The bytes are always
    // the last written; before the user's input reaches the box, it shows them, so that an
    // edit is made to what the box holds.
    void setDisplayPaced(bool paced) { pacer_.setEnabled(paced); }
    // Shows the last bytes written now.
    void flushDisplay();

  protected:
    bool event(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString heldText() const;
    bool replaceInPlace(const QString& next);
    void showBytes();

    std::string bytes_;
    QString shown_;  // what the widget holds, unless the user has edited it
    std::size_t capacity_ = 64u << 20;
    bool userEdited_ = false;
    std::uint64_t revision_ = 0;
    bool writing_ = false;
    DisplayPacer pacer_;
};
