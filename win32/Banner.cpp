/*
 * Turns the banner's JPEG bytes into a GDI bitmap through the Windows Imaging Component. The bytes
 * are wrapped in a memory stream and decoded. The first frame is scaled with the Fant filter only
 * when its size differs from the one asked for, converted to 32-bit BGR and copied into a top-down
 * DIB section. Each COM object lives in a Held wrapper, so a failure at any step still releases
 * what was made before it and throws tesmadil::Error naming that step. The caller owns the
 * returned bitmap and deletes it.
 */
#include "win32/Banner.h"

#include <shlwapi.h>
#include <wincodec.h>

#include "core/Errors.h"

namespace {

// Releases a COM interface at the end of its scope.
template <class Interface>
struct Held {
    // Filled through out(); a Held that never received an interface releases nothing.
    Interface* p = nullptr;
    ~Held() {
        if (p) p->Release();
    }
    Interface** out() { return &p; }
    Interface* operator->() const { return p; }
};

// Only a failed HRESULT throws; success codes such as S_FALSE pass. The step's words end the
// error's text.
void check(HRESULT result, const char* step) {
    if (FAILED(result)) throw tesmadil::Error(std::string("Cannot show the banner: ") + step);
}

}  // namespace

HBITMAP bannerBitmap(std::string_view jpeg, unsigned width, unsigned height) {
    // The window's thread keeps COM for the rest of the run (the shell's links use it too).
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    Held<IWICImagingFactory> factory;
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())),
          "no imaging component");
    Held<IStream> stream;
    // SHCreateMemStream gives a null pointer rather than an HRESULT on failure, so that case is
    // reported through check by hand.
    stream.p = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(jpeg.data()), static_cast<UINT>(jpeg.size()));
    if (!stream.p) check(E_OUTOFMEMORY, "no memory");
    Held<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()),
          "not a picture it can read");
    Held<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, frame.out()), "no picture in it");
    UINT drawnWidth = 0, drawnHeight = 0;
    check(frame->GetSize(&drawnWidth, &drawnHeight), "its size");
    Held<IWICBitmapScaler> scaler;
    IWICBitmapSource* source = frame.p;
    // Example: a picture of 600x80 asked for at 750x100 goes through the scaler; asked for at
    // 600x80 it is read as it is.
    if (width != drawnWidth || height != drawnHeight) {
        check(factory->CreateBitmapScaler(scaler.out()), "no scaler");
        check(scaler->Initialize(frame.p, width, height, WICBitmapInterpolationModeFant), "its scale");
        source = scaler.p;
    }
    Held<IWICBitmapSource> pixels;
    // Whatever the JPEG's own format, each pixel becomes 4 bytes, which the 32-bit DIB below and
    // the stride of width*4 rely on.
    check(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, source, pixels.out()), "its colours");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!bitmap) check(E_OUTOFMEMORY, "no memory");
    // Stride and buffer size follow the 32-bit top-down DIB: for 750x100 the stride is 3000 bytes
    // and the buffer 300000.
    const HRESULT copied = pixels->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE*>(bits));
    // The bitmap is deleted before throwing, as nothing else holds it yet.
    if (FAILED(copied)) {
        ::DeleteObject(bitmap);
        check(copied, "its pixels");
    }
    return bitmap;
}
