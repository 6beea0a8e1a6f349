#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "FormFixture.h"
#include "core/engine/CharDictionary.h"
#include "core/form/SystemTexts.h"
#include "data/BuiltInTable.h"
#include "data/EmbeddedResources.h"
#include "core/engine/TextConversion.h"
#include "support/Gbk.h"
#include "support/ShippedDictionary.h"
#include "support/TempDir.h"
#include "ui/ClickableLabel.h"
#include "ui/GbkEdit.h"
#include "ui/GbkMemo.h"
#include "ui/GbkText.h"
#include "ui/PacedTimer.h"
#include "ui/StatusPanels.h"

extern char** environ;

namespace {

using tesmadil::test::G;
namespace texts = tesmadil::texts;

TEST_F(FormTest, StartsWithTheDesignedStateAndTheDictionaryInstalled) {
    auto& f = create();
    EXPECT_TRUE(boxes->failures.isEmpty()) << boxes->failures.join("\n").toStdString();

    EXPECT_EQ(f.windowTitle(), QStringLiteral("Tesmadil FOR：Windows XP 2000 2003"));
    EXPECT_EQ(f.size(), QSize(553, 462));
    EXPECT_EQ(f.minimumSize(), f.maximumSize()) << "fixed size";
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
    EXPECT_TRUE(f.RadioButtonJTF->isChecked());
    EXPECT_FALSE(f.RadioButtonFTJ->isChecked());
    EXPECT_EQ(f.CheckBoxallJF->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.Tzhouqi->bytes(), "50");
    EXPECT_EQ(f.MemoHZ->bytes(), "Pellumo\r\n");
    for (GbkEdit* field : {f.EditJT, f.EditFT, f.num})
        EXPECT_EQ(field->bytes(), "");
    EXPECT_EQ(f.MemoEND->bytes(), "");
    EXPECT_TRUE(f.num->isHidden());
    EXPECT_FALSE(f.Timer->enabled());
    EXPECT_EQ(f.Timer->interval(), 0u);
    EXPECT_TRUE(f.Tzhouqi->toolTip().isEmpty()) << "the hint is never shown";
    EXPECT_EQ(f.Image1->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(f.Label7->cursor().shape(), Qt::PointingHandCursor);
    ASSERT_FALSE(f.Image1->pixmap().isNull());
    EXPECT_EQ(f.Image1->pixmap().size(), QSize(553, 65));

    ASSERT_EQ(f.ListBoxjdic->count(), 2553);
    ASSERT_EQ(f.ListBoxFdic->count(), 2553);
    EXPECT_EQ(f.ListBoxjdic->item(0)->text(), QStringLiteral("万"));
    EXPECT_EQ(f.ListBoxFdic->item(0)->text(), QStringLiteral("萬"));
    EXPECT_EQ(f.ListBoxFdic->item(2552)->text(), QStringLiteral("拚"));
    EXPECT_EQ(f.Label3->text(), QStringLiteral("本字典可以识别2553（繁简体）的汉字。"));
    EXPECT_EQ(f.GroupBoxJ->title(), QStringLiteral("汉字简体库：共2553条"));
    EXPECT_EQ(f.GroupBoxF->title(), QStringLiteral("汉字繁体库：共2553条"));
    EXPECT_EQ(f.StatusBar->panelText(0), G("繁简汉字库：共2553条"));
    EXPECT_EQ(f.StatusBar->panelText(1), "");
    EXPECT_EQ(f.StatusBar->panelText(2), G("当前版本：V1.03 20061225"));
}

TEST_F(FormTest, InstalledFilesAreTheEmbeddedBytesEvenOverOtherFiles) {
    std::filesystem::create_directories(folder());
    write("Tesmadil/Jdic.txt", std::string(20000, 'x'));
    write("Tesmadil/Fdic.txt", "a\nb");
    create();
    EXPECT_EQ(read(folder() / "Jdic.txt"), tesmadil::embeddedResources().load("Jdic", "txt"));
    EXPECT_EQ(read(folder() / "Fdic.txt"), tesmadil::embeddedResources().load("Fdic", "txt"));
    EXPECT_EQ(form->ListBoxjdic->count(), 2553);
}

// The installed files are made as the user's other files are: 0666 less the user's umask.
TEST_F(FormTest, InstalledFilesGetTheModeTheUmaskAllows) {
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{002}}) {
        std::filesystem::remove_all(folder());
        const mode_t old = ::umask(mask);
        form.reset();
        create();
        ::umask(old);
        for (const char* name : {"Jdic.txt", "Fdic.txt"}) {
            struct stat info {};
            ASSERT_EQ(::stat((folder() / name).c_str(), &info), 0) << name;
            EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << name << " under umask 0" << std::oct << mask;
        }
    }
}

