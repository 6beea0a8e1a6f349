/*
 * A Win32 window that builds the form laid out in formLayout. The constructor registers the main
 * class and a class for the tab sheets, sizes the window for the monitor's DPI, builds each
 * control from its layout entry and then runs the form's FormCreate. Messages flow from run's
 * loop, or from dispatchWaiting while a handler pumps, through windowProc and handle to command,
 * which calls into form_ through runHandler; runHandler counts nested handlers, so held clicks and
 * a noted quit wait until the outermost one ends. GbkBox keeps a box's text as converted bytes and
 * shows writes to paced boxes later, from a frame timer. Placed keeps each control's design
 * rectangle for applyScale.
 */
#include "win32/Unit1.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "core/Errors.h"
#include "core/encoding/WindowsText.h"
#include "core/form/DefaultHandler.h"
#include "core/form/FailureText.h"
#include "core/form/FormLayout.h"
#include "data/EmbeddedResources.h"
#include "win32/Banner.h"
#include "win32/WideText.h"

namespace {

// Registered by the constructor; kPageClass is the class of both tab sheets.
const wchar_t* const kWindowClass = L"TesmadilTForm1";
const wchar_t* const kPageClass = L"TesmadilTabSheet";
// Posted by deferClick; run and dispatchWaiting hold it back while a handler runs, counting it in
// heldClicks_ instead.
constexpr UINT kDeferredClick = WM_APP + 1;
// kTimerId drives the form's TimerTimer at the interval set through setTimerInterval;
// kFrameTimerId is the 15 ms timer that shows paced boxes' text.
constexpr UINT_PTR kTimerId = 1;
constexpr UINT_PTR kFrameTimerId = 2;

using tesmadil::ControlName;
using tesmadil::LayoutRect;
namespace formLayout = tesmadil::formLayout;

// The controls' styles, by kind.
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kLabel = kShown | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kPushButton = kShown | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLine = kShown | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// ES_WANTRETURN lets Enter make a new line in the memos instead of going to the dialog key
// handling.
constexpr DWORD kMemo = kShown | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
// LBS_NOTIFY makes the lists send their notifications; LBS_NOINTEGRALHEIGHT keeps the designed
// height instead of rounding it to whole rows.
constexpr DWORD kList = kShown | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;

// The window class of each kind of control.
const wchar_t* windowClassOf(tesmadil::ControlKind kind) {
    // Label, Picture and Link share the static class; only the style each one is built with sets
    // them apart.
    switch (kind) {
    case tesmadil::ControlKind::Label:
    case tesmadil::ControlKind::Picture:
    case tesmadil::ControlKind::Link:
        return L"Static";
    case tesmadil::ControlKind::Tabs:
        return WC_TABCONTROLW;
    case tesmadil::ControlKind::Memo:
    case tesmadil::ControlKind::Field:
        return L"Edit";
    case tesmadil::ControlKind::Button:
    case tesmadil::ControlKind::Radio:
    case tesmadil::ControlKind::CheckBox:
    case tesmadil::ControlKind::Group:
        return L"Button";
    case tesmadil::ControlKind::List:
        return L"ListBox";
    case tesmadil::ControlKind::StatusBar:
        return STATUSCLASSNAMEW;
    }
    // Reached only for a value outside the enum's cases.
    return L"Static";
}

std::wstring wide(std::string_view utf8) {
    return tesmadil::windows::wideFromUtf8(utf8);
}

// The tab sheets: containers inside the tab control, which hand their controls' notifications
// to the main window.
LRESULT CALLBACK pageProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_SETCURSOR:
        // Sent on to the top-level window, whose handle() knows the controls by their handles; for
        // the colour messages the main window's brush comes back as the result.
        return ::SendMessageW(::GetAncestor(hwnd, GA_ROOT), message, w, l);
    default:
        return ::DefWindowProcW(hwnd, message, w, l);
    }
}

// "description|pattern|..." as the dialogs take it: each separated by a NUL, two at the end.
std::wstring dialogFilter(const char* pairs) {
    // Example: "Text|*.txt|All|*.*" becomes Text, *.txt, All and *.* each ended by a NUL, with one
    // more NUL closing the list.
    std::wstring filter = tesmadil::windows::wideFromUtf8(pairs);
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    filter.append(2, L'\0');
    return filter;
}

