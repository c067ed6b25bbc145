// The terminal's key decoder: a small state machine over the bytes of xterm,
// VT220, rxvt, tmux and the Linux console, mapped to BIOS words through the
// machine's one key table. Anything it does not know is dropped.
#include "host/terminal/input_decoder.h"

#include <optional>

#include "platform/keytable.h"

namespace host {

namespace {

using platform::HostKey;
using platform::KeyModifiers;

constexpr uint8_t kEsc = 0x1B;
// No key sends more parameter bytes than this; longer sequences are skipped.
constexpr std::size_t kMaxParams = 16;

HostKey Offset(HostKey base, int n) {
  return static_cast<HostKey>(static_cast<uint16_t>(static_cast<int>(base) + n));
}

void Push(std::vector<DecodedKey>& out, std::optional<uint16_t> word) {
  if (word) out.push_back({DecodedKey::Kind::kWord, *word});
}

// A modified key the BIOS has no word for still arrives as the plain key.
void PushKey(std::vector<DecodedKey>& out, HostKey key, const KeyModifiers& mods) {
  std::optional<uint16_t> word = platform::BiosWordFor(key, mods);
  if (!word && (mods.shift || mods.ctrl || mods.alt)) word = platform::BiosWordFor(key, {});
  Push(out, word);
}

// The physical key of a character on the US layout (for Alt+character).
std::optional<HostKey> KeyOfChar(uint8_t c) {
  if (c >= 'a' && c <= 'z') return Offset(HostKey::kA, c - 'a');
  if (c >= 'A' && c <= 'Z') return Offset(HostKey::kA, c - 'A');
  if (c >= '1' && c <= '9') return Offset(HostKey::k1, c - '1');
  switch (c) {
    case '0':
      return HostKey::k0;
    case '-':
      return HostKey::kMinus;
    case '=':
      return HostKey::kEquals;
    case '[':
      return HostKey::kLeftBracket;
    case ']':
      return HostKey::kRightBracket;
    case '\\':
      return HostKey::kBackslash;
    case ';':
      return HostKey::kSemicolon;
    case '\'':
      return HostKey::kApostrophe;
    case '`':
      return HostKey::kGrave;
    case ',':
      return HostKey::kComma;
    case '.':
      return HostKey::kPeriod;
    case '/':
      return HostKey::kSlash;
    case ' ':
      return HostKey::kSpace;
    case '\r':
      return HostKey::kEnter;
    case '\t':
      return HostKey::kTab;
    case 0x7F:
    case 0x08:
      return HostKey::kBackspace;
    default:
      return std::nullopt;
  }
}

// xterm's modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
KeyModifiers ModifiersOf(int param) {
  KeyModifiers mods;
  if (param < 2 || param > 16) return mods;
  int bits = param - 1;
  mods.shift = (bits & 1) != 0;
  mods.alt = (bits & 2) != 0;
  mods.ctrl = (bits & 4) != 0;
  return mods;
}

// Numbers of a parameter string "1;5" (missing ones are 0; sub-parameters
// after ':' are ignored). Returns false for a private sequence ("?1;2c", "<0;1;2M").
bool ParseParams(const std::string& text, int (&numbers)[4], int& count) {
  count = 0;
  for (int& n : numbers) n = 0;
  if (!text.empty() && (text[0] == '<' || text[0] == '=' || text[0] == '>' || text[0] == '?')) return false;
  count = text.empty() ? 0 : 1;
  bool sub = false;
  for (char c : text) {
    if (c == ';') {
      if (count >= 4) return false;
      ++count;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9') {
      if (sub) continue;
      int& n = numbers[count - 1];
      if (n < 1000) n = n * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return count <= 4;
}

// The VT220 "ESC [ n ~" key numbers.
std::optional<HostKey> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return HostKey::kHome;
    case 2:
      return HostKey::kInsert;
    case 3:
      return HostKey::kDelete;
    case 4:
    case 8:
      return HostKey::kEnd;
    case 5:
      return HostKey::kPageUp;
    case 6:
      return HostKey::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Offset(HostKey::kF1, n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Offset(HostKey::kF1, n - 12);  // F6..F10
    case 23:
    case 24:
      return Offset(HostKey::kF1, n - 13);  // F11, F12
    default:
      return std::nullopt;
  }
}

// The final letters shared by CSI and SS3: cursor keys, Home, End, F1-F4.
std::optional<HostKey> LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return HostKey::kUp;
    case 'B':
      return HostKey::kDown;
    case 'C':
      return HostKey::kRight;
    case 'D':
      return HostKey::kLeft;
    case 'H':
      return HostKey::kHome;
    case 'F':
      return HostKey::kEnd;
    case 'P':
      return HostKey::kF1;
    case 'Q':
      return Offset(HostKey::kF1, 1);
    case 'R':
      return Offset(HostKey::kF1, 2);
    case 'S':
      return Offset(HostKey::kF1, 3);
    default:
      return std::nullopt;
  }
}

// The keypad in application mode: ESC O followed by these.
std::optional<HostKey> KeypadKey(uint8_t final) {
  if (final >= 'q' && final <= 'y') return Offset(HostKey::kKp1, final - 'q');
  switch (final) {
    case 'p':
      return HostKey::kKp0;
    case 'n':
      return HostKey::kKpPeriod;
    case 'o':
      return HostKey::kKpDivide;
    case 'j':
      return HostKey::kKpMultiply;
    case 'm':
      return HostKey::kKpMinus;
    case 'k':
      return HostKey::kKpPlus;
    case 'M':
      return HostKey::kKpEnter;
    default:
      return std::nullopt;
  }
}

}  // namespace

