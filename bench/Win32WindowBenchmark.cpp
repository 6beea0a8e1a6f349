// tesmadil.exe's window made in this process (under Wine, on a virtual screen: see
// window_benchmark.sh): the immediate pass over 1,000 characters and over 1 MiB, as a click on
// its button runs it, with how often the result box was written meanwhile and what those
// writes cost. The same texts as the Qt window's benchmark (WindowBenchmark.cpp).
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "SampleText.h"
#include "core/engine/CharDictionary.h"
#include "data/BuiltInTable.h"
#include "win32/Unit1.h"
#include "win32/WideText.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ResultWrites {
    int count = 0;
    double seconds = 0;
} writes;

// Counts and times the result box's WM_SETTEXT: the writes a user sees.
LRESULT CALLBACK countWrites(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    if (message != WM_SETTEXT) return ::DefSubclassProc(hwnd, message, w, l);
    const auto started = Clock::now();
    const LRESULT result = ::DefSubclassProc(hwnd, message, w, l);
    writes.seconds += std::chrono::duration<double>(Clock::now() - started).count();
    ++writes.count;
    return result;
}

// A control among the window's descendants (the boxes sit on a tab sheet).
HWND control(HWND window, int id) {
    struct Find {
        int id;
        HWND found;
    } find{id, nullptr};
    ::EnumChildWindows(
        window,
        [](HWND hwnd, LPARAM l) -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            if (::GetDlgCtrlID(hwnd) != f->id) return TRUE;
            f->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

void pass(HWND window, const char* name, const std::string& gbk) {
    const HWND source = control(window, IdMemoHZ), result = control(window, IdMemoEND);
    const HWND button = control(window, IdButtonhtop);
    // Replaced as a paste replaces it: a multi-line box says nothing of WM_SETTEXT.
    ::SendMessageW(source, EM_SETSEL, 0, -1);
    ::SendMessageW(source, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wideFromGbk(gbk).c_str()));
    writes = {};
    const auto started = Clock::now();
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IdButtonhtop, BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("Windows window under Wine, immediate pass on %s (%zu bytes): %.2f s; the result "
                "box written %d times, %.2f s in those writes; result %d characters\n",
                name, gbk.size(), seconds, writes.count, writes.seconds,
                ::GetWindowTextLengthW(result));
    std::fflush(stdout);
}

}  // namespace

int main() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);
    const tesmadil::CharDictionary& dictionary = tesmadil::builtInTable();
    TForm1 form(instance);
    const HWND window = form.handle();
    ::ShowWindow(window, SW_SHOW);
    ::SetWindowSubclass(control(window, IdMemoEND), countWrites, 1, 0);
    // What the window posted itself at its start (the lists, the sample text) is done first.
    for (MSG msg; ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // 1,000 characters, and 1 MiB: the Qt window's benchmark's texts.
    pass(window, "1,000 characters", tesmadil::bench::sampleText(dictionary, 1000 * 2 - 1000 / 5));
    pass(window, "1 MiB", tesmadil::bench::sampleText(dictionary, 1 << 20));
    return 0;
}