bool isPushButton(HWND hwnd) {
    // Sixteen characters are enough for the names compared here; a longer class name is cut short
    // and then compares unequal.
    wchar_t kind[16] = {};
    ::GetClassNameW(hwnd, kind, 16);
    if (::lstrcmpiW(kind, L"Button") != 0) return false;
    // BS_TYPEMASK isolates the button's type, so check boxes, radios and group boxes, which are
    // also of class Button, give false.
    const LONG type = ::GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool isEdit(HWND hwnd) {
    wchar_t kind[16] = {};
    ::GetClassNameW(hwnd, kind, 16);
    return ::lstrcmpiW(kind, L"Edit") == 0;
}

// Keys the window gives its controls as the platform's dialogs do, and two more: Enter presses
// the focused button, Ctrl+A selects a box's whole text.
bool handleKey(HWND window, MSG& msg) {
    if (msg.message == WM_KEYDOWN) {
        const HWND focus = ::GetFocus();
        if (msg.wParam == VK_RETURN && focus && isPushButton(focus)) {
            ::SendMessageW(focus, BM_CLICK, 0, 0);
            // Returning true keeps the key from TranslateMessage and IsDialogMessage, so it is not
            // handled twice.
            return true;
        }
        // Tab leaves a box with several lines too (its text takes no tabs), Shift+Tab backwards.
        if (msg.wParam == VK_TAB && !(::GetKeyState(VK_CONTROL) & 0x8000) && focus && isEdit(focus)) {
            const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
            // GetNextDlgTabItem walks the WS_TABSTOP controls and enters the sheets, which carry
            // WS_EX_CONTROLPARENT like the tab control.
            if (const HWND next = ::GetNextDlgTabItem(window, focus, back)) ::SetFocus(next);
            return true;
        }
        // An end of -1 in EM_SETSEL runs the selection through the last character.
        if (msg.wParam == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000) && focus && isEdit(focus)) {
            ::SendMessageW(focus, EM_SETSEL, 0, -1);
            return true;
        }
    }
    // Other messages get the dialog keys IsDialogMessage gives, such as Tab, arrows among radios
    // and Escape; true means the message was used up there.
    return ::IsDialogMessageW(window, &msg) != 0;
}