void TerminalInputDecoder::Feed(const uint8_t* bytes, std::size_t count, std::vector<DecodedKey>& out) {
  for (std::size_t i = 0; i < count; ++i) Byte(bytes[i], out);
}

void TerminalInputDecoder::Timeout(std::vector<DecodedKey>& out) {
  // An unfinished CSI or SS3 is dropped rather than read as Esc: over a slow
  // link it is more likely a split sequence than Esc typed before "[".
  if (state_ == State::kEscape) PushKey(out, HostKey::kEscape, {});
  state_ = State::kGround;
  utf8Left_ = 0;
}

void TerminalInputDecoder::Byte(uint8_t b, std::vector<DecodedKey>& out) {
  switch (state_) {
    case State::kGround:
      Ground(b, out);
      break;
    case State::kEscape:
      AfterEscape(b, out);
      break;
    case State::kCsi:
      InCsi(b, out);
      break;
    case State::kSs3:
      InSs3(b, out);
      break;
    case State::kCsiLinux:
      state_ = State::kGround;
      if (b >= 'A' && b <= 'E') {
        PushKey(out, Offset(HostKey::kF1, b - 'A'), {});  // the Linux console's F1-F5
      } else if (b < 0x20 || b >= 0x7F) {
        Ground(b, out);
      }
      break;
    case State::kUtf8:
      if (b >= 0x80 && b <= 0xBF) {
        if (--utf8Left_ == 0) state_ = State::kGround;
      } else {
        state_ = State::kGround;  // a broken sequence ends where a new character starts
        Ground(b, out);
      }
      break;
  }
}

void TerminalInputDecoder::Ground(uint8_t b, std::vector<DecodedKey>& out) {
  bool afterCr = afterCr_;
  afterCr_ = b == '\r';
  KeyModifiers ctrl;
  ctrl.ctrl = true;
  switch (b) {
    case kEsc:
      state_ = State::kEscape;
      return;
    case 0x03:
      out.push_back({DecodedKey::Kind::kBreak, 0});
      return;
    case 0x1A:
      out.push_back({DecodedKey::Kind::kSuspend, 0});
      return;
    case '\r':
      PushKey(out, HostKey::kEnter, {});
      return;
    case '\n':
      if (!afterCr) PushKey(out, HostKey::kEnter, {});  // CR LF is one Enter
      return;
    case '\t':
      PushKey(out, HostKey::kTab, {});
      return;
    case 0x7F:
    case 0x08:
      PushKey(out, HostKey::kBackspace, {});
      return;
    case 0x00:
      PushKey(out, Offset(HostKey::k1, 1), ctrl);
      return;  // Ctrl+@ is Ctrl+2
    case 0x1C:
      PushKey(out, HostKey::kBackslash, ctrl);
      return;
    case 0x1D:
      PushKey(out, HostKey::kRightBracket, ctrl);
      return;
    case 0x1E:
      PushKey(out, Offset(HostKey::k1, 5), ctrl);
      return;  // Ctrl+^ is Ctrl+6
    case 0x1F:
      PushKey(out, HostKey::kMinus, ctrl);
      return;
    default:
      break;
  }
  if (b < 0x20) {
    PushKey(out, Offset(HostKey::kA, b - 1), ctrl);
  } else if (b < 0x7F) {
    Push(out, platform::BiosWordForChar(static_cast<char>(b)));
  } else if (b >= 0xC2 && b <= 0xF4) {
    // A multibyte UTF-8 character: the PC keyboard has no word for it.
    utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    state_ = State::kUtf8;
  }
  // Stray continuation bytes and invalid lead bytes are dropped.
}