TEST_F(FormTest, UntouchedSampleCarriesItsLineBreakIntoTheResult) {
    auto& f = create();
    QTest::mouseClick(f.Buttonhtop, Qt::LeftButton);
    EXPECT_EQ(f.MemoEND->bytes(), "Pellumo\r\n");
    EXPECT_EQ(f.StatusBar->panelText(1), texts::completion());
}

struct Typed {
    const char* name;
    QString source;
    bool traditionalToSimplified, annotate;
    QString result;
    friend void PrintTo(const Typed& c, std::ostream* os) { *os << c.name; }
};

class TForm1Converts : public FormTest, public ::testing::WithParamInterface<Typed> {};

TEST_P(TForm1Converts, TypedTextWithTheImmediatePass) {
    auto& f = create();
    paste(f.MemoHZ, GetParam().source);
    if (GetParam().traditionalToSimplified) QTest::mouseClick(f.RadioButtonFTJ, Qt::LeftButton);
    if (GetParam().annotate) QTest::mouseClick(f.CheckBoxallJF, Qt::LeftButton);
    EXPECT_EQ(f.RadioButtonJTF->isChecked(), !GetParam().traditionalToSimplified);
    QTest::mouseClick(f.Buttonhtop, Qt::LeftButton);

    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), GetParam().result);
    EXPECT_EQ(f.StatusBar->panelText(1), texts::completion());
    EXPECT_EQ(f.EditJT->bytes(), "");
    EXPECT_EQ(f.EditFT->bytes(), "");
    EXPECT_TRUE(boxes->messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TForm1Converts,
    ::testing::Values(Typed{"Plain", "简体中文\n第二行", false, false, "簡體中文\r\n第二行"},
                      Typed{"Annotated", "简体中文", false, true, "简(簡) 体(體) 中文"},
                      Typed{"TraditionalToSimplified", "乾隆", true, false, "干隆"},
                      Typed{"Empty", "", false, false, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(FormTest, BatchRunsToCompletionAtShortInterval) {
    auto& f = create();
    paste(f.MemoHZ, QStringLiteral("万与拼"));
    typeInto(f.Tzhouqi, QStringLiteral("1"));
    QTest::mouseClick(f.start, Qt::LeftButton);
    EXPECT_EQ(f.num->bytes(), "0");
    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("萬与拼")) << "entry 0 at the click";
    EXPECT_TRUE(f.Timer->isTicking());

    ASSERT_TRUE(waitUntil([&] { return f.StatusBar->panelText(1) == texts::completion(); }))
        << "cursor at " << f.num->bytes();
    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("萬與拚"));
    EXPECT_EQ(f.num->bytes(), "2553");
    EXPECT_FALSE(f.Timer->enabled());
    EXPECT_EQ(f.Timer->interval(), 0u);
    EXPECT_EQ(decodeGbk(f.EditJT->bytes()), QStringLiteral("拼")) << "the last entry stays shown";
    EXPECT_EQ(decodeGbk(f.EditFT->bytes()), QStringLiteral("拚"));
}

// The click applies entry 0 once, whether the cursor stood elsewhere (a stopped batch) or at
// 0 already (writing it again raises no change): annotated, a second application would show
// as a second bracket.
TEST_F(FormTest, StartAppliesEntryZeroOnce) {
    auto& f = create();
    paste(f.MemoHZ, QStringLiteral("万"));
    QTest::mouseClick(f.CheckBoxallJF, Qt::LeftButton);
    typeInto(f.Tzhouqi, QStringLiteral("1"));
    QTest::mouseClick(f.start, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.num->bytes().size() >= 2; }));
    QTest::mouseClick(f.Buttonstup, Qt::LeftButton);
    typeInto(f.Tzhouqi, QStringLiteral("0"));
    for (const char* cursor : {"stopped elsewhere", "at 0"}) {
        QTest::mouseClick(f.start, Qt::LeftButton);
        EXPECT_EQ(f.num->bytes(), "0");
        EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("万(萬) ")) << cursor;
    }
}