// The dots per inch of the window's monitor, through the calls of Windows 10 where it has them,
// else the screen's.
int windowDpi(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    // Looked up at run time, so the program still starts where user32 lacks the call; a zero
    // result also falls back to the screen's.
    if (const auto call = reinterpret_cast<GetDpiForWindowCall>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"))))
        if (const UINT dpi = call(window)) return static_cast<int>(dpi);
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // 96 is the designed scale, used when the device reports nothing.
    return dpi > 0 ? dpi : 96;
}

// The window's size for a client area, with its frame at the monitor's scale.
void adjustFrame(RECT& frame, DWORD style, DWORD extended, int dpi) {
    using AdjustCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    // Looked up at run time like GetDpiForWindow; without it, or if it fails, the frame is
    // measured at the system's scale.
    if (const auto call = reinterpret_cast<AdjustCall>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi"))))
        if (call(&frame, style, FALSE, extended, static_cast<UINT>(dpi))) return;
    ::AdjustWindowRectEx(&frame, style, FALSE, extended);
}

}  // namespace

const std::string& GbkBox::bytes() {
    if (!known_) {
        // Read and converted only while known_ is false; later calls return the kept bytes.
        const int length = ::GetWindowTextLengthW(hwnd);
        // One more character than the length leaves room for GetWindowTextW's closing NUL; the
        // string is then cut to the count it copied.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), length + 1)));
        bytes_ = gbkFromWide(text);
        known_ = true;
    }
    return bytes_;
}

void GbkBox::setBytes(std::string_view bytes) {
    // Writing the text the box holds changes nothing and raises no change event.
    if (bytes == this->bytes()) return;
    // The bytes are kept as written, also those the box shows as U+FFFD; its change event
    // comes inside the write and sees them.
    bytes_.assign(bytes);
    known_ = true;
    // A paced box is not written now: the first write since the last flush calls paced() to ask
    // for a frame, and flush does the showing.
    if (paced) {
        ++revision_;
        if (!unshown_) {
            paced();
            // Ten times a second at most, as the Qt window shows a long pass's progress.
            if (costly) due_ = std::max(due_, std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
        }
        // Later writes before a flush only replace bytes_, so the box shows just the last of them.
        unshown_ = true;
        return;
    }
    // writing_ is true only while the box's own write runs, the span in which its change event
    // arrives.
    writing_ = true;
    ::SetWindowTextW(hwnd, wideFromGbk(bytes).c_str());
    writing_ = false;
    ++revision_;
}

bool GbkBox::flush(bool now) {
    // Nothing waiting counts as shown.
    if (!unshown_) return true;
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // A costly box waits until due_ unless now forces it; false tells the caller to try again on a
    // later frame.
    if (costly && !now && started < due_) return false;
    unshown_ = false;
    writing_ = true;
    ::SetWindowTextW(hwnd, wideFromGbk(bytes_).c_str());
    writing_ = false;
    const auto ended = Clock::now();
    // The next write waits nine times as long as this one took, keeping writing near a tenth of
    // the time: a 20 ms write sets due_ 180 ms after it ends.
    due_ = ended + 9 * (ended - started);
    return true;
}

// Controls are built only after dpi_ is known, since control() scales each rectangle with it.
TForm1::TForm1(HINSTANCE instance) : instance_(instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    // Icon resource 1 is loaded twice, at the default large size and at the small-icon size, one
    // for each of the class's icons.
    icon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    smallIcon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hIcon = icon_;
    windowClass.hIconSm = smallIcon_;
    ::RegisterClassExW(&windowClass);
    WNDCLASSEXW pageClass{};
    pageClass.cbSize = sizeof pageClass;
    pageClass.lpfnWndProc = pageProc;
    pageClass.hInstance = instance;
    pageClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    pageClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    pageClass.lpszClassName = kPageClass;
    ::RegisterClassExW(&pageClass);

    // A fixed single border: the system menu and minimise, no maximise, no resizing.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    const auto& layout = formLayout::window();
    // this goes in as the creation parameter, which windowProc stores on WM_NCCREATE.
    hwnd_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, wide(layout.title).c_str(), style, CW_USEDEFAULT,
                              CW_USEDEFAULT, layout.clientWidth, layout.clientHeight, nullptr, nullptr, instance, this);
    // The designed pixels are at 96 dots per inch: the window is drawn at its monitor's scale,
    // at start and when moved to a monitor of another (the manifest says it does so).
    dpi_ = windowDpi(hwnd_);
    // The client size is the layout's through scaled, and the frame is added to it at the same
    // scale.
    RECT frame{0, 0, scaled(layout.clientWidth), scaled(layout.clientHeight)};
    adjustFrame(frame, style, WS_EX_CONTROLPARENT, dpi_);
    // At its place, moved in as far as needed to be whole on its monitor's work area.
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    POINT at{scaled(layout.left), scaled(layout.top)};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        // Clamped into the work area; when the window is wider than the area, the left edge wins
        // because max is applied last. Example: work area 0 to 1920, width 800, x 1500 gives
        // min(1500, 1120) = 1120.
        at.x = std::max(work.left, std::min<LONG>(at.x, work.right - width));
        at.y = std::max(work.top, std::min<LONG>(at.y, work.bottom - height));
    }
    ::SetWindowPos(hwnd_, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // A shared system brush, returned for the statics' background in handle() and not deleted.
    face_ = ::GetSysColorBrush(COLOR_BTNFACE);
    buildControls();
    // Through runHandler, a failure reported while FormCreate runs reaches reportFailure.
    runHandler([this] { form_.FormCreate(); });
}

TForm1::~TForm1() {
    // The window and its children go first, then the fonts and the banner they were using.
    if (hwnd_) ::DestroyWindow(hwnd_);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(font12_), static_cast<HGDIOBJ>(font14_),
                           static_cast<HGDIOBJ>(banner_)})
        if (object) ::DeleteObject(object);
}

// Makes one control from its layout entry, inside the window or its tab's sheet, at the scaled
// design rectangle. It is recorded in placed_ for applyScale and in byName_ for layoutOf; the
// sheets must exist before any control of a tab area.
HWND TForm1::control(ControlName name, DWORD style, int id) {
    const auto& entry = formLayout::control(name);
    const wchar_t* const kind = windowClassOf(entry.kind);
    const HWND parent = entry.area == tesmadil::ControlArea::ConversionTab   ? tab1_.front()
                        : entry.area == tesmadil::ControlArea::DictionaryTab ? tab2_.front()
                                                                             : hwnd_;
    DWORD extended = 0;
    // Edits get the sunken client edge in place of a flat border.
    if (style & WS_BORDER && ::lstrcmpiW(kind, L"Edit") == 0) {
        style &= ~WS_BORDER;
        extended = WS_EX_CLIENTEDGE;
    }
    const LayoutRect& at = entry.rect;
    HWND made = ::CreateWindowExW(extended, kind, wide(entry.caption).c_str(), style | WS_CHILD, scaled(at.left),
                                  scaled(at.top), scaled(at.width), scaled(at.height), parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    // A control whose font size differs from the window's gets font14_; the flag is kept so
    // applyScale gives it the same font again.
    const bool large = entry.fontPixels != formLayout::window().fontPixels;
    ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(large ? font14_ : font12_), FALSE);
    // The unscaled rectangle is kept, so each rescale starts from the design and rounding does not
    // build up.
    placed_.push_back({made, RECT{at.left, at.top, at.left + at.width, at.top + at.height}, large});
    byName_[static_cast<std::size_t>(name)] = made;
    return made;
}

