// The program block on Windows: the common controls, the main window, the message loop.
#include <windows.h>

#include <commctrl.h>

#include "win32/Unit1.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);
    TForm1 Form1(instance);
    return Form1.run(show);
}
