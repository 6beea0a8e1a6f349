#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "FormFixture.h"
#include "core/encoding/GbkCodec.h"
#include "support/SmallFileSystem.h"
#include "support/Utf16.h"
#include "ui/ClickableLabel.h"
#include "ui/FileDialogs.h"
#include "ui/TerminationSignals.h"

namespace {

class OpenSave : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        create();
    }
    QString name(const char* file) const { return QString::fromStdString(path(file).string()); }

    void open(const std::filesystem::path& file) {
        dialogs->openAnswers.push_back(QString::fromStdString(file.string()));
        QTest::mouseClick(form->Buttonopen, Qt::LeftButton);
    }
    void save(const std::filesystem::path& file) {
        dialogs->saveAnswers.push_back(QString::fromStdString(file.string()));
        QTest::mouseClick(form->Buttonsave, Qt::LeftButton);
    }
};

struct Opened {
    const char* name;
    std::string file, box;
    friend void PrintTo(const Opened& c, std::ostream* os) { *os << c.name; }
};

class OpenGivesCrLf : public OpenSave, public ::testing::WithParamInterface<Opened> {};

TEST_P(OpenGivesCrLf, AndCutsAtNul) {
    form->MemoEND->setBytes("result");
    open(write("in.txt", GetParam().file));
    EXPECT_TRUE(boxes->failures.isEmpty()) << boxes->failures.join("\n").toStdString();
    EXPECT_EQ(form->MemoHZ->bytes(), GetParam().box);
    EXPECT_EQ(form->MemoEND->bytes(), "result") << "opening does not touch the result box";
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenGivesCrLf,
    ::testing::Values(Opened{"CrLf", "a\r\nb", "a\r\nb"}, Opened{"LfOnly", "a\nb\n", "a\r\nb\r\n"},
                      Opened{"CrOnly", "a\rb", "a\r\nb"}, Opened{"LfCr", "a\n\rb", "a\r\n\r\nb"},
                      Opened{"Mixed", "1\r\n2\n3\r4\n\r\n5", "1\r\n2\r\n3\r\n4\r\n\r\n5"},
                      // A second byte of 0x0A or 0x0D belongs to its character.
                      Opened{"SecondByteLf", "\xB0\x0A\x0A", "\xB0\x0A\r\n"},
                      Opened{"SecondByteCr", "\xB0\x0D\x0D", "\xB0\x0D\r\n"},
                      Opened{"Nul", "\xD5\xE2\xCA\xC7\xB9\xFA\xBC\xD2" + std::string("\0cd\n", 4),
                             "\xD5\xE2\xCA\xC7\xB9\xFA\xBC\xD2"},
                      Opened{"BytesThatDoNotDecode", "\x80\xFF\xB9", "\x80\xFF\xB9"},
                      Opened{"Empty", "", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(OpenSave, CancelledOpenChangesNothing) {
    QTest::mouseClick(form->Buttonopen, Qt::LeftButton);
    EXPECT_EQ(dialogs->openRuns, 1);
    EXPECT_EQ(form->MemoHZ->bytes(), "Pellumo\r\n");
}

TEST_F(OpenSave, OpenFailuresAreReportedAndKeepTheBox) {
    open(path("none.txt"));
    open(dir_);
    // A pipe would block until someone writes to it; a name outside GBK stays readable.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    open(path("pipe"));
    open(path("表情😀.txt"));
    form->MemoHZ->setCapacity(4);
    open(write("big.txt", "12345"));
    open(write("cut.txt", std::string("1234\0"
                                      "5678",
                                      9)));  // cut at the NUL, it fits
    EXPECT_EQ(boxes->failures,
              QStringList({QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                               .arg(name("none.txt")),
                           QStringLiteral("Cannot open file \"%1\". Is a directory.")
                               .arg(QString::fromStdString(dir_.string())),
                           QStringLiteral("Cannot open file \"%1\". Not a regular file.")
                               .arg(name("pipe")),
                           QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                               .arg(name("表情😀.txt")),
                           QStringLiteral("Cannot open file \"%1\". Its text is too large for the box, "
                                          "which holds at most 4 bytes, about 2 Chinese characters.")
                               .arg(name("big.txt"))}));
    EXPECT_EQ(form->MemoHZ->bytes(), "1234");
}

struct Huge {
    const char* name;
    std::string file;
    std::string box;  // empty: refused as too large
    friend void PrintTo(const Huge& c, std::ostream* os) { *os << c.name; }
};

class HugeFile : public OpenSave, public ::testing::WithParamInterface<Huge> {};

// Only what the box can hold is read from a file, so the read may stop inside a character.
// That is no fault of the file: one whose text goes past the box is refused as too large,
// naming the box's limit, and one cut at a NUL early on opens.
TEST_P(HugeFile, IsTooLargeForTheBoxNotInvalid) {
    form->MemoHZ->setCapacity(1 << 20);
    form->MemoHZ->setBytes("kept");
    open(write("huge.txt", GetParam().file));
    if (GetParam().box.empty()) {
        EXPECT_EQ(boxes->failures,
                  QStringList({QStringLiteral("Cannot open file \"%1\". Its text is too large for "
                                              "the box, which holds at most 1 MiB, about 524288 "
                                              "Chinese characters.")
                                   .arg(name("huge.txt"))}));
        EXPECT_EQ(form->MemoHZ->bytes(), "kept");
    } else {
        EXPECT_TRUE(boxes->failures.isEmpty()) << boxes->failures.join("\n").toStdString();
        EXPECT_EQ(form->MemoHZ->bytes(), GetParam().box);
    }
}

std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes)
        text += piece;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HugeFile,
    ::testing::Values(
        // 3 MiB: the read stops two bytes into a character.
        Huge{"Utf8CutInsideACharacter", "a" + repeated("国家", 3 << 20), ""},
        Huge{"Utf8CutAtACharacter", repeated("国家", 3 << 20), ""},
        Huge{"Utf16", "\xFF\xFE" + repeated(std::string("\xFD\x56", 2), 3 << 20), ""},
        Huge{"Gbk", repeated(tesmadil::gbk::fromUtf8("这是国家的简体中文转换测试。"), 3 << 20), ""},
        Huge{"Utf8WithANulEarly", "国家" + std::string(1, '\0') + "a" + repeated("国家", 3 << 20),
             "\xB9\xFA\xBC\xD2"}),
    [](const auto& info) { return info.param.name; });

TEST_F(OpenSave, SaveWritesExactlyTheResultBytesOverAnyOldFile) {
    const std::string result("\xB9\xFA\r\n\x80\xFF\0z\xB9", 9);
    form->MemoEND->setBytes(result);
    form->MemoHZ->setBytes("source");
    const auto file = write("out.txt", std::string(5000, 'o'));
    save(file);
    EXPECT_TRUE(boxes->failures.isEmpty()) << boxes->failures.join("\n").toStdString();
    EXPECT_EQ(read(file), result);
    EXPECT_EQ(form->MemoHZ->bytes(), "source") << "saving does not touch the source box";

    form->MemoEND->setBytes("");
    save(file);
    EXPECT_EQ(read(file), "") << "an empty box gives an empty file";
}

TEST_F(OpenSave, OpenConvertSaveEndToEnd) {
    open(write("in.txt", "\xBC\xF2\xCC\xE5\n"));  // 简体, LF only
    QTest::mouseClick(form->Buttonhtop, Qt::LeftButton);
    save(path("out.txt"));
    EXPECT_EQ(read(path("out.txt")), "\xBA\x86\xF3\x77\r\n");  // 簡體, CR LF
}

TEST_F(OpenSave, SaveFailuresAreReported) {
    form->MemoEND->setBytes("x");
    save(path("missing") / "out.txt");
    EXPECT_EQ(
        boxes->failures,
        QStringList{
            QStringLiteral("Cannot create file \"%1/missing/out.txt\". No such file or directory.")
                .arg(QString::fromStdString(dir_.string()))});
    QTest::mouseClick(form->Buttonsave, Qt::LeftButton);  // cancelled: nothing more
    EXPECT_EQ(boxes->failures.size(), 1);
}

// A save cut short by the system (here a file size limit, as a full disk would) reports the
// failure and leaves the old file as it was.
TEST_F(OpenSave, FailedSaveKeepsTheOldFile) {
    const std::string old(2000, 'o');
    const auto file = write("keep.txt", old);
    form->MemoEND->setBytes(std::string(200000, 'n'));
    dialogs->saveAnswers.push_back(QString::fromStdString(file.string()));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        form->Buttonsave->click();
        const QString expected = QStringLiteral("Cannot write file \"%1\". File too large; the old file is kept.")
                                     .arg(QString::fromStdString(file.string()));
        ::_exit(boxes->failures == QStringList{expected} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "\"Cannot write file ... File too large; the old file is kept.\" expected";
    EXPECT_EQ(read(file), old);
}

// A named pipe that nothing reads from is refused at once: the window does not wait for a
// reader that may never come.
TEST_F(OpenSave, SaveToAPipeWithNoReaderIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    form->MemoEND->setBytes("text");
    save(path("pipe"));
    EXPECT_EQ(boxes->failures,
              QStringList({QStringLiteral("Cannot write file \"%1\". No program is reading from the pipe.")
                               .arg(name("pipe"))}));
}

bool holdsTemporary(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".tesmadil-")) return true;
    }
    return false;
}