const tesmadil::ControlLayout* TForm1::layoutOf(HWND hwnd) const {
    // byName_ is indexed like formLayout::controls(), so the position found is the control's
    // entry; a null handle never matches, so unmade slots stay out.
    for (std::size_t i = 0; i < byName_.size(); ++i)
        if (byName_[i] == hwnd && hwnd) return &formLayout::controls()[i];
    return nullptr;
}

HFONT TForm1::songti(int pixels) const {
    // A negative height asks for the characters' height, not the cell's, in pixels at the current
    // scale.
    return ::CreateFontW(-scaled(pixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, L"SimSun");
}

// New fonts are made before any control gets them, and the old ones are deleted only after every
// control, the sheets and Label3's measure have switched to the new ones.
void TForm1::applyScale(int dpi) {
    dpi_ = dpi;
    const HFONT old12 = font12_, old14 = font14_;
    makeFonts();
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font12_), FALSE);
    for (const Placed& control : placed_) {
        const RECT& at = control.designed;
        ::SetWindowPos(control.hwnd, nullptr, scaled(at.left), scaled(at.top), scaled(at.right - at.left),
                       scaled(at.bottom - at.top), SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(control.large ? font14_ : font12_), TRUE);
    }
    // The sheets, list rows, status panels, Label3 and banner take scaled sizes not kept in
    // placed_, so each is redone here.
    placeSheets();
    scaleListsAndPanels();
    ::SendMessageW(StatusBar, WM_SIZE, 0, 0);
    fitLabel3();
    showBanner();
    ::DeleteObject(old12);
    ::DeleteObject(old14);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void TForm1::placeSheets() {
    const LayoutRect& tabs = formLayout::control(ControlName::PageControl1).rect;
    // TabCtrl_AdjustRect with FALSE shrinks the tab control's rectangle to its display area below
    // the tab row; the sheets fill exactly that.
    RECT page{0, 0, scaled(tabs.width), scaled(tabs.height)};
    TabCtrl_AdjustRect(PageControl1, FALSE, &page);
    for (HWND sheet : {tab1_.front(), tab2_.front()}) {
        ::SetWindowPos(sheet, nullptr, page.left, page.top, page.right - page.left, page.bottom - page.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(sheet, WM_SETFONT, reinterpret_cast<WPARAM>(font12_), FALSE);
    }
}

void TForm1::showBanner() {
    // Through runHandler a banner that cannot be made is reported, and banner_ keeps the old
    // bitmap; the old one is deleted only after Image1 holds the new.
    runHandler([this] {
        const HBITMAP old = banner_;
        const LayoutRect& at = formLayout::control(ControlName::Image1).rect;
        banner_ = bannerBitmap(tesmadil::embeddedResources().load("Banner", "jpeg"),
                               static_cast<unsigned>(scaled(at.width)), static_cast<unsigned>(scaled(at.height)));
        ::SendMessageW(Image1, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner_));
        if (old) ::DeleteObject(old);
    });
}

