#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/encoding/GbkCodec.h"
#include "data/EmbeddedResources.h"
#include "ui/GbkEdit.h"
#include "ui/GbkMemo.h"
#include "ui/GbkText.h"
#include "ui/JpegImage.h"
#include "ui/PacedTimer.h"

namespace {

class GbkMemoBytes : public ::testing::TestWithParam<std::string> {};

// What is written comes back byte for byte, whatever the widget makes of it.
TEST_P(GbkMemoBytes, ComeBackAsWritten) {
    GbkMemo memo;
    memo.setBytes(GetParam());
    EXPECT_EQ(memo.bytes(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, GbkMemoBytes,
                         ::testing::Values(std::string("Pellumo\r\n"), std::string("a\rb\n\rc"),
                                           std::string("\x80\xFF\xB9", 3), std::string("x\0y", 3),
                                           std::string("\xCA\xAE")));

TEST(GbkMemo, UserEditGivesCrLfBetweenLines) {
    GbkMemo memo;
    memo.setBytes("old");
    memo.setPlainText(QStringLiteral("国\n家"));
    EXPECT_EQ(memo.bytes(), "\xB9\xFA\r\n\xBC\xD2");
}

TEST(GbkEdit, ChangedOnceInsideEachWriteThatChangesTheBytes) {
    GbkEdit field;
    int changes = 0;
    std::string seen;
    QObject::connect(&field, &GbkEdit::changed, [&] {
        ++changes;
        seen = field.bytes();
    });
    field.setBytes("0");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, "0") << "the new text is there when the event runs";
    field.setBytes("0");
    EXPECT_EQ(changes, 1) << "the same text raises nothing";
    // Bytes that decode alike are still different bytes.
    field.setBytes("\x80");
    field.setBytes("\xFF");
    EXPECT_EQ(changes, 3);
}

TEST(PacedTimer, TicksOnlyWhileEnabledAtNonZeroInterval) {
    PacedTimer timer;
    QSignalSpy ticks(&timer, &PacedTimer::tick);
    timer.setEnabled(true);
    QTest::qWait(20);
    EXPECT_EQ(ticks.count(), 0) << "interval 0 never ticks";
    timer.setInterval(5);
    EXPECT_TRUE(timer.isTicking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.count() > 0; }, 30000));
    timer.setEnabled(false);
    const auto count = ticks.count();
    QTest::qWait(20);
    EXPECT_EQ(ticks.count(), count);
    timer.setEnabled(true);
    timer.setInterval(4294967295u);
    EXPECT_FALSE(timer.isTicking()) << "longer than Qt's timers take: never";
}

TEST(PacedTimer, SameValueDoesNotRestartThePeriod) {
    PacedTimer timer;
    QSignalSpy ticks(&timer, &PacedTimer::tick);
    timer.setInterval(60);
    timer.setEnabled(true);
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(10);
        timer.setInterval(60);
        timer.setEnabled(true);
    }
    EXPECT_GE(ticks.count(), 1) << "re-setting the same values must not postpone the tick";
}

// A message box opened by a tick's handler runs its own loop; ticks must go on arriving there,
// as they do for a box opened anywhere else.
TEST(PacedTimer, TicksGoOnWhileATickHandlerRunsALoop) {
    PacedTimer timer;
    int ticks = 0, ticksInsideTheBox = 0;
    QEventLoop* box = nullptr;
    QObject::connect(&timer, &PacedTimer::tick, [&] {
        if (++ticks == 6 && box) box->quit();  // five ticks inside the box's loop
        if (ticks != 1) return;
        QEventLoop loop;
        box = &loop;
        // Closed by the fifth tick inside it, or after a generous bound when none come.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        box = nullptr;
        ticksInsideTheBox = ticks - 1;
    });
    timer.setEnabled(true);
    timer.setInterval(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticksInsideTheBox > 0; }, 60000));
    EXPECT_GE(ticksInsideTheBox, 5);
}

// A paced field or box changes its bytes at every write but repaints per frame, ending on the
// last bytes written; the user's input meets what it holds.
TEST(PacedDisplay, EndsOnTheLastBytesWritten) {
    GbkEdit field;
    GbkMemo box;
    field.setDisplayPaced(true);
    box.setDisplayPaced(true);
    int changes = 0;
    QObject::connect(&field, &GbkEdit::changed, [&] { ++changes; });
    for (int i = 0; i < 200; ++i) {
        field.setBytes(std::to_string(i));
        box.setBytes("line " + std::to_string(i));
    }
    EXPECT_EQ(changes, 200);
    EXPECT_EQ(field.bytes(), "199");
    EXPECT_EQ(box.bytes(), "line 199");
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.text() == QStringLiteral("199"); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.toPlainText() == QStringLiteral("line 199"); }, 30000));
    EXPECT_EQ(field.text(), QStringLiteral("199"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("line 199"));

    box.setBytes("line 200");
    box.setBytes("line 201");  // not shown yet
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&box, "!");
    EXPECT_EQ(box.bytes(), "line 201!") << "the edit is made to what the box holds";
}

