#pragma once

#include <windows.h>

#include <string_view>

// The banner's JPEG decoded by the Windows Imaging Component into a bitmap for a static
// control, scaled to width x height pixels where the screen's scale asks for another size;
// throws tesmadil::Error when it cannot be.
HBITMAP bannerBitmap(std::string_view jpeg, unsigned width, unsigned height);
