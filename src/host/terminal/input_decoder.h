// Bytes read from a raw terminal to BIOS key words: printable characters,
// control keys and the escape sequences of the common terminals. Pure and
// incremental (no I/O, no clock), so it can be unit-tested and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct DecodedKey {
  enum class Kind : uint8_t {
    kWord,     // a BIOS (scan code << 8 | character) word
    kBreak,    // Ctrl+C: the terminal's break, since ISIG is off
    kSuspend,  // Ctrl+Z: the terminal's suspend, since ISIG is off
  };
  Kind kind = Kind::kWord;
  uint16_t word = 0;
  bool operator==(const DecodedKey&) const = default;
};

class TerminalInputDecoder {
 public:
  // Decodes bytes as they come; a sequence may be split across calls.
  void Feed(const uint8_t* bytes, std::size_t count, std::vector<DecodedKey>& out);
  // No byte came for a while (~50 ms): a pending lone ESC is the Esc key; an
  // unfinished sequence is dropped.
  void Timeout(std::vector<DecodedKey>& out);
  // Whether bytes are held waiting for the rest of a sequence.
  bool Pending() const { return state_ != State::kGround; }

 private:
  enum class State : uint8_t { kGround, kEscape, kCsi, kCsiLinux, kSs3, kUtf8 };
  void Byte(uint8_t b, std::vector<DecodedKey>& out);
  void Ground(uint8_t b, std::vector<DecodedKey>& out);
  void AfterEscape(uint8_t b, std::vector<DecodedKey>& out);
  void InCsi(uint8_t b, std::vector<DecodedKey>& out);
  void InSs3(uint8_t b, std::vector<DecodedKey>& out);
  void AddParam(uint8_t b);
  void FinishCsi(uint8_t final, std::vector<DecodedKey>& out);
  void FinishSs3(uint8_t final, std::vector<DecodedKey>& out);

  State state_ = State::kGround;
  std::string params_;     // parameter bytes of the sequence being read
  bool overlong_ = false;  // more parameter bytes than any key sends
  bool intermediate_ = false;
  int utf8Left_ = 0;      // continuation bytes still to drop
  bool afterCr_ = false;  // a LF right after a CR is the same Enter
};

}  // namespace host
