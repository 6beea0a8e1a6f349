#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tesmadil {

// The window's controls, by the names the program gives them, in the order of the layout table.
// clang-format off
enum class ControlName : std::uint8_t {
    Label3, Image1, Label7, PageControl1,
    Label1, MemoHZ, Label2, MemoEND, Buttonhtop, Label4, EditJT, Label5, EditFT, CheckBoxallJF,
    RadioButtonJTF, RadioButtonFTJ, num, Label6, Tzhouqi, start, Buttonstup, Buttonopen, Buttonsave,
    GroupBoxJ, ListBoxjdic, GroupBoxF, ListBoxFdic,
    Buttonclose, Buttonabout, StatusBar,
};
// clang-format on
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ControlName::StatusBar) + 1;

enum class ControlKind : std::uint8_t {
    Label,    // a caption
    Picture,  // the banner
    Link,     // a caption that opens a page when clicked
    Tabs,     // the tab control holding the two tabs
    Memo,     // a box of several lines
    Field,    // a box of one line
    Button,
    Radio,
    CheckBox,
    Group,  // a frame with a caption around other controls
    List,
    StatusBar,  // the panels at the window's foot
};

// Where a control lies: on the window itself or on one of the tab control's two tabs.
enum class ControlArea : std::uint8_t { Window, ConversionTab, DictionaryTab };

enum class ControlCursor : std::uint8_t { Arrow, Help, Hand };

struct Rgb {
    std::uint8_t red, green, blue;
};

// Designed pixels, at 96 dots per inch, in the control's area: the window's client area or a
// tab's page.
struct LayoutRect {
    int left, top, width, height;
};

// One control of the window, as both front ends draw it.
struct ControlLayout {
    ControlName name;
    std::string_view id;  // the name as text: "MemoHZ"
    ControlKind kind;
    ControlArea area;
    LayoutRect rect;
    std::string_view caption = {};    // UTF-8; a group box's until the form writes its count
    std::string_view startText = {};  // a box's text at start, GBK bytes
    int fontPixels = 12;              // 宋体 at this height
    bool shown = true;
    bool checked = false;
    ControlCursor cursor = ControlCursor::Arrow;
    std::optional<Rgb> textColour = {};
    // The group box the control sits in; its rect stays in the tab's page all the same.
    std::optional<ControlName> group = {};
    // As wide as its caption once the form writes it; the rect's width is the least.
    bool widensToCaption = false;
    std::string_view hint = {};  // UTF-8; kept with the control, never shown
};

// The window around the controls.
struct WindowLayout {
    std::string_view title;  // UTF-8
    int clientWidth, clientHeight;
    int left, top;  // where it opens, in designed pixels
    std::string_view fontFace;
    int fontPixels;
    std::array<std::string_view, 2> tabCaptions;  // the conversion tab's, the dictionary tab's
    int listItemHeight;                           // of the dictionary lists' lines
    // The status bar's first two panels; the third takes the rest.
    std::array<int, 2> panelWidths;
    std::string_view versionPanel;  // the third panel's text at start, UTF-8
};

// The window's one layout, read by the Qt window (ui/) and the Win32 window (win32/).
namespace formLayout {

const WindowLayout& window();

// Every control, each area's in its tab order (each box's label just before the box), the
// window's own in the order they are made.
std::span<const ControlLayout> controls();

const ControlLayout& control(ControlName name);

}  // namespace formLayout

}  // namespace tesmadil
