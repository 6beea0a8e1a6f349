#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFileDialog;

// A file chosen in the save dialog, and the file type chosen with it (its index in the
// dialog's list of types).
struct SaveChoice {
    QString file;
    int type = 0;
};

// The open and save dialogs, behind an interface so that tests choose the files.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;

    // The chosen file, or nothing when the user cancels.
    virtual std::optional<QString> runOpenDialog() = 0;
    // `suggestedType` is selected when it is not -1; otherwise the type chosen last time.
    virtual std::optional<SaveChoice> runSaveDialog(int suggestedType) = 0;
};

// Turns a filter of description and pattern pairs separated by "|" ("txt|*.txt|所有文件|*.*")
// into Qt's name filters ("txt (*.txt)", "所有文件 (*)"). Patterns separated by ";" are kept
// together in one filter; "*.*" stands for every file, as "*".
QStringList qtNameFilters(const QString& pairs);

// Qt's dialogs. Each remembers, for the rest of the run, the file and the filter last chosen
// in it, and opens again in that file's folder with its name selected; the first time the name
// is empty and the first filter is selected. The open dialog
// takes a name that does not exist (opening it then fails and says so); the save dialog
// appends ".txt" to a name typed without an extension and replaces a file without asking.
class QtFileDialogs : public FileDialogs {
  public:
    QtFileDialogs();
    ~QtFileDialogs() override;

    std::optional<QString> runOpenDialog() override;
    std::optional<SaveChoice> runSaveDialog(int suggestedType) override;

    QFileDialog& openDialog() { return *open_; }
    QFileDialog& saveDialog() { return *save_; }

  private:
    static std::optional<QString> run(QFileDialog& dialog, QString& last);

    std::unique_ptr<QFileDialog> open_, save_;
    QString lastOpen_, lastSave_;
};
