// The Qt window's controls as the window's layout table gives them: each control's place, its
// caption or starting text, font, colour, cursor and whether it shows; the window itself; the
// tab order the table's order makes.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FormFixture.h"
#include "core/form/FormLayout.h"
#include "ui/ClickableLabel.h"
#include "ui/GbkEdit.h"
#include "ui/GbkMemo.h"
#include "ui/GbkText.h"
#include "ui/StatusPanels.h"

namespace tesmadil {
// The control's name in a failed case.
inline void PrintTo(const ControlLayout& entry, std::ostream* os) {
    *os << entry.id;
}
}  // namespace tesmadil

namespace {

using tesmadil::ControlKind;
using tesmadil::ControlLayout;
using tesmadil::ControlName;
namespace formLayout = tesmadil::formLayout;

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* widgetOf(TForm1& form, const ControlLayout& entry) {
    return form.findChild<QWidget*>(
        QString::fromLatin1(entry.id.data(), static_cast<qsizetype>(entry.id.size())));
}

// The text a control shows: its caption, or a box's text as GBK bytes turned back to text.
QString shownText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    if (auto* memo = qobject_cast<GbkMemo*>(widget)) return decodeGbk(memo->bytes());
    if (auto* field = qobject_cast<GbkEdit*>(widget)) return decodeGbk(field->bytes());
    return {};
}

class WindowLayout : public FormTest, public ::testing::WithParamInterface<ControlLayout> {};

TEST_P(WindowLayout, ControlIsAsTheTableGivesIt) {
    const ControlLayout& entry = GetParam();
    auto& f = create();
    QWidget* const widget = widgetOf(f, entry);
    ASSERT_NE(widget, nullptr) << "no widget named " << entry.id;

    // In its area (the window or a tab's page), where the table's rects are.
    const QWidget* const area = entry.area == tesmadil::ControlArea::Window
                                    ? static_cast<QWidget*>(&f)
                                : entry.area == tesmadil::ControlArea::ConversionTab ? f.TabSheet1
                                                                                     : f.TabSheet2;
    EXPECT_TRUE(area->isAncestorOf(widget));
    const QRect place(widget->mapTo(area, QPoint(0, 0)), widget->size());
    EXPECT_EQ(place.left(), entry.rect.left);
    EXPECT_EQ(place.top(), entry.rect.top);
    EXPECT_EQ(place.height(), entry.rect.height);
    if (entry.widensToCaption)
        EXPECT_GE(place.width(), entry.rect.width);
    else
        EXPECT_EQ(place.width(), entry.rect.width);

    // The form writes the dictionary's size into three captions at start; a group box keeps
    // its caption ahead of the count.
    const QString text = shownText(widget);
    if (entry.name == ControlName::Label3)
        EXPECT_NE(text, utf8(entry.caption)) << "the form wrote it";
    else if (entry.kind == ControlKind::Group)
        EXPECT_TRUE(text.startsWith(utf8(entry.caption))) << text.toStdString();
    else if (entry.kind == ControlKind::Memo || entry.kind == ControlKind::Field)
        EXPECT_EQ(text, utf8(entry.startText));
    else
        EXPECT_EQ(text, utf8(entry.caption));

    EXPECT_EQ(widget->font().pixelSize(), entry.fontPixels);
    EXPECT_EQ(widget->isHidden(), !entry.shown);
    if (auto* choice = qobject_cast<QAbstractButton*>(widget))
        EXPECT_EQ(choice->isChecked(), entry.checked);
    if (entry.textColour)
        EXPECT_EQ(widget->palette().color(QPalette::WindowText),
                  QColor(entry.textColour->red, entry.textColour->green, entry.textColour->blue));
    // The others keep their kind's own (a field's is the text cursor).
    if (entry.cursor == tesmadil::ControlCursor::Help)
        EXPECT_EQ(widget->cursor().shape(), Qt::WhatsThisCursor);
    if (entry.cursor == tesmadil::ControlCursor::Hand)
        EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(widget->property("hint").toString(), utf8(entry.hint));
}

INSTANTIATE_TEST_SUITE_P(Table, WindowLayout,
                         ::testing::ValuesIn(formLayout::controls().begin(),
                                             formLayout::controls().end()),
                         [](const ::testing::TestParamInfo<ControlLayout>& info) {
                             return std::string(info.param.id);
                         });

TEST_F(FormTest, WindowTabsAndPanelsAreAsTheTableGivesThem) {
    auto& f = create();
    const auto& window = formLayout::window();
    EXPECT_EQ(f.windowTitle(), utf8(window.title));
    EXPECT_EQ(f.size(), QSize(window.clientWidth, window.clientHeight));
    EXPECT_EQ(f.font().pixelSize(), window.fontPixels);
    EXPECT_EQ(f.font().families().value(0), utf8(window.fontFace));
    ASSERT_EQ(f.PageControl1->count(), 2);
    EXPECT_EQ(f.PageControl1->tabText(0), utf8(window.tabCaptions[0]));
    EXPECT_EQ(f.PageControl1->tabText(1), utf8(window.tabCaptions[1]));
    EXPECT_EQ(f.StatusBar->panelText(2), encodeGbk(utf8(window.versionPanel)));
}

// What a screen reader says for a box: the caption beside it (the one just ahead of it in the
// table, or its group box's), without the colon; the caption's buddy is the box.
TEST_F(FormTest, BoxesAreNamedByTheirCaptionsForScreenReaders) {
    auto& f = create();
    const struct {
        QWidget* box;
        QLabel* caption;  // none: named by its group box
        const char* name;
    } named[] = {
        {f.MemoHZ, f.Label1, "请输入简体或繁体"},
        {f.MemoEND, f.Label2, "转换结果"},
        {f.EditJT, f.Label4, "简体"},
        {f.EditFT, f.Label5, "繁体"},
        {f.Tzhouqi, f.Label6, "替换速度(针对大量替换)"},
        {f.ListBoxjdic, nullptr, "汉字简体库"},
        {f.ListBoxFdic, nullptr, "汉字繁体库"},
    };
    for (const auto& [box, caption, name] : named) {
        EXPECT_EQ(box->accessibleName(), QString::fromUtf8(name));
        if (caption) EXPECT_EQ(caption->buddy(), box) << name;
    }
    EXPECT_EQ(f.Tzhouqi->accessibleDescription(), QStringLiteral("1000等于1秒 推荐50"));
    EXPECT_EQ(f.Image1->accessibleName(), QStringLiteral("Tesmadil"));
    EXPECT_EQ(f.Image1->accessibleDescription(), QStringLiteral("打开Pellumo主页"));
}

// Tab goes through the conversion tab's controls in the table's order (its captions take no
// focus), then to the window's two buttons.
TEST_F(FormTest, TabOrderIsTheTablesOrder) {
    auto& f = create();
    std::vector<QWidget*> expected;
    for (const ControlLayout& entry : formLayout::controls())
        if (entry.area == tesmadil::ControlArea::ConversionTab && entry.kind != ControlKind::Label)
            expected.push_back(widgetOf(f, entry));
    expected.push_back(f.Buttonclose);
    expected.push_back(f.Buttonabout);
    // The focus chain holds every widget; those that take the focus come in this order.
    std::vector<QWidget*> chain;
    for (QWidget* at = f.PageControl1->nextInFocusChain(); at != f.PageControl1;
         at = at->nextInFocusChain())
        if (std::find(expected.begin(), expected.end(), at) != expected.end()) chain.push_back(at);
    EXPECT_EQ(chain, expected);
}

}  // namespace