TEST(JpegImage, DecodesTheBannerAndRejectsOtherBytes) {
    const QImage banner = decodeJpeg(tesmadil::embeddedResources().load("Banner", "jpeg"));
    EXPECT_EQ(banner.size(), QSize(553, 65));
    EXPECT_THROW(decodeJpeg("not a picture"), tesmadil::Error);
    const auto bytes = tesmadil::embeddedResources().load("Banner", "jpeg");
    EXPECT_THROW(decodeJpeg(bytes.substr(0, bytes.size() / 3)), tesmadil::Error)
        << "a cut picture fails instead of ending the program";
}

}  // namespace

namespace {

// Writes that change a few characters edit the widget in place; what it shows must be what a
// fresh text would show.
TEST(GbkMemo, WritesThatChangeSomeCharactersShowTheWholeNewText) {
    GbkMemo memo;
    const std::string texts[] = {"\xB9\xFA\xBC\xD2\r\nab\xB9\xFA",
                                 "\xB0\xA1\xBC\xD2\r\nab\xB0\xA1",
                                 "\xB0\xA1\xBC\xD2\r\r\nb\xB0\xA1",
                                 "\xB0\xA1\xBC\xD2\r\r\nb\xB0\xA1xyz",
                                 "",
                                 "q"};
    for (const std::string& text : texts) {
        memo.setBytes(text);
        QString expected = QString::fromUtf8(tesmadil::gbk::toUtf8(text));
        expected.replace("\r\n", "\n").replace('\r', '\n');
        EXPECT_EQ(memo.toPlainText(), expected) << ::testing::PrintToString(text);
        EXPECT_EQ(memo.bytes(), text);
    }
    memo.setPlainText(QStringLiteral("ab"));  // the user's edit in between
    memo.setBytes("cb");
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("cb"));
}

}  // namespace

namespace {

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

// Characters the boxes and fields must keep as they are: Qt's plain-text view of a document
// turns a no-break space into a space and a line separator into a break.
const QString kKept[] = {
    QStringLiteral("a\u00A0b\u00A0\u00A0c"),
    QStringLiteral("国\u2028家"),
    QStringLiteral("全角\u3000空格\t制表"),
    QStringLiteral("x\uFEFFy\u200Bz"),
    QStringLiteral("𠀀😀\u00A0"),
};

class KeptCharacters : public ::testing::TestWithParam<QString> {};

// Pasted into a box, held as its bytes, written to another box (as a conversion writes its
// result) and copied out of both: nothing changed.
TEST_P(KeptCharacters, InABoxPastedHeldWrittenAndCopied) {
    const QString text = GetParam() + QStringLiteral("\n第二行");
    GbkMemo pasted;
    pasted.setBytes("old");
    pasted.selectAll();
    pasted.insertPlainText(text);
    QString crLf = text;
    crLf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    EXPECT_EQ(decodeGbk(pasted.bytes()), crLf);
    pasted.selectAll();
    pasted.copy();
    EXPECT_EQ(clipboardText(), text);

    GbkMemo written;
    written.setBytes(pasted.bytes());
    EXPECT_EQ(written.bytes(), pasted.bytes());
    written.selectAll();
    written.copy();
    EXPECT_EQ(clipboardText(), text);
}

TEST_P(KeptCharacters, InAFieldTypedPastedAndCopied) {
    GbkEdit field;
    field.setBytes("old");
    field.selectAll();
    QGuiApplication::clipboard()->setText(GetParam());
    field.paste();
    EXPECT_EQ(decodeGbk(field.bytes()), GetParam());
    GbkEdit written;
    written.setBytes(field.bytes());
    written.selectAll();
    written.copy();
    EXPECT_EQ(clipboardText(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, KeptCharacters, ::testing::ValuesIn(kKept));

// Every character a user can paste comes back from the box's bytes as it went in.
TEST(GbkText, EveryCharacterComesBackFromItsBytes) {
    QStringList changed;
    for (char32_t first = 0; first < 0x110000 && changed.size() < 20; first += 0x1000) {
        QString text;
        for (char32_t cp = first; cp < first + 0x1000; ++cp) {
            if (cp >= 0xD800 && cp < 0xE000) continue;
            text += QString::fromUcs4(&cp, 1);
        }
        const QString back = decodeGbk(encodeGbk(text));
        if (back == text) continue;
        const QList<uint> in = text.toUcs4(), out = back.toUcs4();
        for (qsizetype i = 0; i < in.size() && changed.size() < 20; ++i) {
            if (i >= out.size() || in[i] != out[i]) {
                changed << QStringLiteral("U+%1").arg(in[i], 4, 16, QLatin1Char('0')).toUpper();
                break;
            }
        }
    }
    EXPECT_TRUE(changed.isEmpty()) << changed.join(' ').toStdString();
}

// Shift+Enter breaks the line as Enter does: a line separator would be saved as a character.
TEST(GbkMemo, ShiftEnterBreaksTheLine) {
    GbkMemo memo;
    memo.setBytes("");
    QTest::keyClicks(&memo, "a");
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&memo, "b");
    EXPECT_EQ(memo.bytes(), "a\r\nb");
}

}  // namespace
