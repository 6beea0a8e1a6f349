// tesmadil.exe's window made in this process, on a display (scripts/windows-test.sh runs it under
// Wine on a virtual screen): every control at its designed place at each scale, also after the
// window is moved to a monitor of another scale and back; the fonts, the banner and the status
// bar's panels scaled with it; each control as the window's layout table gives it; each box
// right after its label; the tab order; a start during a batch step; the result box's pace in a
// long immediate pass.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/encoding/WindowsText.h"
#include "core/form/FormLayout.h"
#include "win32/Unit1.h"

namespace {

HWND descendant(HWND root, int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    ::EnumChildWindows(
        root,
        [](HWND hwnd, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            if (::GetDlgCtrlID(hwnd) != s->id) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A control's place in its parent's client area.
RECT placeOf(HWND control) {
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::wstring textOf(HWND hwnd) {
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    return text;
}

LONG fontHeight(HWND hwnd) {
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

int at(int pixels, int dpi) { return ::MulDiv(pixels, dpi, 96); }

struct Designed {
    int id;
    RECT place;  // at 96 dots per inch, in its parent: the window or a tab sheet
};
// The places the window's controls are drawn at, at 96 dots per inch.
const Designed kDesigned[] = {
    {IdImage1, {0, 0, 553, 65}},          {IdLabel7, {8, 422, 188, 434}},
    {IdPageControl1, {0, 68, 553, 409}},  {IdMemoHZ, {0, 40, 545, 121}},
    {IdMemoEND, {0, 160, 545, 241}},      {IdButtonhtop, {0, 263, 209, 288}},
    {IdEditJT, {38, 123, 159, 143}},      {IdEditFT, {206, 123, 327, 143}},
    {IdCheckBoxallJF, {232, 244, 409, 261}}, {IdRadioJTF, {0, 244, 113, 261}},
    {IdRadioFTJ, {112, 244, 225, 261}},   {IdTzhouqi, {360, 289, 409, 309}},
    {IdStart, {0, 287, 105, 312}},        {IdButtonstup, {104, 287, 209, 312}},
    {IdButtonopen, {469, 11, 544, 36}},   {IdButtonsave, {469, 131, 544, 156}},
    {IdListBoxjdic, {8, 16, 161, 281}},   {IdListBoxFdic, {184, 16, 337, 281}},
    {IdButtonclose, {477, 413, 552, 438}}, {IdButtonabout, {392, 413, 467, 438}},
};

class Win32Window : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof controls;
        controls.dwICC = ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
        ::InitCommonControlsEx(&controls);
    }
    // As the system tells a window moved to a monitor of another scale: the window's rect scaled.
    void moveToScale(int dpi) {
        RECT frame{};
        ::GetWindowRect(window, &frame);
        RECT suggested{frame.left, frame.top, frame.left + ::MulDiv(frame.right - frame.left, dpi, shownDpi),
                       frame.top + ::MulDiv(frame.bottom - frame.top, dpi, shownDpi)};
        ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        shownDpi = dpi;
    }

    TForm1 form{::GetModuleHandleW(nullptr)};
    HWND window = form.handle();
    int shownDpi = 96;
};

TEST_F(Win32Window, StartsAtItsDesignedSize) {
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, 553);
    EXPECT_EQ(client.bottom, 462);
}

// A sequence of monitors' scales the window is moved through; the last is checked.
class Win32WindowAtScale : public Win32Window, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(Win32WindowAtScale, EveryControlAtItsPlaceWithItsFontBannerAndPanels) {
    for (int dpi : GetParam()) moveToScale(dpi);
    const int dpi = shownDpi;
    for (const Designed& control : kDesigned) {
        SCOPED_TRACE("control " + std::to_string(control.id));
        const HWND hwnd = descendant(window, control.id);
        ASSERT_NE(hwnd, nullptr);
        const RECT place = placeOf(hwnd);
        EXPECT_EQ(place.left, at(control.place.left, dpi));
        EXPECT_EQ(place.top, at(control.place.top, dpi));
        EXPECT_EQ(place.right - place.left, at(control.place.right - control.place.left, dpi));
        EXPECT_EQ(place.bottom - place.top, at(control.place.bottom - control.place.top, dpi));
    }
    // 宋体 12 pixels, the result box 14.
    EXPECT_EQ(fontHeight(descendant(window, IdButtonopen)), -at(12, dpi));
    EXPECT_EQ(fontHeight(descendant(window, IdMemoHZ)), -at(12, dpi));
    EXPECT_EQ(fontHeight(descendant(window, IdMemoEND)), -at(14, dpi));
    // The banner's picture fills its control.
    BITMAP banner{};
    ASSERT_TRUE(::GetObjectW(reinterpret_cast<HBITMAP>(::SendMessageW(descendant(window, IdImage1), STM_GETIMAGE,
                                                                      IMAGE_BITMAP, 0)),
                             sizeof banner, &banner));
    EXPECT_EQ(banner.bmWidth, at(553, dpi));
    EXPECT_EQ(banner.bmHeight, at(65, dpi));
    int parts[3] = {};
    ASSERT_EQ(::SendMessageW(descendant(window, IdStatusBar), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(parts)), 3);
    EXPECT_EQ(parts[0], at(150, dpi));
    EXPECT_EQ(parts[1], at(350, dpi));
    EXPECT_EQ(::SendMessageW(descendant(window, IdListBoxjdic), LB_GETITEMHEIGHT, 0, 0), at(12, dpi));
}

// Each control of the window's layout table made from its entry: its place at the scale, its
// caption or starting text, its font, whether it shows and is checked.
TEST_P(Win32WindowAtScale, EveryControlIsAsTheLayoutGivesIt) {
    for (int dpi : GetParam()) moveToScale(dpi);
    const int dpi = shownDpi;
    for (const tesmadil::ControlLayout& entry : tesmadil::formLayout::controls()) {
        SCOPED_TRACE(std::string(entry.id));
        const HWND hwnd = form.controlHandle(entry.name);
        ASSERT_NE(hwnd, nullptr);
        const RECT place = placeOf(hwnd);
        using tesmadil::ControlKind;
        // The status bar places itself along the window's foot, at its own height.
        if (entry.kind != ControlKind::StatusBar) {
            EXPECT_EQ(place.left, at(entry.rect.left, dpi));
            EXPECT_EQ(place.top, at(entry.rect.top, dpi));
            EXPECT_EQ(place.bottom - place.top, at(entry.rect.height, dpi));
            if (entry.widensToCaption)
                EXPECT_GE(place.right - place.left, at(entry.rect.width, dpi));
            else
                EXPECT_EQ(place.right - place.left, at(entry.rect.width, dpi));
        }
        const std::wstring text = textOf(hwnd);
        switch (entry.kind) {
        case ControlKind::Memo:
        case ControlKind::Field:
            EXPECT_EQ(text, tesmadil::windows::wideFromUtf8(entry.startText));
            break;
        case ControlKind::Group:  // the form writes the count after the caption
            EXPECT_EQ(text.rfind(tesmadil::windows::wideFromUtf8(entry.caption), 0), 0u);
            break;
        case ControlKind::StatusBar:  // its text is its first panel's
            break;
        default:
            if (entry.name != tesmadil::ControlName::Label3)  // the form writes the dictionary's size
                EXPECT_EQ(text, tesmadil::windows::wideFromUtf8(entry.caption));
        }
        if (entry.kind != ControlKind::Picture)  // a picture reports no font
            EXPECT_EQ(fontHeight(hwnd), -at(entry.fontPixels, dpi));
        EXPECT_EQ((::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0, entry.shown);
        if (entry.kind == ControlKind::Radio || entry.kind == ControlKind::CheckBox)
            EXPECT_EQ(::SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED, entry.checked);
    }
}

TEST_F(Win32Window, WindowTabsAndPanelsAreAsTheLayoutGivesThem) {
    const auto& layout = tesmadil::formLayout::window();
    EXPECT_EQ(textOf(window), tesmadil::windows::wideFromUtf8(layout.title));
    const HWND tabs = form.controlHandle(tesmadil::ControlName::PageControl1);
    ASSERT_EQ(TabCtrl_GetItemCount(tabs), 2);
    for (int index = 0; index < 2; ++index) {
        wchar_t caption[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption;
        item.cchTextMax = 64;
        ASSERT_TRUE(TabCtrl_GetItem(tabs, index, &item));
        EXPECT_EQ(std::wstring(caption), tesmadil::windows::wideFromUtf8(layout.tabCaptions[static_cast<std::size_t>(index)]));
    }
    wchar_t panel[64] = {};
    ::SendMessageW(form.controlHandle(tesmadil::ControlName::StatusBar), SB_GETTEXTW, 2, reinterpret_cast<LPARAM>(panel));
    EXPECT_EQ(std::wstring(panel), tesmadil::windows::wideFromUtf8(layout.versionPanel));
}

INSTANTIATE_TEST_SUITE_P(Scales, Win32WindowAtScale,
                         ::testing::Values(std::vector<int>{96}, std::vector<int>{144}, std::vector<int>{120},
                                           std::vector<int>{192}, std::vector<int>{144, 96},
                                           std::vector<int>{120, 168}));

TEST_F(Win32Window, EachBoxComesRightAfterItsLabel) {
    // Screen readers name a box by the label just before it.
    const std::pair<int, const wchar_t*> labelled[] = {
        {IdMemoHZ, L"请输入简体或繁体："}, {IdMemoEND, L"转换结果："}, {IdEditJT, L"简体："},
        {IdEditFT, L"繁体："}, {IdTzhouqi, L"替换速度(针对大量替换)："},
    };
    for (const auto& [id, label] : labelled)
        EXPECT_EQ(textOf(::GetWindow(descendant(window, id), GW_HWNDPREV)), label) << "box " << id;
}

TEST_F(Win32Window, TabGoesThroughTheConversionTabInItsOrder) {
    const int order[] = {IdMemoHZ, IdMemoEND, IdButtonhtop, IdEditJT, IdEditFT, IdCheckBoxallJF, IdRadioJTF,
                         IdTzhouqi, IdStart, IdButtonstup, IdButtonopen, IdButtonsave};
    HWND at = descendant(window, order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        at = ::GetNextDlgTabItem(window, at, FALSE);
        ASSERT_EQ(::GetDlgCtrlID(at), order[i]) << "step " << i;
    }
}

// Replaces a box's text as typing or a paste does, with the change event a write lacks.
void typeInto(HWND box, const wchar_t* text) {
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    ::SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

void dispatchFor(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < milliseconds) {
        for (MSG msg; ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    }
}

// Dispatches the waiting messages until `done` holds, for up to `bound` milliseconds: a busy
// machine takes longer, never gives another result.
template <class Done>
bool dispatchUntil(Done done, DWORD bound = 50000) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start >= bound) return false;
        dispatchFor(10);
    }
    return true;
}

// A start clicked while a batch step handles the waiting messages waits for that step and runs
// after it: run inside it, it would find the step still running and wait again, for ever, and
// the window would answer nothing more.
TEST_F(Win32Window, StartClickedDuringABatchStepRunsAfterTheStep) {
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 1200 && !done; ++i) ::Sleep(100);
        if (done) return;
        std::fprintf(stderr, "FAILED: the window stopped answering after a start clicked during a step\n");
        std::fflush(stderr);
        std::_Exit(1);
    });
    dispatchFor(200);  // what the window posted itself at its start
    const HWND start = descendant(window, IdStart);
    typeInto(descendant(window, IdTzhouqi), L"100000");
    typeInto(descendant(window, IdMemoHZ), L"万伪");
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IdStart, BN_CLICKED), reinterpret_cast<LPARAM>(start));
    const HWND result = descendant(window, IdMemoEND);
    dispatchUntil([&] { return textOf(result) == L"萬伪"; });  // the result box shown
    EXPECT_EQ(textOf(result), L"萬伪") << "the start applies the first entry";
    // A tick, and a second start that the tick's step finds waiting as it handles messages.
    ::PostMessageW(window, WM_TIMER, 1, 0);
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IdStart, BN_CLICKED), reinterpret_cast<LPARAM>(start));
    typeInto(descendant(window, IdMemoHZ), L"万兽");  // the second start converts this
    dispatchUntil([&] { return textOf(result) == L"萬兽"; });
    EXPECT_EQ(textOf(result), L"萬兽") << "the second start ran after the step";
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IdButtonstup, BN_CLICKED),
                   reinterpret_cast<LPARAM>(descendant(window, IdButtonstup)));
    done = true;
    watchdog.join();
}