// A step that fails (here the cursor field holding no number) shows the one message, the batch
// goes on, and a batch that had a failed step never reports completion; the next one does.
TEST_F(FormTest, BatchWithAFailedStepNeverCompletes) {
    auto& f = create();
    paste(f.MemoHZ, QStringLiteral("万"));
    typeInto(f.Tzhouqi, QStringLiteral("0"));  // no ticks: the test moves the cursor itself
    QTest::mouseClick(f.start, Qt::LeftButton);
    f.num->setBytes("x");
    EXPECT_EQ(boxes->messages.size(), 1);
    f.num->setBytes("2553");
    EXPECT_FALSE(f.Timer->enabled()) << "the batch ends at the size";
    EXPECT_EQ(f.StatusBar->panelText(1), "") << "not complete: a step failed";

    QTest::mouseClick(f.start, Qt::LeftButton);
    f.num->setBytes("2553");
    EXPECT_EQ(f.StatusBar->panelText(1), texts::completion());
    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("萬"));
}

TEST_F(FormTest, StopKeepsPartialResultAndRestartBeginsFromTheSource) {
    auto& f = create();
    paste(f.MemoHZ, QStringLiteral("万拼"));
    typeInto(f.Tzhouqi, QStringLiteral("2"));
    QTest::mouseClick(f.start, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.num->bytes().size() >= 2; }));
    QTest::mouseClick(f.Buttonstup, Qt::LeftButton);
    const std::string cursor = f.num->bytes();
    EXPECT_FALSE(f.Timer->isTicking());
    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("萬拼"));
    EXPECT_EQ(f.EditJT->bytes(), "");
    EXPECT_EQ(f.StatusBar->panelText(1), "");
    QTest::qWait(30);
    EXPECT_EQ(f.num->bytes(), cursor) << "no tick after stop";

    paste(f.MemoHZ, QStringLiteral("拼万"));
    typeInto(f.Tzhouqi, QStringLiteral("0"));
    QTest::mouseClick(f.start, Qt::LeftButton);
    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("拼萬"));
    QTest::qWait(30);
    EXPECT_EQ(f.num->bytes(), "0") << "interval 0 never ticks";
    EXPECT_EQ(f.StatusBar->panelText(1), "");
}

TEST_F(FormTest, InvalidIntervalIsReportedByTheDefaultHandler) {
    auto& f = create();
    typeInto(f.Tzhouqi, QStringLiteral("abc"));
    QTest::mouseClick(f.start, Qt::LeftButton);
    EXPECT_EQ(boxes->failures, QStringList{QStringLiteral("'abc' is not a valid integer value.")});
    EXPECT_TRUE(f.Timer->enabled());
    EXPECT_FALSE(f.Timer->isTicking()) << "the interval stayed 0";
}

// Dictionary files that cannot be installed (here a folder stands in the way of each in turn)
// are reported once, and the window goes on with the table it carries: never empty lists that
// make every conversion a silent no-op.
TEST_F(FormTest, DictionaryThatCannotBeInstalledIsReportedAndTheBuiltInTableUsed) {
    for (const char* blocked : {"Jdic.txt", "Fdic.txt"}) {
        SCOPED_TRACE(blocked);
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder() / blocked);
        boxes->failures.clear();
        auto& f = create();
        EXPECT_EQ(boxes->failures,
                  QStringList({QStringLiteral("Cannot create file \"%1/%2\". Is a directory; the "
                                              "built-in table is used.")
                                   .arg(QString::fromStdString(folder().string()), QLatin1String(blocked))}));
        EXPECT_EQ(f.ListBoxjdic->count(), 2553);
        EXPECT_EQ(f.ListBoxFdic->count(), 2553);
        EXPECT_EQ(f.GroupBoxJ->title(), QStringLiteral("汉字简体库：共2553条"));
        EXPECT_EQ(f.StatusBar->panelText(0), encodeGbk(QStringLiteral("繁简汉字库：共2553条")));
        paste(f.MemoHZ, QStringLiteral("简体中文"));
        QTest::mouseClick(f.Buttonhtop, Qt::LeftButton);
        EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("簡體中文"));
        EXPECT_EQ(f.StatusBar->panelText(1), texts::completion());
    }
}

