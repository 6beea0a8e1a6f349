#include "ui/JpegImage.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <string>

#include "core/Errors.h"

namespace {

// libjpeg's default error handler ends the process; this one jumps back into the decoding
// step that failed, with libjpeg's message kept.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct Decoder {
    jpeg_decompress_struct info;
    ErrorManager errors;
};

void onError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Level -1 is a warning about damaged data (a cut file, a bad marker), which libjpeg would
// paper over with grey; a damaged picture is a failure here. Trace messages are ignored.
void onMessage(j_common_ptr info, int level) {
    if (level < 0) onError(info);
}

// Every libjpeg call happens in these two functions, which hold nothing with a destructor, so
// that a jump back to their setjmp skips no C++ object.
bool startDecoding(Decoder& decoder, const unsigned char* data, unsigned long size) {
    if (setjmp(decoder.errors.jump) != 0) return false;
    jpeg_create_decompress(&decoder.info);
    jpeg_mem_src(&decoder.info, data, size);
    jpeg_read_header(&decoder.info, TRUE);
    decoder.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder.info);
    return true;
}

bool readRows(Decoder& decoder, unsigned char* pixels, std::size_t stride) {
    if (setjmp(decoder.errors.jump) != 0) return false;
    while (decoder.info.output_scanline < decoder.info.output_height) {
        JSAMPROW row = pixels + decoder.info.output_scanline * stride;
        jpeg_read_scanlines(&decoder.info, &row, 1);
    }
    jpeg_finish_decompress(&decoder.info);
    return true;
}

}  // namespace

QImage decodeJpeg(std::string_view bytes) {
    Decoder decoder{};
    decoder.info.err = jpeg_std_error(&decoder.errors.base);
    decoder.errors.base.error_exit = onError;
    decoder.errors.base.emit_message = onMessage;

    QImage image;
    bool decoded = startDecoding(decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<unsigned long>(bytes.size()));
    if (decoded) {
        image = QImage(static_cast<int>(decoder.info.output_width),
                       static_cast<int>(decoder.info.output_height), QImage::Format_RGB888);
        decoded = !image.isNull() &&
                  readRows(decoder, image.bits(), static_cast<std::size_t>(image.bytesPerLine()));
        if (image.isNull()) std::snprintf(decoder.errors.message, JMSG_LENGTH_MAX, "out of memory");
    }
    jpeg_destroy_decompress(&decoder.info);
    if (!decoded) {
        throw tesmadil::Error(std::string("Cannot decode the picture: ") + decoder.errors.message);
    }
    return image;
}