// A long immediate pass spends no more than a tenth of its time showing its result box (showing
// a long text costs Wine's edit control a good part of a second each time), and shows the whole
// result once it ends. The showings are timed at the box.
WNDPROC resultBoxProcedure = nullptr;
std::vector<double> resultBoxShowings;  // seconds each
LRESULT CALLBACK timeShowings(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message != WM_SETTEXT) return ::CallWindowProcW(resultBoxProcedure, hwnd, message, w, l);
    const auto started = std::chrono::steady_clock::now();
    const LRESULT done = ::CallWindowProcW(resultBoxProcedure, hwnd, message, w, l);
    resultBoxShowings.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return done;
}

TEST_F(Win32Window, LongImmediatePassSpendsAtMostATenthOfItsTimeShowingTheResult) {
    dispatchFor(200);  // what the window posted itself at its start
    const HWND result = descendant(window, IdMemoEND);
    std::wstring text;
    while (text.size() < 300000) text += L"简体中文，国家的发展。\r\n";
    typeInto(descendant(window, IdMemoHZ), text.c_str());
    resultBoxProcedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(result, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(timeShowings)));
    resultBoxShowings.clear();
    const auto started = std::chrono::steady_clock::now();
    // Handled at once: the pass runs inside, pumping messages, and ends shown.
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IdButtonhtop, BN_CLICKED),
                   reinterpret_cast<LPARAM>(descendant(window, IdButtonhtop)));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ::SetWindowLongPtrW(result, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(resultBoxProcedure));
    // Each showing is followed by nine times its cost without one, but for the last (the whole
    // result, at once): the ones between the first (whose cost is known only once it is shown)
    // and the last take a tenth of the time at most.
    double between = 0;
    for (std::size_t i = 1; i + 1 < resultBoxShowings.size(); ++i) between += resultBoxShowings[i];
    EXPECT_LE(between, took / 8 + 0.1) << resultBoxShowings.size() << " showings in " << took << " s";
    EXPECT_EQ(::GetWindowTextLengthW(result), static_cast<int>(text.size()));
    EXPECT_EQ(textOf(result).substr(0, 13), L"簡體中文，國家的發展。\r\n");
}

}  // namespace
