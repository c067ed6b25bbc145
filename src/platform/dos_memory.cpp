// DOS memory, INT 21h AH=48h allocate and AH=49h free: the free paragraphs
// between the program and the top of conventional memory, as much as the
// machine is configured to leave the program. No memory control blocks: the
// blocks are kept here, and nothing is stored in the memory itself.
#include <cstddef>
#include <vector>

#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace platform {

namespace {

using namespace internal;

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kInsufficientMemory = 8;
constexpr uint16_t kInvalidBlock = 9;
constexpr uint32_t kParagraphBytes = 16;
// Below it: the vectors, the BIOS data, DOS and the program's image, taken as
// 64 KiB. The top is where video memory starts.
constexpr uint16_t kArenaFloor = 0x1000;
constexpr uint16_t kArenaTop = kConventionalKib * 64;

struct Block {
  uint16_t segment;
  uint16_t paragraphs;
};

uint16_t arenaStart = kArenaTop;
std::vector<Block> blocks;  // in ascending segments

struct Gap {
  uint16_t segment;
  std::size_t before;  // the index of the block that follows it
};

// The first free run of at least `paragraphs`, and the largest run there is.
bool FindGap(uint16_t paragraphs, Gap& fit, uint16_t& largest) {
  largest = 0;
  bool found = false;
  uint32_t from = arenaStart;
  for (std::size_t k = 0; k <= blocks.size(); ++k) {
    const uint32_t to = k < blocks.size() ? blocks[k].segment : kArenaTop;
    const auto size = static_cast<uint16_t>(to - from);
    if (size > largest) largest = size;
    if (!found && size >= paragraphs) {
      fit = {static_cast<uint16_t>(from), k};
      found = true;
    }
    if (k < blocks.size()) from = uint32_t{blocks[k].segment} + blocks[k].paragraphs;
  }
  return found;
}

void Fail(Registers& regs, uint16_t code) {
  regs.ax = code;
  regs.flags |= kCarryFlag;
}

// BX paragraphs: AX the segment; or, when no free run is that long, error 8
// with BX the largest there is (which is how a program asks what is free).
void Allocate(Registers& regs) {
  Gap fit{};
  uint16_t largest = 0;
  if (!FindGap(regs.bx, fit, largest)) {
    regs.bx = largest;
    Fail(regs, kInsufficientMemory);
    return;
  }
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(fit.before), {fit.segment, regs.bx});
  regs.ax = fit.segment;
  regs.flags &= static_cast<uint16_t>(~kCarryFlag);
}

// ES the segment of a block handed out before.
void Free(Registers& regs) {
  for (auto it = blocks.begin(); it != blocks.end(); ++it) {
    if (it->segment == regs.es) {
      blocks.erase(it);
      regs.flags &= static_cast<uint16_t>(~kCarryFlag);
      return;
    }
  }
  Fail(regs, kInvalidBlock);
}

void DosServices(Registers& regs) {
  switch (Hi(regs.ax)) {
    case 0x48:
      Allocate(regs);
      break;
    case 0x49:
      Free(regs);
      break;
    default:
      break;  // the rest of DOS is not called by interrupt here
  }
}

}  // namespace

namespace internal {

void InstallDosServices() {
  const uint32_t paragraphs = Config().heapBytes / kParagraphBytes;
  const uint32_t room = kArenaTop - kArenaFloor;
  arenaStart = static_cast<uint16_t>(kArenaTop - (paragraphs < room ? paragraphs : room));
  blocks.clear();
  SetVector(0x21, DosServices);
}

}  // namespace internal

}  // namespace platform