void TForm1::fitLabel3() {
    // The label is as wide as its caption, and no narrower than designed.
    const LayoutRect& designed = formLayout::control(ControlName::Label3).rect;
    // Measured with font12_, the font the label draws with.
    const HDC dc = ::GetDC(Label3);
    const HGDIOBJ old = ::SelectObject(dc, font12_);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, label3Caption_.c_str(), static_cast<int>(label3Caption_.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(Label3, dc);
    ::SetWindowPos(Label3, nullptr, 0, 0, std::max<LONG>(size.cx, scaled(designed.width)), scaled(designed.height),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::makeFonts() {
    // 宋体, 12 pixels; the result box 14.
    font12_ = songti(formLayout::window().fontPixels);
    font14_ = songti(formLayout::control(ControlName::MemoEND).fontPixels);
}

void TForm1::scaleListsAndPanels() {
    for (HWND list : {ListBoxjdic, ListBoxFdic})
        ::SendMessageW(list, LB_SETITEMHEIGHT, 0, scaled(formLayout::window().listItemHeight));
    const auto& widths = formLayout::window().panelWidths;
    // Right edges of the panels: the first ends at widths[0], the second at their sum, -1 runs the
    // third to the bar's end; widths 200 and 300 give edges 200 and 500 before scaling.
    int parts[] = {scaled(widths[0]), scaled(widths[0] + widths[1]), -1};
    ::SendMessageW(StatusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
}

void TForm1::buildControls() {
    // Fonts come first, since control() hands them to each control it makes.
    makeFonts();
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font12_), FALSE);
    buildBannerAndLink();
    buildTabs();
    buildConversionTab();
    buildDictionaryTab();
    buildFoot();
    // Label3 lies under the tab control, which covers nearly all of it.
    ::SetWindowPos(Label3, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Only EditJT, EditFT and MemoEND are paced; MemoHZ, Tzhouqi and num are written to their
    // controls at once.
    paceFields();
    // Set after the change events can reach the window.
    for (auto [box, name] : {std::pair{&MemoHZ, ControlName::MemoHZ}, std::pair{&Tzhouqi, ControlName::Tzhouqi}})
        box->setBytes(formLayout::control(name).startText);
}

void TForm1::buildBannerAndLink() {
    // Made first, so the tab control covers it.
    Label3 = control(ControlName::Label3, kLabel | WS_CLIPSIBLINGS, IdStatic);
    // SS_NOTIFY makes the picture send STN_CLICKED, which command() turns into Image1Click.
    Image1 = control(ControlName::Image1, kShown | SS_BITMAP | SS_NOTIFY, IdImage1);
    // Made after Image1, which the bitmap is sent to.
    showBanner();
    Label7 = control(ControlName::Label7, kLabel | SS_NOTIFY, IdLabel7);
}

void TForm1::buildTabs() {
    // WS_EX_CONTROLPARENT, added after creation, lets Tab and the dialog keys go into the sheets
    // inside the tab control.
    PageControl1 = control(ControlName::PageControl1, kShown | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                           IdPageControl1);
    ::SetWindowLongW(PageControl1, GWL_EXSTYLE,
                     ::GetWindowLongW(PageControl1, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    const auto& captions = formLayout::window().tabCaptions;
    // Two tabs, one for each of tab1_ and tab2_.
    for (int index = 0; index < 2; ++index) {
        std::wstring caption = wide(captions[static_cast<std::size_t>(index)]);
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = caption.data();
        TabCtrl_InsertItem(PageControl1, index, &tab);
    }
    const auto sheet = [&](bool visible) {
        return ::CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"",
                                 WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), 0, 0, 0, 0,
                                 PageControl1, nullptr, instance_, nullptr);
    };
    // The first sheet shows at start, to match the first tab selected.
    tab1_ = {sheet(true)};
    tab2_ = {sheet(false)};
    placeSheets();
}

void TForm1::buildConversionTab() {
    // Made in their tab order, each box's label just before it: screen readers name a box by
    // the label ahead of it.
    Label1 = control(ControlName::Label1, kLabel, IdStatic);
    MemoHZ.hwnd = control(ControlName::MemoHZ, kMemo, IdMemoHZ);
    Label2 = control(ControlName::Label2, kLabel, IdStatic);
    MemoEND.hwnd = control(ControlName::MemoEND, kMemo, IdMemoEND);
    Buttonhtop = control(ControlName::Buttonhtop, kPushButton, IdButtonhtop);
    Label4 = control(ControlName::Label4, kLabel, IdStatic);
    EditJT.hwnd = control(ControlName::EditJT, kLine, IdEditJT);
    Label5 = control(ControlName::Label5, kLabel, IdStatic);
    EditFT.hwnd = control(ControlName::EditFT, kLine, IdEditFT);
    CheckBoxallJF = control(ControlName::CheckBoxallJF, kShown | WS_TABSTOP | BS_AUTOCHECKBOX, IdCheckBoxallJF);
    // WS_GROUP on the first radio starts the group the arrow keys move within; num's WS_GROUP
    // closes it after the second.
    RadioButtonJTF = control(ControlName::RadioButtonJTF, kShown | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                             IdRadioJTF);
    RadioButtonFTJ = control(ControlName::RadioButtonFTJ, kShown | BS_AUTORADIOBUTTON, IdRadioFTJ);
    // num is made hidden.
    num.hwnd = control(ControlName::num, (kLine & ~WS_VISIBLE) | WS_GROUP, IdNum);
    Label6 = control(ControlName::Label6, kLabel, IdStatic);
    Tzhouqi.hwnd = control(ControlName::Tzhouqi, kLine, IdTzhouqi);
    start = control(ControlName::start, kPushButton, IdStart);
    Buttonstup = control(ControlName::Buttonstup, kPushButton, IdButtonstup);
    Buttonopen = control(ControlName::Buttonopen, kPushButton, IdButtonopen);
    Buttonsave = control(ControlName::Buttonsave, kPushButton, IdButtonsave);
    // The boxes take text of any length; the fields' own limit is the control's default.
    for (HWND box : {MemoHZ.hwnd, MemoEND.hwnd}) ::SendMessageW(box, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    for (HWND choice : {RadioButtonJTF, RadioButtonFTJ, CheckBoxallJF})
        if (layoutOf(choice)->checked) ::SendMessageW(choice, BM_SETCHECK, BST_CHECKED, 0);
}

void TForm1::buildDictionaryTab() {
    GroupBoxJ = control(ControlName::GroupBoxJ, kShown | BS_GROUPBOX, IdStatic);
    ListBoxjdic = control(ControlName::ListBoxjdic, kList, IdListBoxjdic);
    GroupBoxF = control(ControlName::GroupBoxF, kShown | BS_GROUPBOX, IdStatic);
    ListBoxFdic = control(ControlName::ListBoxFdic, kList, IdListBoxFdic);
}

void TForm1::buildFoot() {
    Buttonclose = control(ControlName::Buttonclose, kPushButton, IdButtonclose);
    Buttonabout = control(ControlName::Buttonabout, kPushButton, IdButtonabout);
    StatusBar = control(ControlName::StatusBar, kShown, IdStatusBar);
    scaleListsAndPanels();
    ::SendMessageW(StatusBar, SB_SETTEXTW, 2,
                   reinterpret_cast<LPARAM>(wide(formLayout::window().versionPanel).c_str()));
}

void TForm1::paceFields() {
    for (GbkBox* field : {&EditJT, &EditFT, &MemoEND})
        field->paced = [this] { ::SetTimer(hwnd_, kFrameTimerId, 15, nullptr); };
    // Only MemoEND's writes are spaced out by due_.
    MemoEND.costly = true;
}

int TForm1::run(int show) {
    ::ShowWindow(hwnd_, show);
    ::UpdateWindow(hwnd_);
    MSG msg;
    // GetMessageW gives 0 on WM_QUIT and -1 on failure; both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A deferred click arriving while a handler pumps is counted instead of run; runHandler
        // posts it again once the last handler ends.
        if (msg.message == kDeferredClick && msg.hwnd == hwnd_ && handlers_ > 0) {
            ++heldClicks_;
            continue;
        }
        if (handleKey(hwnd_, msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // WM_QUIT's wParam is the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

LRESULT CALLBACK TForm1::windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE carries the this passed to CreateWindowExW; kept in GWLP_USERDATA, it lets each
    // later message reach the object.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        form->hwnd_ = hwnd;  // messages come before CreateWindowExW returns
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before WM_NCCREATE find no object and go to the default procedure.
    return form ? form->handle(message, w, l) : ::DefWindowProcW(hwnd, message, w, l);
}

LRESULT TForm1::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        command(LOWORD(w), HIWORD(w));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(l);
        // The tab control does not show or hide the sheets itself; showTab does it on each change
        // of tab.
        if (header->hwndFrom == PageControl1 && header->code == TCN_SELCHANGE)
            showTab(TabCtrl_GetCurSel(PageControl1));
        return 0;
    }
    case WM_TIMER:
        if (w == kTimerId) runHandler([this] { form_.TimerTimer(); });
        // A frame tick flushes without forcing, so MemoEND may wait for its due time.
        if (w == kFrameTimerId) flushFields(false);
        return 0;
    case kDeferredClick:
        // One queued click for each posted message.
        if (!deferred_.empty()) {
            // Moved out and erased before running, so a handler that calls deferClick adds to the
            // queue without disturbing this click.
            const std::function<void()> click = std::move(deferred_.front());
            deferred_.erase(deferred_.begin());
            runHandler(click);
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(w);
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        // Only statics with a colour in their layout entry change their text colour; returning
        // face_ paints every static's background in the face colour.
        if (const auto* entry = layoutOf(reinterpret_cast<HWND>(l)); entry && entry->textColour)
            ::SetTextColor(dc, RGB(entry->textColour->red, entry->textColour->green, entry->textColour->blue));
        return reinterpret_cast<LRESULT>(face_);
    }
    case WM_SETCURSOR:
        // wParam names the window under the mouse, and sheets forward this through pageProc. Help
        // gets the help cursor, any other non-arrow cursor the hand.
        if (const auto* entry = layoutOf(reinterpret_cast<HWND>(w));
            entry && entry->cursor != tesmadil::ControlCursor::Arrow) {
            ::SetCursor(::LoadCursorW(nullptr, entry->cursor == tesmadil::ControlCursor::Help ? IDC_HELP : IDC_HAND));
            // TRUE keeps DefWindowProc from setting the class cursor over it.
            return TRUE;
        }
        break;
    case WM_DPICHANGED: {
        // Moved to a monitor of another scale: drawn at its scale, where the system suggests.
        applyScale(HIWORD(w));
        const RECT* suggested = reinterpret_cast<const RECT*>(l);
        ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        // The window stays as it is; a quit is posted. A handler pumping messages meanwhile
        // runs to its end before the program exits.
        ::PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd_, message, w, l);
}

void TForm1::command(int id, int code) {
    switch (id) {
    case IdButtonhtop:
        if (code == BN_CLICKED) runHandler([this] { form_.ButtonhtopClick(); });
        break;
    case IdStart:
        if (code == BN_CLICKED) runHandler([this] { form_.startClick(); });
        break;
    case IdButtonstup:
        if (code == BN_CLICKED) runHandler([this] { form_.ButtonstupClick(); });
        break;
    case IdButtonopen:
        if (code == BN_CLICKED) runHandler([this] { form_.ButtonopenClick(); });
        break;
    case IdButtonsave:
        if (code == BN_CLICKED) runHandler([this] { form_.ButtonsaveClick(); });
        break;
    case IdButtonclose:
        // Close goes through WM_CLOSE, the same path as the caption's close button.
        if (code == BN_CLICKED) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        break;
    case IdButtonabout:
        if (code == BN_CLICKED) runHandler([this] { form_.ButtonaboutClick(); });
        break;
    case IdImage1:
        if (code == STN_CLICKED) runHandler([this] { form_.Image1Click(); });
        break;
    case IdLabel7:
        if (code == STN_CLICKED) runHandler([this] { form_.Label7Click(); });
        break;
    case IdMemoHZ:
    case IdMemoEND:
    case IdEditJT:
    case IdEditFT:
    case IdTzhouqi:
    case IdNum:
        if (code == EN_CHANGE) {
            // The id picks the box told of its change; num's change also runs numChange.
            GbkBox* boxes[] = {&MemoHZ, &MemoEND, &EditJT, &EditFT, &Tzhouqi, &num};
            const int ids[] = {IdMemoHZ, IdMemoEND, IdEditJT, IdEditFT, IdTzhouqi, IdNum};
            for (int i = 0; i < 6; ++i)
                if (ids[i] == id) boxes[i]->changed();
            if (id == IdNum) runHandler([this] { form_.numChange(); });
        }
        break;
    default:
        break;
    }
}

void TForm1::showTab(int index) {
    ::ShowWindow(tab1_.front(), index == 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(tab2_.front(), index == 1 ? SW_SHOW : SW_HIDE);
}

// handlers_ counts nesting, as a handler pumping messages can start another. Only when the
// outermost ends are held clicks posted again, one message each, and a quit noted by
// dispatchWaiting posted again.
void TForm1::runHandler(const std::function<void()>& handler) {
    ++handlers_;
    tesmadil::runInDefaultHandler(handler, [this](std::string_view message) { reportFailure(message); });
    if (--handlers_ == 0) {
        for (; heldClicks_ > 0; --heldClicks_) ::PostMessageW(hwnd_, kDeferredClick, 0, 0);
        if (quitNoted_) {
            quitNoted_ = false;
            ::PostQuitMessage(0);
        }
    }
}

void TForm1::reportFailure(std::string_view message) {
    const std::wstring text = wideFromGbk(tesmadil::defaultHandlerText(message));
    ::MessageBoxW(hwnd_, text.c_str(), L"Tesmadil", MB_OK | MB_ICONERROR);
}

void TForm1::showMessage(std::string_view text) {
    ::MessageBoxW(hwnd_, wideFromGbk(text).c_str(), L"Tesmadil", MB_OK);
}

// Runs the messages already waiting and returns. WM_QUIT stops it with false and is noted in
// quitNoted_, since once removed here it would not reach run's loop.
bool TForm1::dispatchWaiting() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitNoted_ = true;  // the loop gets it again once the handlers are done
            return false;
        }
        if (msg.message == kDeferredClick && msg.hwnd == hwnd_ && handlers_ > 0) {
            ++heldClicks_;
            continue;
        }
        if (handleKey(hwnd_, msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

void TForm1::pumpMessages() {
    // The result is dropped; a quit is still kept through quitNoted_.
    dispatchWaiting();
}

void TForm1::flushFields(bool now) {
    ::KillTimer(hwnd_, kFrameTimerId);
    EditJT.flush();
    EditFT.flush();
    if (!MemoEND.flush(now)) ::SetTimer(hwnd_, kFrameTimerId, 15, nullptr);
}

void TForm1::passFinished() {
    // What the pass wrote shows now, not a frame later.
    flushFields();
}

void TForm1::clearEntryFields() {
    // Empty bytes; a field already empty is left as it is by setBytes.
    EditJT.setBytes({});
    EditFT.setBytes({});
}

bool TForm1::annotateChecked() {
    return ::SendMessageW(CheckBoxallJF, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool TForm1::jtfChecked() {
    return ::SendMessageW(RadioButtonJTF, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool TForm1::ftjChecked() {
    return ::SendMessageW(RadioButtonFTJ, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TForm1::setStatus(std::string_view text) {
    // An unchanged text skips the conversion and the status bar's repaint.
    if (text == statusText_) return;
    statusText_.assign(text);
    ::SendMessageW(StatusBar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(wideFromGbk(text).c_str()));
}

void TForm1::setCursorText(std::string_view text) {
    // num is not paced, so the text reaches the control at once and its change notification comes
    // to command().
    num.setBytes(text);
}

void TForm1::setTimerEnabled(bool enabled) {
    // Setting the same state again does nothing, so a running timer is not restarted.
    if (enabled == timerEnabled_) return;
    timerEnabled_ = enabled;
    updateTimer();
}

void TForm1::setTimerInterval(std::uint32_t milliseconds) {
    if (milliseconds == timerInterval_) return;
    timerInterval_ = milliseconds;
    updateTimer();
}

void TForm1::updateTimer() {
    ::KillTimer(hwnd_, kTimerId);
    // A zero interval leaves the timer stopped even when enabled.
    if (timerEnabled_ && timerInterval_ > 0) ::SetTimer(hwnd_, kTimerId, timerInterval_, nullptr);
}

std::filesystem::path TForm1::userDataFolder() {
    // The user's history folder, where the program has always put its lists.
    wchar_t folder[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the folder when it is missing; any other result than S_OK gives an
    // empty path.
    if (::SHGetFolderPathW(nullptr, CSIDL_HISTORY | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return {};
    return std::filesystem::path(folder);
}

void TForm1::showLists(const std::vector<std::string>& simplified,
                       const std::vector<std::string>& traditional) {
    // Redraw is off while each list is refilled, and LB_INITSTORAGE reserves room ahead at 8 bytes
    // of text per item, so a long list fills in one pass and paints once.
    for (const auto& [list, items] : {std::pair{ListBoxjdic, &simplified}, std::pair{ListBoxFdic, &traditional}}) {
        ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
        ::SendMessageW(list, LB_INITSTORAGE, items->size(), items->size() * 8);
        for (const std::string& item : *items)
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wideFromGbk(item).c_str()));
        ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(list, nullptr, TRUE);
    }
}

void TForm1::showDictionarySize(std::string_view label3, std::string_view groupJ,
                                std::string_view groupF, std::string_view panel0) {
    // Kept so fitLabel3 can measure it again after a change of scale.
    label3Caption_ = wideFromGbk(label3);
    ::SetWindowTextW(Label3, label3Caption_.c_str());
    fitLabel3();
    ::SetWindowTextW(GroupBoxJ, wideFromGbk(groupJ).c_str());
    ::SetWindowTextW(GroupBoxF, wideFromGbk(groupF).c_str());
    ::SendMessageW(StatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wideFromGbk(panel0).c_str()));
}

std::optional<std::filesystem::path> TForm1::runOpenDialog() {
    const std::wstring filter = dialogFilter(tesmadil::kOpenTypes);
    // The last chosen name is offered again; the buffer holds 32768 characters so long paths fit,
    // and the dialog writes into it in place.
    std::wstring file = lastOpen_;
    file.resize(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = hwnd_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // A name that does not exist is taken: opening it then fails and says so.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
    // Cut at the first NUL, leaving the chosen name without the buffer's padding.
    file.resize(file.find(L'\0'));
    lastOpen_ = file;
    return std::filesystem::path(file);
}

std::optional<tesmadil::SaveChoice> TForm1::runSaveDialog(int suggestedType) {
    const std::wstring filter = dialogFilter(tesmadil::kSaveTypes);
    std::wstring file = lastSave_;
    file.resize(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = hwnd_;
    dialog.lpstrFilter = filter.c_str();
    // nFilterIndex counts from 1: suggested type t picks filter t+1, and a negative one keeps the
    // filter chosen last; the returned type counts from 0 again.
    dialog.nFilterIndex = static_cast<DWORD>(suggestedType >= 0 ? suggestedType + 1 : lastSaveType_);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // A name typed without an extension gets .txt.
    dialog.lpstrDefExt = L"txt";
    // A file that is there is replaced without asking.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    if (!::GetSaveFileNameW(&dialog)) return std::nullopt;
    file.resize(file.find(L'\0'));
    lastSave_ = file;
    lastSaveType_ = static_cast<int>(dialog.nFilterIndex);
    return tesmadil::SaveChoice{std::filesystem::path(file), static_cast<int>(dialog.nFilterIndex) - 1};
}

bool TForm1::openUrl(std::string_view address) {
    const std::wstring url = tesmadil::windows::wideFromUtf8(address);
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(hwnd_, nullptr, url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW gives a value above 32 on success and an error code of 32 or less otherwise.
    return result > 32;
}

void TForm1::deferClick(std::function<void()> click) {
    // Queued and posted, so the click runs from the message loop after the present handler, not
    // inside it.
    deferred_.push_back(std::move(click));
    ::PostMessageW(hwnd_, kDeferredClick, 0, 0);
}
