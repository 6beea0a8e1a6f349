#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "FakeMessageBoxes.h"
#include "support/TempDir.h"
#include "ui/FileDialogs.h"
#include "ui/GbkEdit.h"
#include "ui/GbkMemo.h"
#include "ui/Unit1.h"
#include "ui/UrlOpener.h"

// Messages in a failed expectation, as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Answers the dialogs with the files queued in it; an empty queue is a cancel.
class FakeFileDialogs : public FileDialogs {
  public:
    std::deque<QString> openAnswers, saveAnswers;
    std::deque<int> saveTypes;  // the type the user picks; none: the one suggested, else 0
    int openRuns = 0, saveRuns = 0;
    std::vector<int> suggestedTypes;

    std::optional<QString> runOpenDialog() override { return answer(openAnswers, openRuns); }
    std::optional<SaveChoice> runSaveDialog(int suggestedType) override {
        suggestedTypes.push_back(suggestedType);
        const auto file = answer(saveAnswers, saveRuns);
        if (!file) return std::nullopt;
        int type = suggestedType >= 0 ? suggestedType : 0;
        if (!saveTypes.empty()) {
            type = saveTypes.front();
            saveTypes.pop_front();
        }
        return SaveChoice{*file, type};
    }

  private:
    static std::optional<QString> answer(std::deque<QString>& answers, int& runs) {
        ++runs;
        if (answers.empty()) return std::nullopt;
        QString file = answers.front();
        answers.pop_front();
        return file;
    }
};

class FakeUrlOpener : public UrlOpener {
  public:
    QStringList opened;
    bool browser = true;  // false: as if none were installed
    bool openUrl(const QString& address) override {
        opened.append(address);
        return browser;
    }
};

// Runs the event loop until `done` holds or the time is up.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(1);
    }
    return true;
}

class FormTest : public tesmadil::test::TempDirTest {
  protected:
    void TearDown() override {
        form.reset();
        TempDirTest::TearDown();
    }

    TForm1& create() {
        form = std::make_unique<TForm1>(TForm1Services{
            boxes, [this] { return QString::fromStdString(folder().string()); }, dialogs, opener});
        return *form;
    }

    std::filesystem::path folder() const { return dir_ / "Tesmadil"; }

    // What a user's paste does: the box's text is replaced through the widget.
    static void paste(GbkMemo* memo, const QString& text) {
        memo->selectAll();
        memo->insertPlainText(text);
    }
    static void typeInto(GbkEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    std::shared_ptr<FakeMessageBoxes> boxes = std::make_shared<FakeMessageBoxes>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::unique_ptr<TForm1> form;
};