// Ended by TERM, INT or HUP while it saves, the window leaves no temporary file beside the
// target, and the old file is as it was. The window saves in a child process, the signal sent
// once the temporary file is there.
TEST_F(OpenSave, EndedBySignalWhileSavingLeavesNoTemporary) {
    const std::string old = "old";
    const auto file = write("out.txt", old);
    dialogs->saveAnswers.push_back(QString::fromStdString(file.string()));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        bool caught = false;
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                removeTemporariesOnTermination();
                // Shown later, not laid out first: the first write shows, the next waits a frame.
                // Lines, which the box lays out only as they are shown.
                std::string large;
                large.reserve(std::size_t{16} << 20);
                while (large.size() < (std::size_t{16} << 20))
                    large += std::string(78, 'n') + "\r\n";
                form->MemoEND->setBytes(large);
                form->Buttonsave->click();
                ::_exit(boxes->failures.isEmpty() ? 0 : 1);
            }
            int status = 0;
            pid_t ended = 0;
            while ((ended = ::waitpid(child, &status, WNOHANG)) == 0) {
                if (holdsTemporary(dir_)) {
                    ::kill(child, signal);
                    break;
                }
            }
            if (ended == 0) ASSERT_EQ(::waitpid(child, &status, 0), child);
            caught = WIFSIGNALED(status);
            if (!caught) {
                write("out.txt", old);  // saved before the signal came: again
                continue;
            }
            EXPECT_EQ(WTERMSIG(status), signal);
        }
        ASSERT_TRUE(caught) << "every save ended before its temporary file was seen";
        EXPECT_FALSE(holdsTemporary(dir_)) << "no temporary file is left";
        EXPECT_EQ(read(file), old);
    }
}

