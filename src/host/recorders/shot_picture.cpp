// The pictures of a shot: frames and text screens, exact and in a look.
#include "host/recorders/shot_picture.h"

#include <array>
#include <cstddef>
#include <vector>

#include "host/recorders/png_writer.h"
#include "host/recorders/recorders.h"
#include "platform/text_screen.h"

namespace host {

namespace {

// The picture a look draws from: mode 13h double-scanned, a text screen's
// picture as it is. indices keeps a text screen's rendering.
look::Picture PictureOf(const ShotScreen& screen, std::vector<uint8_t>& indices) {
  if (screen.text == nullptr) {
    return {platform::kScreenWidth, platform::kScreenHeight, screen.pixels, screen.dac6, true};
  }
  const platform::TextScreen& text = *screen.text;
  indices.resize(std::size_t{text.width} * text.height);
  // The screen as the VGA showed it at that frame: blink and cursor included.
  platform::RenderTextScreen(text, text.vgaFrame, indices.data());
  return {text.width, text.height, indices.data(), text.dac.data(), false};
}

}  // namespace

bool EncodeShot(SafeFile& file, const ShotScreen& screen, std::string& error) {
  if (screen.text == nullptr) return EncodeIndexedPng(file, screen.pixels, screen.dac6, false, error);
  std::vector<uint8_t> indices;
  const look::Picture picture = PictureOf(screen, indices);
  std::array<uint32_t, 256> colours;
  look::ColoursOf(picture.dac6, look::kRgbaBytes, colours.data());
  std::vector<uint32_t> rgba(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) rgba[i] = colours[indices[i]];
  return EncodeRgbPng(file, rgba.data(), picture.width, picture.height, true, error);
}

bool EncodeShotCopy(SafeFile& file, const ShotScreen& screen, look::Look look, std::string& error) {
  if (screen.text == nullptr && look == look::Look::kSharp) {
    return EncodeIndexedPng(file, screen.pixels, screen.dac6, true, error);
  }
  std::vector<uint8_t> indices;
  const look::Picture picture = PictureOf(screen, indices);
  std::vector<uint32_t> rgba(std::size_t{kCopyWidth} * kCopyHeight);
  look::DrawLook(picture, look, {rgba.data(), kCopyWidth, kCopyWidth, kCopyHeight, look::kRgbaBytes});
  return EncodeRgbPng(file, rgba.data(), kCopyWidth, kCopyHeight, false, error);
}

const char* CopyTag(look::Look look) { return look == look::Look::kCrt ? "-crt" : "-scaled"; }

std::string CopyName(const std::string& path, look::Look look) {
  const std::string tag = CopyTag(look);
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // No extension (a dot in a directory, a leading dot): the tag goes last.
  if (dot == std::string::npos || dot <= nameStart) return path + tag;
  return path.substr(0, dot) + tag + path.substr(dot);
}

namespace {

bool WritePngFile(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, bool scaled,
                  std::string& error) {
  SafeFile file;
  if (!file.Open(path, error)) return false;
  return EncodeIndexedPng(file, pixels, dac6, scaled, error) && file.Commit(error);
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6,
                     std::string& error) {
  return WritePngFile(path, pixels, dac6, false, error);
}

bool WriteScaledPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac6, std::string& error) {
  return WritePngFile(path, pixels, dac6, true, error);
}

}  // namespace host
