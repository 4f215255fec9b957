/*
 * Wraps libjpeg for whole pictures held in memory. decodeJpeg and encodeJpeg own the C++ objects
 * and hand them to decodeInto and encodeInto, which run libjpeg under a setjmp; a fatal error
 * jumps back there and comes out as false. A JpegErrors made for each call links the parts: the
 * handlers write the message and the truncated flag into it, and the outer functions read the
 * message.
 */
#include "engine/core/log.h"
#include "engine/image/image_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit, which must not return; the usual way out is
// longjmp. Each setjmp sits in a function whose own locals are plain C structs, so the jump skips
// no destructor; the C++ objects it fills live in the caller.

namespace engine {
namespace {

struct JpegErrors {
    // Must stay the first member: libjpeg hands back only a pointer to mgr, and the handlers cast
    // that to the whole JpegErrors.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

[[noreturn]] void onJpegError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    cinfo->err->format_message(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are ignored except a premature end: a cut file would otherwise decode "fine" with a grey tail.
void onJpegMessage(j_common_ptr cinfo, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF && !errors->truncated) {
        errors->truncated = true;
        cinfo->err->format_message(cinfo, errors->message);
    }
}

void initErrors(JpegErrors& errors) {
    // Fills in the default handlers, so the two replacements have to be set after it.
    jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = onJpegError;
    errors.mgr.emit_message = onJpegMessage;
    errors.message[0] = '\0';
    errors.truncated = false;
}

bool decodeInto(std::span<const std::uint8_t> bytes, Texture2D& out, JpegErrors& errors) {
    jpeg_decompress_struct cinfo;
    initErrors(errors);
    cinfo.err = &errors.mgr;
    // Set before the first libjpeg call that can fail. The direct call returns 0 and goes on; a
    // jump from onJpegError arrives here again with 1.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Must follow jpeg_read_header, which chooses a default output space, and come before
    // jpeg_start_decompress, which fixes the conversion.
    cinfo.out_color_space = JCS_RGB;
    // Checked before reinitialize, so an oversized header costs no pixel memory; a side of exactly
    // 16384 passes.
    if (cinfo.image_width > static_cast<unsigned>(kMaxImageSide) ||
        cinfo.image_height > static_cast<unsigned>(kMaxImageSide)) {
        std::snprintf(errors.message, sizeof errors.message, "picture of %ux%u exceeds the %d pixel limit",
                      cinfo.image_width, cinfo.image_height, kMaxImageSide);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const int height = static_cast<int>(cinfo.output_height);
    out.reinitialize(static_cast<int>(cinfo.output_width), height, PixelFormat::RGB24);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Turns the picture over: with height 4, scanline 0 goes to y = 3 and scanline 3 to y = 0.
        // libjpeg writes straight into the texture and advances output_scanline itself.
        JSAMPROW row = out.at(0, height - 1 - static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // A cut file still runs to the last row, since libjpeg only warns about it; the flag makes it
    // a failure, with the message saved by onJpegMessage.
    return !errors.truncated;
}

bool encodeInto(const Texture2D& texture, int quality, unsigned char** buffer, unsigned long* size,
                JpegErrors& errors) {
    jpeg_compress_struct cinfo;
    initErrors(errors);
    cinfo.err = &errors.mgr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(texture.width());
    cinfo.image_height = static_cast<JDIMENSION>(texture.height());
    const bool rgba = texture.format() == PixelFormat::RGBA32;
    cinfo.input_components = rgba ? 4 : 3;
    cinfo.in_color_space = rgba ? JCS_EXT_RGBA : JCS_RGB;
    // Relies on in_color_space being set already, and would overwrite the quality tables if it
    // came after jpeg_set_quality.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int height = texture.height();
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, but compression only reads it.
        JSAMPROW row =
            const_cast<JSAMPROW>(texture.at(0, height - 1 - static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the last bytes and stores the final address and length in *buffer and *size, which
    // are not valid as a result before this.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

DecodedImage decodeJpeg(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {nullptr, "JPEG data is empty"};
    auto texture = std::make_shared<Texture2D>(0, 0, PixelFormat::RGB24);
    JpegErrors errors;
    if (!decodeInto(bytes, *texture, errors)) return {nullptr, std::string("bad JPEG: ") + errors.message};
    return {texture, {}};
}

std::vector<std::uint8_t> encodeJpeg(const Texture2D& texture, int quality) {
    if (texture.width() <= 0 || texture.height() <= 0) {
        Log::write("cannot encode JPEG of texture '" + texture.name + "': it is empty");
        return {};
    }
    // Starting from null makes jpeg_mem_dest allocate the buffer itself with malloc, hence
    // std::free below, once the bytes are copied out.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    JpegErrors errors;
    const bool ok = encodeInto(texture, std::clamp(quality, 1, 100), &buffer, &size, errors);
    std::vector<std::uint8_t> out;
    if (ok)
        out.assign(buffer, buffer + size);
    else
        Log::write("cannot encode JPEG of texture '" + texture.name + "': " + errors.message);
    std::free(buffer);
    return out;
}

} // namespace engine