void TerminalInputDecoder::AfterEscape(uint8_t b, std::vector<DecodedKey>& out) {
  params_.clear();
  overlong_ = false;
  intermediate_ = false;
  if (b == '[') {
    state_ = State::kCsi;
    return;
  }
  if (b == 'O') {
    state_ = State::kSs3;
    return;
  }
  if (b == kEsc) {
    PushKey(out, HostKey::kEscape, {});  // Esc typed twice; the second may start a sequence
    return;
  }
  state_ = State::kGround;
  if ((b >= 0x20 && b < 0x7F) || b == '\r' || b == '\t' || b == 0x7F || b == 0x08) {
    // ESC before a key is how terminals send Alt with it.
    if (std::optional<HostKey> key = KeyOfChar(b)) {
      KeyModifiers alt;
      alt.alt = true;
      alt.shift = b >= 'A' && b <= 'Z';
      Push(out, platform::BiosWordFor(*key, alt));
    }
    return;
  }
  // Esc followed at once by another control key: both were typed.
  PushKey(out, HostKey::kEscape, {});
  Ground(b, out);
}

void TerminalInputDecoder::InCsi(uint8_t b, std::vector<DecodedKey>& out) {
  if (b == '[' && params_.empty() && !intermediate_) {
    state_ = State::kCsiLinux;
    return;
  }
  if (b >= 0x30 && b <= 0x3F) {
    AddParam(b);
    return;
  }
  if (b == '$' && !params_.empty() && !intermediate_) {
    FinishCsi(b, out);  // rxvt's Shift+key ends in '$'
    return;
  }
  if (b >= 0x20 && b <= 0x2F) {
    intermediate_ = true;
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    FinishCsi(b, out);
    return;
  }
  // A control byte or a non-ASCII byte cuts the sequence short; it is a key of its own.
  state_ = State::kGround;
  Ground(b, out);
}

// A sequence longer than any key's is kept from growing and then dropped.
void TerminalInputDecoder::AddParam(uint8_t b) {
  if (params_.size() < kMaxParams) {
    params_.push_back(static_cast<char>(b));
  } else {
    overlong_ = true;
  }
}

void TerminalInputDecoder::InSs3(uint8_t b, std::vector<DecodedKey>& out) {
  if (b >= 0x30 && b <= 0x3F) {
    AddParam(b);
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    FinishSs3(b, out);
    return;
  }
  state_ = State::kGround;
  Ground(b, out);
}

void TerminalInputDecoder::FinishCsi(uint8_t final, std::vector<DecodedKey>& out) {
  state_ = State::kGround;
  if (overlong_ || intermediate_) return;
  int n[4];
  int count = 0;
  if (!ParseParams(params_, n, count)) return;
  KeyModifiers mods = ModifiersOf(count >= 2 ? n[1] : 0);
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    std::optional<HostKey> key = TildeKey(n[0]);
    if (!key) return;
    // rxvt marks Ctrl with '^', Shift with '$' and both with '@'.
    if (final == '^' || final == '@') mods.ctrl = true;
    if (final == '$' || final == '@') mods.shift = true;
    PushKey(out, *key, mods);
    return;
  }
  if (final == 'Z') {
    KeyModifiers shift;
    shift.shift = true;
    PushKey(out, HostKey::kTab, shift);
    return;
  }
  if (final >= 'a' && final <= 'd' && count == 0) {
    KeyModifiers shift;
    shift.shift = true;  // rxvt's Shift+arrows
    PushKey(out, *LetterKey(static_cast<uint8_t>(final - 'a' + 'A')), shift);
    return;
  }
  // "ESC [ A" or "ESC [ 1 ; 5 A"; a first parameter other than 1 means something else.
  if (count >= 1 && n[0] > 1) return;
  if (std::optional<HostKey> key = LetterKey(final)) PushKey(out, *key, mods);
}

void TerminalInputDecoder::FinishSs3(uint8_t final, std::vector<DecodedKey>& out) {
  state_ = State::kGround;
  if (overlong_) return;
  int n[4];
  int count = 0;
  if (!ParseParams(params_, n, count)) return;
  // Old xterms put the modifier straight after the O: "ESC O 5 A".
  KeyModifiers mods = ModifiersOf(count >= 1 ? n[count - 1] : 0);
  if (std::optional<HostKey> key = LetterKey(final)) {
    PushKey(out, *key, mods);
  } else if (std::optional<HostKey> pad = KeypadKey(final)) {
    KeyModifiers numLock;
    numLock.numLock = true;
    PushKey(out, *pad, numLock);
  } else if (final == 'X') {
    Push(out, platform::BiosWordForChar('='));
  } else if (final == 'l') {
    Push(out, platform::BiosWordForChar(','));
  }
}

}  // namespace host