// A long text (here 4 MB) takes the immediate pass one walk over it, not one for each of the
// 2,553 entries: the result is the whole-text one, and the completion follows. (That every
// entry is shown on the way is the core's test; the fields here show one a frame.)
TEST_F(FormTest, LongTextImmediatePassGivesTheWholeTextResult) {
    auto& f = create();
    std::string text;
    while (text.size() < (4u << 20))
        text += tesmadil::test::G("简体中文的转换测试，国家与人民。\r\n");
    f.MemoHZ->setBytes(text);
    QTest::mouseClick(f.Buttonhtop, Qt::LeftButton);
    EXPECT_TRUE(f.MemoEND->bytes() == tesmadil::convertWholeText(tesmadil::test::shippedDictionary(), text,
                                                                  tesmadil::Direction::JTF, false));
    EXPECT_EQ(f.StatusBar->panelText(1), texts::completion());
    EXPECT_EQ(f.EditJT->bytes(), "") << "the fields are cleared at the end";
}

// Enter presses the focused button, as Space does.
TEST_F(FormTest, EnterPressesTheFocusedButton) {
    auto& f = create();
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    paste(f.MemoHZ, QStringLiteral("简体"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        f.MemoEND->setBytes("");
        f.Buttonhtop->setFocus();
        QTest::keyClick(f.Buttonhtop, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("簡體")) << key;
    }
}

TEST_F(FormTest, FolderThatCannotBeMadeIsReported) {
    write("Tesmadil", "a file where the folder should be");
    create();
    ASSERT_EQ(boxes->failures.size(), 1);
    EXPECT_TRUE(boxes->failures[0].startsWith(QStringLiteral("Cannot create folder")))
        << boxes->failures[0].toStdString();
}

// A second click on "开始转换(少量 1000字以下)" waiting when the pass pumps (a double click)
// must not start a nested pass that annotates the half-done result again.
TEST_F(FormTest, DoubleClickOnTheImmediatePassConvertsOnce) {
    auto& f = create();
    paste(f.MemoHZ, QStringLiteral("干面"));
    QTest::mouseClick(f.CheckBoxallJF, Qt::LeftButton);
    QMetaObject::invokeMethod(f.Buttonhtop, &QPushButton::click, Qt::QueuedConnection);
    QTest::mouseClick(f.Buttonhtop, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("干(乾) (幹) 面(麵) "));
    EXPECT_EQ(f.StatusBar->panelText(1), texts::completion());
}

// A click on "开始转换(大量)" waiting when a step pumps starts the batch over once the step
// is done; entry 0 is applied once, not by the new start and again by the interrupted step.
TEST_F(FormTest, SecondStartDuringABatchAppliesEveryEntryOnce) {
    auto& f = create();
    paste(f.MemoHZ, QStringLiteral("万与丑"));
    QTest::mouseClick(f.CheckBoxallJF, Qt::LeftButton);
    typeInto(f.Tzhouqi, QStringLiteral("1"));
    // The result box is cleared by the first start, before entry 0 is applied: a second click
    // queued then waits for the step's message pump.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(f.MemoEND, &QPlainTextEdit::textChanged, [&f, once] {
        QObject::disconnect(*once);
        QMetaObject::invokeMethod(f.start, &QPushButton::click, Qt::QueuedConnection);
    });
    QTest::mouseClick(f.start, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.StatusBar->panelText(1) == texts::completion(); }));
    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("万(萬) 与(與) 丑(醜) "));
}

// Tab moves on from the text boxes instead of writing a tab into the user's text, and every
// text field has a name a screen reader can say.
TEST_F(FormTest, TabMovesFocusOutOfTheTextBoxes) {
    auto& f = create();
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.MemoHZ->setFocus();
    QTest::keyClick(f.MemoHZ, Qt::Key_Tab);
    EXPECT_EQ(f.MemoHZ->bytes(), "Pellumo\r\n");
    EXPECT_EQ(QApplication::focusWidget(), f.MemoEND);
    QTest::keyClick(f.MemoEND, Qt::Key_Tab);
    EXPECT_EQ(f.MemoEND->bytes(), "");
    EXPECT_EQ(QApplication::focusWidget(), f.Buttonhtop);
    for (QWidget* field : std::initializer_list<QWidget*>{f.MemoHZ, f.MemoEND, f.EditJT, f.EditFT,
                                                          f.Tzhouqi, f.Image1, f.ListBoxjdic,
                                                          f.ListBoxFdic})
        EXPECT_FALSE(field->accessibleName().isEmpty()) << field->metaObject()->className();
}