// On a really full disk the save is reported as failed and the old file stays as it was, under
// all its names: renamed over when it is the user's alone, written over in place when it has
// a second name.
TEST_F(OpenSave, SaveOnAFullDiskKeepsTheOldFile) {
    tesmadil::test::SmallFileSystem disk;
    if (const auto why = disk.mount(1 << 20)) GTEST_SKIP() << "no small file system to fill: " << *why;
    const std::string old(30000, 'o');
    const auto file = disk.root() / "keep.txt", other = disk.root() / "other name.txt";
    form->MemoEND->setBytes(std::string(100000, 'n'));
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "renamed over");
        std::ofstream(file, std::ios::binary).write(old.data(), static_cast<std::streamsize>(old.size()));
        if (secondName) std::filesystem::create_hard_link(file, other);
        disk.fill();
        boxes->failures.clear();
        save(file);
        EXPECT_EQ(boxes->failures,
                  QStringList({QStringLiteral("Cannot write file \"%1\". No space left on device; "
                                              "the old file is kept.")
                                   .arg(QString::fromStdString(file.string()))}))
            << "the failure is reported, naming the file and why";
        EXPECT_TRUE(read(file) == old);
        if (secondName) EXPECT_TRUE(read(other) == old);
        disk.empty();
        const auto entries = std::distance(std::filesystem::directory_iterator(disk.root()),
                                           std::filesystem::directory_iterator());
        EXPECT_EQ(entries, secondName ? 2 : 1) << "no temporary file is left";
    }
}

