/*
 * Keeps the window's one layout as constant tables: the window's frame, and one entry for each
 * control, which both front ends read. The control table lists its entries in ControlName order,
 * and two compile-time checks hold it to that: its length must equal kControlCount, and each
 * entry's name must equal its index. That lets control() find a control by a plain index rather
 * than a search. Front ends read window() for the frame, walk controls() in table order to make
 * the controls, and use control() to reach one by name.
 */
#include "core/form/FormLayout.h"

#include <stdexcept>

#include "tesmadil/version.h"

namespace tesmadil::formLayout {

namespace {

using enum ControlName;
using K = ControlKind;
using A = ControlArea;

// The version macro is joined to its neighbouring literals by adjacent string-literal
// concatenation, so it has to expand to a plain string literal; the designated initializers also
// have to follow WindowLayout's member order, or the table does not compile.
constexpr WindowLayout kWindow{
    .title = "Tesmadil FOR：Windows XP 2000 2003",
    .clientWidth = 553,
    .clientHeight = 462,
    .left = 271,
    .top = 134,
    .fontFace = "SimSun",
    .fontPixels = 12,
    .tabCaptions = {"批量繁简互换", "繁简汉字库库"},
    .listItemHeight = 12,
    .panelWidths = {150, 200},
    .versionPanel = "当前版本：V" TESMADIL_VERSION_STRING " 20061225",
};

// One control a line or two, the table read down as the window is laid out.
// clang-format off
constexpr ControlLayout kControls[] = {
    // Made first, so the tab control, made after it, covers nearly all of it.
    {.name = Label3, .id = "Label3", .kind = K::Label, .area = A::Window, .rect = {11, 398, 18, 12},
     .caption = "...", .widensToCaption = true},
    {.name = Image1, .id = "Image1", .kind = K::Picture, .area = A::Window, .rect = {0, 0, 553, 65},
     .cursor = ControlCursor::Help},
    {.name = Label7, .id = "Label7", .kind = K::Link, .area = A::Window, .rect = {8, 422, 180, 12},
     .caption = "捐助Pellumo(俺是穷学生一个)", .cursor = ControlCursor::Hand,
     .textColour = Rgb{0x80, 0x00, 0x00}},
    {.name = PageControl1, .id = "PageControl1", .kind = K::Tabs, .area = A::Window,
     .rect = {0, 68, 553, 341}},

    {.name = Label1, .id = "Label1", .kind = K::Label, .area = A::ConversionTab, .rect = {2, 26, 108, 12},
     .caption = "请输入简体或繁体："},
    {.name = MemoHZ, .id = "MemoHZ", .kind = K::Memo, .area = A::ConversionTab, .rect = {0, 40, 545, 81},
     .startText = "Pellumo\r\n"},
    {.name = Label2, .id = "Label2", .kind = K::Label, .area = A::ConversionTab, .rect = {0, 146, 60, 12},
     .caption = "转换结果："},
    {.name = MemoEND, .id = "MemoEND", .kind = K::Memo, .area = A::ConversionTab, .rect = {0, 160, 545, 81},
     .fontPixels = 14},
    {.name = Buttonhtop, .id = "Buttonhtop", .kind = K::Button, .area = A::ConversionTab,
     .rect = {0, 263, 209, 25}, .caption = "开始转换(少量 1000字以下)"},
    {.name = Label4, .id = "Label4", .kind = K::Label, .area = A::ConversionTab, .rect = {0, 128, 36, 12},
     .caption = "简体："},
    {.name = EditJT, .id = "EditJT", .kind = K::Field, .area = A::ConversionTab, .rect = {38, 123, 121, 20}},
    {.name = Label5, .id = "Label5", .kind = K::Label, .area = A::ConversionTab, .rect = {168, 128, 36, 12},
     .caption = "繁体："},
    {.name = EditFT, .id = "EditFT", .kind = K::Field, .area = A::ConversionTab, .rect = {206, 123, 121, 20}},
    {.name = CheckBoxallJF, .id = "CheckBoxallJF", .kind = K::CheckBox, .area = A::ConversionTab,
     .rect = {232, 244, 177, 17}, .caption = "左右注释 如：国(國) 國(国)"},
    {.name = RadioButtonJTF, .id = "RadioButtonJTF", .kind = K::Radio, .area = A::ConversionTab,
     .rect = {0, 244, 113, 17}, .caption = "简体转换繁体", .checked = true},
    {.name = RadioButtonFTJ, .id = "RadioButtonFTJ", .kind = K::Radio, .area = A::ConversionTab,
     .rect = {112, 244, 113, 17}, .caption = "繁体转换简体"},
    // The batch's cursor: a field the user never sees.
    {.name = num, .id = "num", .kind = K::Field, .area = A::ConversionTab, .rect = {216, 265, 57, 20},
     .shown = false},
    {.name = Label6, .id = "Label6", .kind = K::Label, .area = A::ConversionTab, .rect = {216, 294, 144, 12},
     .caption = "替换速度(针对大量替换)："},
    {.name = Tzhouqi, .id = "Tzhouqi", .kind = K::Field, .area = A::ConversionTab, .rect = {360, 289, 49, 20},
     .startText = "50", .hint = "1000等于1秒 推荐50"},
    {.name = start, .id = "start", .kind = K::Button, .area = A::ConversionTab, .rect = {0, 287, 105, 25},
     .caption = "开始转换(大量)"},
    {.name = Buttonstup, .id = "Buttonstup", .kind = K::Button, .area = A::ConversionTab,
     .rect = {104, 287, 105, 25}, .caption = "停止"},
    {.name = Buttonopen, .id = "Buttonopen", .kind = K::Button, .area = A::ConversionTab,
     .rect = {469, 11, 75, 25}, .caption = "打开"},
    {.name = Buttonsave, .id = "Buttonsave", .kind = K::Button, .area = A::ConversionTab,
     .rect = {469, 131, 75, 25}, .caption = "保存"},

    {.name = GroupBoxJ, .id = "GroupBoxJ", .kind = K::Group, .area = A::DictionaryTab, .rect = {0, 0, 169, 289},
     .caption = "汉字简体库："},
    {.name = ListBoxjdic, .id = "ListBoxjdic", .kind = K::List, .area = A::DictionaryTab,
     .rect = {8, 16, 153, 265}, .group = GroupBoxJ},
    {.name = GroupBoxF, .id = "GroupBoxF", .kind = K::Group, .area = A::DictionaryTab,
     .rect = {176, 0, 169, 289}, .caption = "汉字繁体库："},
    {.name = ListBoxFdic, .id = "ListBoxFdic", .kind = K::List, .area = A::DictionaryTab,
     .rect = {184, 16, 153, 265}, .group = GroupBoxF},

    {.name = Buttonclose, .id = "Buttonclose", .kind = K::Button, .area = A::Window, .rect = {477, 413, 75, 25},
     .caption = "退出"},
    {.name = Buttonabout, .id = "Buttonabout", .kind = K::Button, .area = A::Window, .rect = {392, 413, 75, 25},
     .caption = "关于"},
    {.name = StatusBar, .id = "StatusBar", .kind = K::StatusBar, .area = A::Window, .rect = {0, 443, 553, 19}},
};
// clang-format on

static_assert(std::size(kControls) == kControlCount);

// Each entry at its name's place, so that a look-up is an index.
constexpr bool inNameOrder() {
    // Compares every entry's name, taken as its integer value, with the entry's position: swapping
    // Label1 and MemoHZ, for example, puts name 5 at index 4, and the function returns false.
    for (std::size_t i = 0; i < std::size(kControls); ++i)
        if (static_cast<std::size_t>(kControls[i].name) != i) return false;
    return true;
}
// Checked while compiling, so a row moved or a name repeated in the table stops the build instead
// of making control() hand back the wrong control.
static_assert(inNameOrder());

}  // namespace

// The table is a namespace-scope constexpr object with static storage, so the reference stays
// valid for the whole run.
const WindowLayout& window() {
    return kWindow;
}

// A view over the static table, in the table's order, not a copy; it stays valid for the whole
// run.
std::span<const ControlLayout> controls() {
    return kControls;
}

const ControlLayout& control(ControlName name) {
    const auto index = static_cast<std::size_t>(name);
    // A ControlName made by casting an integer outside the enumeration, such as 30 when there are
    // 30 controls (indices 0 to 29), throws std::out_of_range here instead of reading past the
    // table.
    if (index >= std::size(kControls)) throw std::out_of_range("no such control");
    // Indexing by name is correct only because inNameOrder proved that entry i carries name i.
    return kControls[index];
}

}  // namespace tesmadil::formLayout