// One copy of the window starting again and again against a folder that other copies share;
// run by the test below, skipped on its own.
TEST(FormStartupCopy, LoadsTheWholeTableEveryTime) {
    const QString shared = qEnvironmentVariable("TESMADIL_SHARED_FOLDER");
    if (shared.isEmpty()) GTEST_SKIP() << "started by ManyCopiesAtOnceEachLoadTheWholeTable";
    for (int start = 0; start < 8; ++start) {
        auto boxes = std::make_shared<FakeMessageBoxes>();
        TForm1 form(TForm1Services{boxes, [&] { return shared; },
                                   std::make_shared<FakeFileDialogs>(),
                                   std::make_shared<FakeUrlOpener>()});
        ASSERT_TRUE(boxes->failures.isEmpty()) << boxes->failures.join("\n").toStdString();
        ASSERT_EQ(form.ListBoxjdic->count(), 2553) << "start " << start;
        ASSERT_EQ(form.ListBoxFdic->count(), 2553) << "start " << start;
    }
}

// Copies started together by one user each install the files while the others read them: every
// copy must still load the whole table.
TEST_F(FormTest, ManyCopiesAtOnceEachLoadTheWholeTable) {
    std::filesystem::create_directories(folder());
    std::vector<std::string> arguments = {"/proc/self/exe",
                                          "--gtest_filter=FormStartupCopy.LoadsTheWholeTableEveryTime"};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"TESMADIL_SHARED_FOLDER=" + folder().string(),
                                            "QT_QPA_PLATFORM=offscreen"};
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<pid_t> copies(10);
    for (pid_t& pid : copies)
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    int failed = 0;
    for (pid_t pid : copies) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(failed, 0) << "copies that missed part of the table";
}

// The fields show each entry at most once per frame, but every entry still passes through
// them in order, and the window answers input while the pass runs: a click waiting when the
// pass starts is handled inside it and counts from the next entry on.
TEST_F(FormTest, EveryEntryPassesThroughTheFieldsAndInputIsAnswered) {
    auto& f = create();
    f.show();
    paste(f.MemoHZ, QStringLiteral("万与丑"));
    std::vector<std::string> simplified, traditional;
    QObject::connect(f.EditJT, &GbkEdit::changed, [&] { simplified.push_back(f.EditJT->bytes()); });
    QObject::connect(f.EditFT, &GbkEdit::changed, [&] { traditional.push_back(f.EditFT->bytes()); });
    QMetaObject::invokeMethod(f.CheckBoxallJF, &QCheckBox::click, Qt::QueuedConnection);
    QTest::mouseClick(f.Buttonhtop, Qt::LeftButton);

    const tesmadil::CharDictionary& table = tesmadil::builtInTable();
    // Each entry in order, then the clearing; writing what a field holds raises nothing, so an
    // entry that repeats its predecessor's character shows no change of its own.
    const auto written = [](std::vector<std::string> items) {
        items.push_back("");
        items.erase(std::unique(items.begin(), items.end()), items.end());
        return items;
    };
    EXPECT_TRUE(simplified == written(table.simplified()));
    EXPECT_TRUE(traditional == written(table.traditional()));
    EXPECT_EQ(f.CheckBoxallJF->checkState(), Qt::Checked) << "the click was handled";
    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("万(萬) 与(與) 丑(醜) "))
        << "annotation from the entry after the click: entry 0 (万) already annotated too";
    EXPECT_EQ(f.MemoEND->toPlainText(), QStringLiteral("万(萬) 与(與) 丑(醜) ")) << "and shown";
    EXPECT_EQ(f.EditJT->text(), QString()) << "the fields show their last bytes";
}

TEST_F(FormTest, ClosingDuringAPassExitsOnlyAfterThePass) {
    auto& f = create();
    f.show();
    paste(f.MemoHZ, QStringLiteral("简体中文"));
    bool passEnded = false;
    QTimer::singleShot(0, &f, [&] {
        // The close is waiting when the pass starts, so its first pump handles it.
        QMetaObject::invokeMethod(f.Buttonclose, &QPushButton::click, Qt::QueuedConnection);
        QTest::mouseClick(f.Buttonhtop, Qt::LeftButton);
        passEnded = true;
    });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    safety.start(60000);
    const int exitCode = QCoreApplication::exec();
    safety.stop();

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(passEnded);
    EXPECT_EQ(decodeGbk(f.MemoEND->bytes()), QStringLiteral("簡體中文"));
    EXPECT_EQ(f.StatusBar->panelText(1), texts::completion());
    EXPECT_TRUE(f.isVisible()) << "closing neither hides nor destroys the window";
}

}  // namespace
