// Drawing only what changed, with the sharp look's own mapping: output
// column x shows source column (2x + 1) * W / 2w, rows likewise, so that a
// picture updated in parts is the picture drawn whole.
#include "host/window/picture.h"

#include <algorithm>
#include <cstring>

// The looks' own row stores: streaming, so that the window's memory is not
// read back before it is written.
#include "host/look/row_store.h"

namespace host::window {

namespace {

// Unchanged runs shorter than this are redrawn with the changes around them:
// one span costs less than two.
constexpr int kGap = 4;
// Beyond a sixteenth of the picture changed, it is drawn whole.
constexpr std::size_t kFewChangesShare = 16;

int NextDifferent(const uint8_t* a, const uint8_t* b, int x, int n) {
  while (x + 8 <= n) {
    uint64_t u = 0, v = 0;
    std::memcpy(&u, a + x, 8);
    std::memcpy(&v, b + x, 8);
    if (u != v) break;
    x += 8;
  }
  while (x < n && a[x] == b[x]) ++x;
  return x;
}

int NextSame(const uint8_t* a, const uint8_t* b, int x, int n) {
  while (x < n && a[x] != b[x]) ++x;
  return x;
}

bool Drawable(const look::Picture& p) {
  return p.indices != nullptr && p.dac6 != nullptr && p.width > 0 && p.height > 0 && p.width <= 4096 &&
         p.height <= 4096;
}

bool SameTarget(const look::Target& a, const look::Target& b) {
  return a.pixels == b.pixels && a.pitchPixels == b.pitchPixels && a.width == b.width &&
         a.height == b.height && a.format == b.format;
}

// first[s]: the first output index whose source (2i + 1) * n / 2m is s or
// more; first[n] = m. Sources that no output shows get their successor's.
std::vector<int> FirstOutputs(int n, int m) {
  std::vector<int> first(static_cast<std::size_t>(n) + 1, m);
  for (int i = m - 1; i >= 0; --i)
    first[static_cast<std::size_t>((2 * int64_t{i} + 1) * n / (2 * int64_t{m}))] = i;
  for (int s = n - 1; s >= 0; --s) first[s] = std::min(first[s], first[s + 1]);
  return first;
}

void Include(Rect& box, int x0, int y0, int x1, int y1) {
  if (box.w == 0) {
    box = {x0, y0, x1 - x0, y1 - y0};
    return;
  }
  const int bx1 = std::max(box.x + box.w, x1), by1 = std::max(box.y + box.h, y1);
  box.x = std::min(box.x, x0);
  box.y = std::min(box.y, y0);
  box.w = bx1 - box.x;
  box.h = by1 - box.y;
}

}  // namespace

DrawResult PictureUpdater::Draw(const look::Picture& picture, look::Look look, const look::Target& target) {
  if (target.pixels == nullptr || target.width <= 0 || target.height <= 0) return {};
  const bool sharp = look == look::Look::kSharp || !look::CrtFits(picture, target.height);
  if (valid_ && sharp && Drawable(picture) && picture.width == width_ && picture.height == height_ &&
      SameTarget(target, target_) && std::memcmp(picture.dac6, dac_.data(), dac_.size()) == 0 &&
      FewChanges(picture)) {
    return {look::Look::kSharp, DrawChanges(picture, target)};
  }
  const look::Look drawn = renderer_.Draw(picture, look, target);
  valid_ = drawn == look::Look::kSharp && Drawable(picture);
  if (valid_) Remember(picture, target);
  return {drawn, {0, 0, target.width, target.height}};
}

void PictureUpdater::Remember(const look::Picture& picture, const look::Target& target) {
  const bool sameShape = picture.width == width_ && picture.height == height_ &&
                         target.width == target_.width && target.height == target_.height;
  width_ = picture.width;
  height_ = picture.height;
  indices_.assign(picture.indices, picture.indices + static_cast<std::size_t>(width_) * height_);
  std::memcpy(dac_.data(), picture.dac6, dac_.size());
  look::ColoursOf(dac_.data(), target.format, colours_.data());
  target_ = target;
  if (sameShape && !column_.empty()) return;
  column_.resize(static_cast<std::size_t>(target.width));
  for (int x = 0; x < target.width; ++x) {
    column_[x] = static_cast<uint16_t>((2 * int64_t{x} + 1) * width_ / (2 * int64_t{target.width}));
  }
  firstColumn_ = FirstOutputs(width_, target.width);
  firstRow_ = FirstOutputs(height_, target.height);
  row_.resize(static_cast<std::size_t>(target.width));
}

// Parts pay only while they are few. A window's memory is read by the
// display server after every present: rewriting whole rows with streaming
// stores is faster than touching most of them in pieces, and the animation
// changes pixels in nearly every row.
bool PictureUpdater::FewChanges(const look::Picture& picture) const {
  const std::size_t size = indices_.size();
  const std::size_t limit = size / kFewChangesShare;
  std::size_t changed = 0;
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t u = 0, v = 0;
    std::memcpy(&u, indices_.data() + i, 8);
    std::memcpy(&v, picture.indices + i, 8);
    if (u == v) continue;
    // Counted by the eight: a word with any change is rewritten with it.
    changed += 8;
    if (changed > limit) return false;
  }
  return true;
}

Rect PictureUpdater::DrawChanges(const look::Picture& picture, const look::Target& target) {
  Rect box;
  const int w = width_;
  for (int s = 0; s < height_; ++s) {
    const int y0 = firstRow_[s], y1 = firstRow_[s + 1];
    const uint8_t* was = indices_.data() + static_cast<std::ptrdiff_t>(s) * w;
    const uint8_t* now = picture.indices + static_cast<std::ptrdiff_t>(s) * w;
    if (y0 == y1) continue;  // a row the output does not show
    for (int x = NextDifferent(was, now, 0, w); x < w;) {
      int end = NextSame(was, now, x, w);
      for (int next = NextDifferent(was, now, end, w); next < w && next - end < kGap;
           next = NextDifferent(was, now, end, w)) {
        end = NextSame(was, now, next, w);
      }
      const int ox0 = firstColumn_[x], ox1 = firstColumn_[end];
      if (ox0 < ox1) {
        // Converted once, stored to each output row that shows the row.
        for (int ox = ox0; ox < ox1; ++ox) row_[ox] = colours_[now[column_[ox]]];
        for (int y = y0; y < y1; ++y) {
          look::StoreRow(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitchPixels + ox0,
                         row_.data() + ox0, ox1 - ox0);
        }
        Include(box, ox0, y0, ox1, y1);
      }
      x = NextDifferent(was, now, end, w);
    }
  }
  look::StoresDone();
  std::memcpy(indices_.data(), picture.indices, indices_.size());
  return box;
}

}  // namespace host::window
