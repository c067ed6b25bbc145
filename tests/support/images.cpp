// PNG, GIF and WAV readers for the end-to-end tests.
#include "support/images.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testing_support {

// Decodes PNG, GIF and WAV files into plain vectors so that tests can compare pixels, palettes,
// delays and samples directly. The readers share no state; each returns false with a message in
// error when it gives up, and by then some of the caller's output may already be filled in. The
// PNG readers check the pixel format first, because they size the buffer and step through its rows
// from it. The GIF reader paints each frame onto one running canvas and stores a copy, while the
// WAV reader walks the chunks until it meets the samples.
bool ReadIndexedPng(const std::string& path, IndexedImage& image, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so a failure in the calls below ends in this
  // branch, which frees its structures and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    error = "libpng failed on " + path;
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  // At 8 bits each index fills one byte, which the buffer size and row step below depend on;
  // smaller depths pack several pixels into a byte.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    error = "not an 8-bit indexed PNG";
    return false;
  }
  png_colorp plte = nullptr;
  int count = 0;
  // The palette pointer belongs to libpng, so the entries are copied out before the structures are
  // destroyed. 256 entries become 768 bytes.
  png_get_PLTE(png, info, &plte, &count);
  image.palette.clear();
  for (int i = 0; i < count; ++i) {
    image.palette.push_back(plte[i].red);
    image.palette.push_back(plte[i].green);
    image.palette.push_back(plte[i].blue);
  }
  png_uint_32 rx = 0, ry = 0;
  int unit = 0;
  // Without a pHYs chunk rx and ry keep their zeros, so hasPhys is what tells an absent chunk from
  // a stored value. The unit is read but not passed on.
  image.hasPhys = png_get_pHYs(png, info, &rx, &ry, &unit) != 0;
  image.physX = rx;
  image.physY = ry;
  image.indices.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png,
                 image.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                 nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

// Works like the indexed reader but delivers colours, so an indexed file and an RGB file can be
// compared pixel by pixel.
bool ReadRgbPng(const std::string& path, RgbImage& image, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    error = "libpng failed on " + path;
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_RGB)) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    error = "not an 8-bit indexed or RGB PNG";
    return false;
  }
  // The type is noted before the palette expansion is requested, since indexed describes the file
  // and not the delivered rows.
  image.indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (image.indexed) png_set_palette_to_rgb(png);
  // Must come after the transformation is requested and before the first row, so that libpng
  // prepares the rows in their expanded form.
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_uint_32 rx = 0, ry = 0;
  int unit = 0;
  image.hasPhys = png_get_pHYs(png, info, &rx, &ry, &unit) != 0;
  image.physX = rx;
  image.physY = ry;
  // An image 320 pixels wide takes 960 bytes a row, so row 2 starts at byte 1920.
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(image.width);
  image.rgb.assign(rowBytes * static_cast<std::size_t>(image.height), 0);
  for (int y = 0; y < image.height; ++y) png_read_row(png, image.rgb.data() + rowBytes * y, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

// Appends to frames without clearing it, so the caller passes an empty vector to get this file's
// frames alone.
bool ReadGif(const std::string& path, std::vector<GifFrame>& frames, bool& loops, std::string& error) {
  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  if (!gif) {
    error = std::string("giflib: ") + GifErrorString(err);
    return false;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    // The message is taken before closing, because closing frees gif.
    error = std::string("giflib: ") + GifErrorString(gif->Error);
    DGifCloseFile(gif, &err);
    return false;
  }
  loops = false;
  // The canvas lives across frames: where a frame covers part of the screen, the pixels around it
  // stay as earlier frames left them, starting from index 0.
  std::vector<uint8_t> canvas(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight),
                              0);
  std::vector<uint8_t> global;
  if (gif->SColorMap) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      global.push_back(gif->SColorMap->Colors[i].Red);
      global.push_back(gif->SColorMap->Colors[i].Green);
      global.push_back(gif->SColorMap->Colors[i].Blue);
    }
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    for (int e = 0; e < img.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = img.ExtensionBlocks[e];
      // NETSCAPE2.0 is the usual looping extension. Its presence alone sets loops; the repeat
      // count is not read. The length test keeps the comparison inside the block.
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount >= 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
        loops = true;
      }
    }
    // Zeroed first, so a frame without a graphics control block gets a delay of 0.
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    const GifImageDesc& d = img.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        // The canvas steps by screen width, the raster by the frame's own width. On a 320-wide
        // screen, pixel (0, 1) of a frame at left 10, top 2 lands at 3 * 320 + 10 = 970.
        canvas[static_cast<std::size_t>((d.Top + y) * gif->SWidth + d.Left + x)] =
            img.RasterBits[static_cast<std::size_t>(y * d.Width + x)];
      }
    }
    GifFrame frame;
    frame.canvas = canvas;
    frame.delayCs = gcb.DelayTime;
    // A frame's own colour map takes precedence over the global one; with neither, the palette is
    // empty.
    if (d.ColorMap) {
      for (int c = 0; c < d.ColorMap->ColorCount; ++c) {
        frame.palette.push_back(d.ColorMap->Colors[c].Red);
        frame.palette.push_back(d.ColorMap->Colors[c].Green);
        frame.palette.push_back(d.ColorMap->Colors[c].Blue);
      }
    } else {
      frame.palette = global;
    }
    frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &err);
  return true;
}

bool ReadWav(const std::string& path, Wav& wav, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](std::size_t p) {
    // The top byte is widened to unsigned before the shift, since 0x80 << 24 would not fit in an
    // int.
    return static_cast<uint32_t>(data[p] | data[p + 1] << 8 | data[p + 2] << 16 |
                                 static_cast<uint32_t>(data[p + 3]) << 24);
  };
  auto u16 = [&](std::size_t p) { return static_cast<uint16_t>(data[p] | data[p + 1] << 8); };
  // 44 bytes are the RIFF header (12), a 16-byte format chunk with its header (24) and a data
  // header (8). A file that cannot be opened reads as empty and also fails here.
  if (data.size() < 44 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
      std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  std::size_t p = 12;
  bool haveFormat = false;
  while (p + 8 <= data.size()) {
    uint32_t size = u32(p + 4);
    if (std::memcmp(data.data() + p, "fmt ", 4) == 0) {
      // Offsets count from the chunk header, whose 8 bytes come before the fields.
      wav.channels = u16(p + 10);
      wav.rate = static_cast<int>(u32(p + 12));
      wav.bits = u16(p + 22);
      haveFormat = true;
    } else if (std::memcmp(data.data() + p, "data", 4) == 0) {
      if (!haveFormat || p + 8 + size > data.size()) {
        error = "bad data chunk";
        return false;
      }
      // Samples of all channels stay interleaved, and an odd last byte is dropped. They are taken
      // as 16-bit whatever bits says, so the caller checks that field.
      wav.samples.resize(size / 2);
      std::memcpy(wav.samples.data(), data.data() + p + 8, wav.samples.size() * 2);
      return true;
    }
    // RIFF pads odd chunks to an even length: a 5-byte chunk at 36 puts the next one at 36 + 8 + 5
    // + 1 = 50.
    p += 8 + size + (size & 1);
  }
  error = "no data chunk";
  return false;
}

}  // namespace testing_support
