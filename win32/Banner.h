#pragma once

#include <windows.h>

#include <string_view>

// The banner's JPEG decoded by the Windows Imaging Component into a bitmap for a static
// control; throws tesmadil::Error when it cannot be.
HBITMAP bannerBitmap(std::string_view jpeg);