using tesmadil::test::utf16;

struct Encoded {
    const char* name;
    std::string file;
    int suggestedType;  // of the save dialog's types
    std::string saved;  // after the immediate pass, saved with the suggested type
    QString shown;      // what the source box shows
    friend void PrintTo(const Encoded& c, std::ostream* os) { *os << c.name; }
};

class OpenConvertSaveKeepsTheEncoding : public OpenSave,
                                        public ::testing::WithParamInterface<Encoded> {};

// A file opens showing its text, converts, and is saved back in the encoding it came in, every
// character kept, also those outside GBK; the save dialog suggests that encoding's type.
TEST_P(OpenConvertSaveKeepsTheEncoding, EveryCharacterKept) {
    open(write("in.txt", GetParam().file));
    ASSERT_TRUE(boxes->failures.isEmpty()) << boxes->failures.join("\n").toStdString();
    EXPECT_EQ(form->MemoHZ->document()->toRawText().replace(QChar::ParagraphSeparator, '\n'),
              GetParam().shown);
    QTest::mouseClick(form->Buttonhtop, Qt::LeftButton);
    save(path("out.txt"));
    ASSERT_TRUE(boxes->failures.isEmpty()) << boxes->failures.join("\n").toStdString();
    EXPECT_EQ(dialogs->suggestedTypes, std::vector<int>{GetParam().suggestedType});
    EXPECT_EQ(read(path("out.txt")), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenConvertSaveKeepsTheEncoding,
    ::testing::Values(
        // Unchanged apart from the conversion, line breaks (LF alone) included.
        Encoded{"Utf8WithEmoji", "简体中文😀\n第二行\n", 1, "簡體中文😀\n第二行\n",
                QStringLiteral("简体中文😀\n第二行\n")},
        Encoded{"Utf8CrLf", "国\r\n家", 1, "國\r\n家", QStringLiteral("国\n家")},
        Encoded{"Utf8NoBreakSpaces", "国\u00A0家 \u00A0\u00A0\n", 1, "國\u00A0家 \u00A0\u00A0\n",
                QStringLiteral("国\u00A0家 \u00A0\u00A0\n")},
        Encoded{"Utf8ByteOrderMark", "\xEF\xBB\xBF国家", 2, "\xEF\xBB\xBF國家",
                QStringLiteral("国家")},
        Encoded{"Utf16Le", "\xFF\xFE" + utf16(u"国家😀\r\n", true), 3,
                "\xFF\xFE" + utf16(u"國家😀\r\n", true), QStringLiteral("国家😀\n")},
        Encoded{"Utf16Be", "\xFE\xFF" + utf16(u"国", false), 4, "\xFE\xFF" + utf16(u"國", false),
                QStringLiteral("国")},
        Encoded{"Gb18030ByteOrderMark", "\x84\x31\x95\x33\xB9\xFA", 5, "\x84\x31\x95\x33\x87\xF8",
                QStringLiteral("国")},
        Encoded{"Gb18030FourByte", "\xB9\xFA\x95\x32\x82\x36", 5, "\x87\xF8\x95\x32\x82\x36",
                QStringLiteral("国𠀀")},
        // GBK, byte for byte, as ever; also ASCII, which is both.
        Encoded{"Gbk", "\xD5\xE2\xCA\xC7\xB9\xFA\xBC\xD2\xB5\xC4\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4", 0,
                "\xDF@\xCA\xC7\x87\xF8\xBC\xD2\xB5\xC4\xBA\x86\xF3w\xD6\xD0\xCE\xC4",
                QStringLiteral("这是国家的简体中文")},
        Encoded{"Ascii", "abc", 0, "abc", QStringLiteral("abc")},
        // Found from the text with no mark: Big5 and UTF-16.
        Encoded{"Big5", "\xB3\x6F\xAC\x4F\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5", 6,
                "\xB3\x6F\xAC\x4F\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5", QStringLiteral("這是繁體中文")},
        Encoded{"Utf16LeWithNoMark", utf16(u"这是简体中文的转换测试", true), 3,
                "\xFF\xFE" + utf16(u"這是簡體中文的轉換測試", true),
                QStringLiteral("这是简体中文的转换测试")}),
    [](const auto& info) { return info.param.name; });

// A file too short to tell GBK from Big5 opens as GBK, byte for byte, as a file of unknown
// encoding always has; the user is told. One plainly UTF-8 with a byte lost is refused.
TEST_F(OpenSave, FileOfUnclearEncodingOpensAsGbkAndSaysSo) {
    open(write("short.txt", "\xB9\xFA\xBC\xD2"));
    EXPECT_TRUE(boxes->failures.isEmpty()) << boxes->failures.join("\n").toStdString();
    EXPECT_EQ(form->MemoHZ->bytes(), "\xB9\xFA\xBC\xD2");
    EXPECT_EQ(boxes->messages,
              QStringList({QStringLiteral("The text's encoding is unclear (GBK or Big5?); it is shown as GBK")}));
    std::string utf8;
    for (int i = 0; i < 30; ++i)
        utf8 += "这是简体中文的转换测试。";
    open(write("lost.txt", utf8 + "\xFF" + utf8));
    EXPECT_EQ(boxes->failures,
              QStringList({QStringLiteral("Cannot open file \"%1\". The text is not valid UTF-8 at "
                                          "byte offset 1080.")
                               .arg(name("lost.txt"))}));
    EXPECT_EQ(form->MemoHZ->bytes(), "\xB9\xFA\xBC\xD2") << "the box keeps its text";
}

// Typed or pasted text keeps characters outside GBK; saving it as GBK is refused with a
// message, and the file stays as it was. As UTF-8 it saves whole.
TEST_F(OpenSave, TextOutsideGbkIsKeptAndNeverSavedAsGbk) {
    paste(form->MemoHZ, QStringLiteral("国😀"));
    EXPECT_EQ(form->MemoHZ->toPlainText(), QStringLiteral("国😀"));
    QTest::mouseClick(form->Buttonhtop, Qt::LeftButton);
    EXPECT_EQ(form->MemoEND->toPlainText(), QStringLiteral("國😀"));

    const auto file = write("out.txt", "old");
    save(file);
    EXPECT_EQ(dialogs->suggestedTypes, std::vector<int>{-1}) << "no file opened: the last type";
    EXPECT_EQ(boxes->failures,
              QStringList{QStringLiteral("Cannot write file \"%1\". The text holds 😀 (U+1F600), "
                                         "which GBK cannot hold; save it as UTF-8 or GB18030.")
                              .arg(name("out.txt"))});
    EXPECT_EQ(read(file), "old");

    dialogs->saveTypes.push_back(1);
    save(file);
    EXPECT_EQ(read(file), "國😀");
}

// A pasted text keeps its no-break spaces (and every other character the conversion does not
// change) in the result box, in what is copied out of it and in the saved file.
TEST_F(OpenSave, NoBreakSpacesArePastedConvertedCopiedAndSavedAsTheyAre) {
    paste(form->MemoHZ, QStringLiteral("国\u00A0家\u00A0\u00A0a\u2028b\n"));
    QTest::mouseClick(form->Buttonhtop, Qt::LeftButton);
    form->MemoEND->selectAll();
    form->MemoEND->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("國\u00A0家\u00A0\u00A0a\u2028b\n"));
    dialogs->saveTypes.push_back(1);
    save(path("out.txt"));
    EXPECT_TRUE(boxes->failures.isEmpty()) << boxes->failures.join("\n").toStdString();
    EXPECT_EQ(read(path("out.txt")), "國\u00A0家\u00A0\u00A0a\u2028b\r\n");
}

