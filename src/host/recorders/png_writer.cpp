// PNGs of a frame or a drawn picture (libpng, low-level API for the pHYs
// chunk): indexed, the indices exactly as in video memory and the DAC as the
// palette, or 8-bit RGB. No reading.
#include "host/recorders/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <numeric>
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

// What to encode: the header's fields and where each output row comes from.
struct Image {
  int width = 0, height = 0;
  int colourType = PNG_COLOR_TYPE_PALETTE;
  const png_color* palette = nullptr;  // 256 entries, indexed only
  png_uint_32 physX = 0, physY = 0;    // pixels per unit; 0: no pHYs chunk
  // Fills row (width pixels of the colour type) with output row y.
  void (*fill)(const Image& image, int y, uint8_t* row) = nullptr;
  const void* source = nullptr;
  int scaleX = 1, scaleY = 1;
};

// libpng leaves this function by longjmp on any error, so nothing here has a
// destructor and what the error branch reads is set before setjmp. row holds
// one output row.
bool EncodeRows(PngContext* context, const Image* image, uint8_t* row) {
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
  png_set_write_fn(png, context->file, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
               image->colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (image->palette != nullptr) png_set_PLTE(png, info, image->palette, 256);
  if (image->physX != 0) png_set_pHYs(png, info, image->physX, image->physY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < image->height; ++y) {
    image->fill(*image, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool Encode(SafeFile& file, const Image& image, std::size_t rowBytes, std::string& error) {
  std::vector<uint8_t> row(rowBytes);
  PngContext context;
  context.file = &file;
  if (EncodeRows(&context, &image, row.data())) return true;
  if (file.Failed()) {
    error = file.Error();
  } else {
    error = "cannot write " + Quoted(file.Target()) + ": " +
            (context.message[0] ? std::string(context.message) : std::string("libpng failed"));
  }
  return false;
}

// A frame's row y, each index scaleX times, each row scaleY times.
void FillIndexed(const Image& image, int y, uint8_t* row) {
  const uint8_t* source =
      static_cast<const uint8_t*>(image.source) + (y / image.scaleY) * platform::kScreenWidth;
  if (image.scaleX == 1) {
    std::memcpy(row, source, platform::kScreenWidth);
    return;
  }
  for (int x = 0; x < platform::kScreenWidth; ++x)
    std::memset(row + x * image.scaleX, source[x], static_cast<std::size_t>(image.scaleX));
}

void FillRgb(const Image& image, int y, uint8_t* row) {
  const auto* source = static_cast<const uint8_t*>(image.source) + std::size_t{4} * image.width * y;
  for (int x = 0; x < image.width; ++x) std::memcpy(row + 3 * x, source + 4 * x, 3);
}

// Pixels per unit of a picture shown 4:3: a pixel is 4 x height wide to
// 3 x width tall, so there are that many to a unit down and across.
void PhysOf43(int width, int height, png_uint_32& x, png_uint_32& y) {
  const int wide = 4 * height, tall = 3 * width;
  const int common = std::gcd(wide, tall);
  x = static_cast<png_uint_32>(tall / common);
  y = static_cast<png_uint_32>(wide / common);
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
  Image image;
  image.scaleX = scaled ? kScaleX : 1;
  image.scaleY = scaled ? kScaleY : 1;
  image.width = platform::kScreenWidth * image.scaleX;
  image.height = platform::kScreenHeight * image.scaleY;
  image.palette = palette;
  // The scaled copy is square.
  if (!scaled) PhysOf43(platform::kScreenWidth, platform::kScreenHeight, image.physX, image.physY);
  image.fill = FillIndexed;
  image.source = pixels;
  return Encode(file, image, static_cast<std::size_t>(image.width), error);
}

bool EncodeRgbPng(SafeFile& file, const uint32_t* rgba, int width, int height, bool shownAt43,
                  std::string& error) {
  Image image;
  image.width = width;
  image.height = height;
  image.colourType = PNG_COLOR_TYPE_RGB;
  if (shownAt43) PhysOf43(width, height, image.physX, image.physY);
  image.fill = FillRgb;
  image.source = rgba;
  return Encode(file, image, std::size_t{3} * static_cast<std::size_t>(width), error);
}

}  // namespace host
