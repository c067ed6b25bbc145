// Indexed 8-bit PNGs of a frame (libpng, low-level API for the pHYs chunk):
// the indices exactly as in video memory, the DAC as the palette. No reading.
#include "host/recorders/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/message_text.h"
#include "host/recorders/recorders.h"
#include "platform/sinks.h"

namespace host {

namespace {

struct PngContext {
  SafeFile* file = nullptr;
  char message[200] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* file = static_cast<SafeFile*>(png_get_io_ptr(png));
  if (!file->Write(data, size)) png_error(png, "write failed");
}

void OnPngFlush(png_structp) {}

// libpng leaves this function by longjmp on any error, so nothing here has a
// destructor and what the error branch reads is set before setjmp. row holds
// one output row (width bytes).
bool EncodeRows(PngContext* context, const uint8_t* pixels, const png_color* palette, int scaleX, int scaleY,
                uint8_t* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const int width = platform::kScreenWidth * scaleX;
  const int height = platform::kScreenHeight * scaleY;
  png_set_write_fn(png, context->file, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  // Pixels per unit: a pixel of the 4:3 picture is 5 wide and 6 tall, so
  // there are 6 to a unit across and 5 down. The scaled copy is square.
  if (scaleX == 1 && scaleY == 1) png_set_pHYs(png, info, kScaleY, kScaleX, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    const uint8_t* source = pixels + y * platform::kScreenWidth;
    if (scaleX == 1) {
      std::memcpy(row, source, static_cast<std::size_t>(width));
    } else {
      for (int x = 0; x < platform::kScreenWidth; ++x) std::memset(row + x * scaleX, source[x], scaleX);
    }
    for (int repeat = 0; repeat < scaleY; ++repeat) png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePngFile(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, bool scaled,
                  std::string& error) {
  SafeFile file;
  if (!file.Open(path, error)) return false;
  return EncodeIndexedPng(file, pixels, dac6, scaled, error) && file.Commit(error);
}

}  // namespace

bool EncodeIndexedPng(SafeFile& file, const uint8_t* pixels, const uint8_t* dac6, bool scaled,
                      std::string& error) {
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = platform::DacTo8(dac6[i * 3]);
    palette[i].green = platform::DacTo8(dac6[i * 3 + 1]);
    palette[i].blue = platform::DacTo8(dac6[i * 3 + 2]);
  }
  const int scaleX = scaled ? kScaleX : 1, scaleY = scaled ? kScaleY : 1;
  std::vector<uint8_t> row(static_cast<std::size_t>(platform::kScreenWidth * scaleX));
  PngContext context;
  context.file = &file;
  if (EncodeRows(&context, pixels, palette, scaleX, scaleY, row.data())) return true;
  if (file.Failed()) {
    error = file.Error();
  } else {
    error = "cannot write " + Quoted(file.Target()) + ": " +
            (context.message[0] ? std::string(context.message) : std::string("libpng failed"));
  }
  return false;
}

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6,
                     std::string& error) {
  return WritePngFile(path, pixels, dac6, false, error);
}

bool WriteScaledPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, std::string& error) {
  return WritePngFile(path, pixels, dac6, true, error);
}

}  // namespace host