TEST_F(OpenSave, LinksOpenTheMakersPages) {
    QTest::mouseClick(form->Image1, Qt::LeftButton);
    QTest::mouseClick(form->Buttonabout, Qt::LeftButton);
    QTest::mouseClick(form->Label7, Qt::LeftButton);
    ASSERT_EQ(opener->opened.size(), 3);
    EXPECT_EQ(opener->opened[0], QStringLiteral("http://www.pellumo.com/?Tesmadil=Tesmadil"));
    EXPECT_EQ(opener->opened[1], opener->opened[0]) << "banner and about open the same page";
    EXPECT_EQ(
        opener->opened[2],
        QStringLiteral("http://www.pellumo.com/pellumoindex/onlinepay.asp?Tesmadil=Tesmadil"));
    EXPECT_EQ(form->Buttonabout->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(boxes->messages.isEmpty());

    // With no browser, the address is shown to be copied.
    opener->browser = false;
    QTest::mouseClick(form->Label7, Qt::LeftButton);
    EXPECT_EQ(boxes->messages,
              QStringList({QStringLiteral("无法打开网页，请把地址复制到浏览器中：\n") + opener->opened[2]}));
}

// Runs a dialog whose answer `answer` gives from inside its own loop.
std::optional<QString> runAnswered(QtFileDialogs& dialogs, QFileDialog& dialog, bool open,
                                   const std::function<void(QFileDialog&)>& answer) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QTimer::singleShot(0, &dialog, [&] { answer(dialog); });
    if (open) return dialogs.runOpenDialog();
    const auto choice = dialogs.runSaveDialog(-1);
    return choice ? std::optional<QString>(choice->file) : std::nullopt;
}

TEST(QtFileDialogs, RememberTheFileAndFilterAndAppendTxtOnSave) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const QString typed = QString::fromStdString((folder / "tesmadil-not-there").string());
    QtFileDialogs dialogs;
    QString firstFilter, remembered;
    const auto chosen = runAnswered(dialogs, dialogs.openDialog(), true, [&](QFileDialog& d) {
        firstFilter = d.selectedNameFilter();
        d.selectNameFilter(d.nameFilters().at(1));
        d.selectFile(typed + ".txt");
        static_cast<QDialog&>(d).accept();  // as the OK button does
    });
    EXPECT_EQ(firstFilter, QStringLiteral("txt (*.txt)")) << "the first filter at first";
    EXPECT_EQ(chosen, typed + ".txt") << "a name that does not exist is taken";
    QString filterAgain, folderAgain, nameSelected;
    const auto cancelled = runAnswered(dialogs, dialogs.openDialog(), true, [&](QFileDialog& d) {
        // Looked at once the dialog has set itself up.
        QTimer::singleShot(0, &d, [&] {
            filterAgain = d.selectedNameFilter();
            remembered = d.selectedFiles().value(0);
            folderAgain = d.directory().absolutePath();
            if (auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameSelected = name->selectedText();
            d.reject();
        });
    });
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(filterAgain, QStringLiteral("所有文件 (*)"));
    EXPECT_EQ(remembered, typed + ".txt");
    EXPECT_EQ(folderAgain, QString::fromStdString(folder.string()))
        << "it opens in the remembered file's folder";
    EXPECT_EQ(nameSelected, QStringLiteral("tesmadil-not-there.txt"))
        << "typing replaces the remembered name";

    const auto saved = runAnswered(dialogs, dialogs.saveDialog(), false, [&](QFileDialog& d) {
        d.selectFile(typed);
        static_cast<QDialog&>(d).accept();  // as the OK button does
    });
    EXPECT_EQ(saved, typed + ".txt");
}

TEST(QtFileDialogs, AreSetUpAsTheWindowExpects) {
    EXPECT_EQ(qtNameFilters(QStringLiteral("txt|*.txt|所有文件|*.*")),
              QStringList({QStringLiteral("txt (*.txt)"), QStringLiteral("所有文件 (*)")}));
    EXPECT_EQ(qtNameFilters(QStringLiteral("Text|*.txt;*.text")),
              QStringList{QStringLiteral("Text (*.txt *.text)")});
    QtFileDialogs dialogs;
    EXPECT_EQ(dialogs.openDialog().fileMode(), QFileDialog::AnyFile)
        << "a missing name is accepted";
    // GBK first, then every encoding a save can write, each named.
    const QStringList types = dialogs.saveDialog().nameFilters();
    ASSERT_EQ(types.size(), 8);
    EXPECT_EQ(types.first(), QStringLiteral("*.txt GBK (*.txt)"));
    EXPECT_EQ(types.at(1), QStringLiteral("*.txt UTF-8 (*.txt)"));
    EXPECT_EQ(types.last(), QStringLiteral("所有文件 (*)"));
    EXPECT_EQ(dialogs.saveDialog().defaultSuffix(), QStringLiteral("txt"));
    EXPECT_TRUE(dialogs.saveDialog().testOption(QFileDialog::DontConfirmOverwrite));
}

}  // namespace
