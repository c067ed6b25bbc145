// Tests of the terminal's key decoder: byte sequences of the common terminals
// to BIOS words, split sequences, the lone Esc, and what must be dropped.
#include "host/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

using Kind = DecodedKey::Kind;

// A BIOS word has the scan code in its high byte and the character in its low byte: 0x1E61 is scan
// code 0x1E with 0x61, 'a'.
DecodedKey Word(uint16_t w) { return {Kind::kWord, w}; }
const DecodedKey kBreak{Kind::kBreak, 0};
const DecodedKey kSuspend{Kind::kSuspend, 0};

// Returns just the keys this call completes. An unfinished sequence stays in the decoder, so the
// caller must keep the same one to continue it.
std::vector<DecodedKey> Decode(TerminalInputDecoder& decoder, const std::string& bytes) {
  std::vector<DecodedKey> out;
  decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
  return out;
}

// Feeds the bytes in one call, then lets the Esc timeout pass.
std::vector<DecodedKey> DecodeAll(const std::string& bytes) {
  // A new decoder for each call keeps cases apart. The timeout at the end turns a held Esc into a
  // key, while an unfinished CSI or SS3 sequence yields nothing.
  TerminalInputDecoder decoder;
  std::vector<DecodedKey> out = Decode(decoder, bytes);
  decoder.Timeout(out);
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<DecodedKey> keys;
};

class DecodesTo : public ::testing::TestWithParam<Case> {};

TEST_P(DecodesTo, TheBiosWords) {
  const Case& c = GetParam();
  EXPECT_EQ(DecodeAll(c.bytes), c.keys);
}

// Some literals are split because a hex escape takes as many hex digits as follow: "\x1b1" would
// be one oversized escape, not Esc and '1'. The NUL case is built by length, as a plain literal
// would end at it. In xterm sequences the modifier is 1 plus Shift 1, Alt 2 and Ctrl 4, so "1;5A"
// is Ctrl+Up and "1;7A" Ctrl+Alt+Up. The cases for dropped input end in a letter where they must
// show that decoding resumes at the right byte.
const Case kCases[] = {
    // Printable characters and the control keys.
    {"LowerLetter", "a", {Word(0x1E61)}},
    {"UpperLetter", "A", {Word(0x1E41)}},
    {"Space", " ", {Word(0x3920)}},
    {"Digit", "7", {Word(0x0837)}},
    {"ShiftedSymbol", "!", {Word(0x0221)}},
    {"Tilde", "~", {Word(0x297E)}},
    {"EnterAsCr", "\r", {Word(0x1C0D)}},
    {"EnterAsLf", "\n", {Word(0x1C0D)}},
    {"CrLfIsOneEnter", "\r\n", {Word(0x1C0D)}},
    {"TwoCrAreTwoEnters", "\r\r", {Word(0x1C0D), Word(0x1C0D)}},
    {"Tab", "\t", {Word(0x0F09)}},
    {"BackspaceAsDel", "\x7f", {Word(0x0E08)}},
    {"BackspaceAsCtrlH", "\x08", {Word(0x0E08)}},
    {"CtrlA", "\x01", {Word(0x1E01)}},
    {"CtrlQ", "\x11", {Word(0x1011)}},
    {"CtrlBackslash", "\x1c", {Word(0x2B1C)}},
    {"CtrlAt", std::string(1, '\0'), {Word(0x0300)}},
    {"CtrlCIsBreak", "\x03", {kBreak}},
    {"CtrlZIsSuspend", "\x1a", {kSuspend}},
    {"LoneEscAfterTimeout", "\x1b", {Word(0x011B)}},
    {"EscEscIsTwoEsc", "\x1b\x1b", {Word(0x011B), Word(0x011B)}},
    {"EscThenCtrlC", "\x1b\x03", {Word(0x011B), kBreak}},
    // xterm CSI and SS3 cursor keys.
    {"UpCsi", "\x1b[A", {Word(0x48E0)}},
    {"DownCsi", "\x1b[B", {Word(0x50E0)}},
    {"RightCsi", "\x1b[C", {Word(0x4DE0)}},
    {"LeftCsi", "\x1b[D", {Word(0x4BE0)}},
    {"UpSs3", "\x1bOA", {Word(0x48E0)}},
    {"LeftSs3", "\x1bOD", {Word(0x4BE0)}},
    {"HomeCsi", "\x1b[H", {Word(0x47E0)}},
    {"EndCsi", "\x1b[F", {Word(0x4FE0)}},
    {"HomeSs3", "\x1bOH", {Word(0x47E0)}},
    {"EndSs3", "\x1bOF", {Word(0x4FE0)}},
    // VT220 and tmux "ESC [ n ~".
    {"HomeTilde", "\x1b[1~", {Word(0x47E0)}},
    {"Insert", "\x1b[2~", {Word(0x52E0)}},
    {"Delete", "\x1b[3~", {Word(0x53E0)}},
    {"EndTilde", "\x1b[4~", {Word(0x4FE0)}},
    {"PageUp", "\x1b[5~", {Word(0x49E0)}},
    {"PageDown", "\x1b[6~", {Word(0x51E0)}},
    {"HomeRxvt", "\x1b[7~", {Word(0x47E0)}},
    {"EndRxvt", "\x1b[8~", {Word(0x4FE0)}},
    {"F1Tilde", "\x1b[11~", {Word(0x3B00)}},
    {"F5", "\x1b[15~", {Word(0x3F00)}},
    {"F6", "\x1b[17~", {Word(0x4000)}},
    {"F10", "\x1b[21~", {Word(0x4400)}},
    {"F11", "\x1b[23~", {Word(0x8500)}},
    {"F12", "\x1b[24~", {Word(0x8600)}},
    {"F1Ss3", "\x1bOP", {Word(0x3B00)}},
    {"F4Ss3", "\x1bOS", {Word(0x3E00)}},
    // The Linux console's F1-F5.
    {"F1Linux", "\x1b[[A", {Word(0x3B00)}},
    {"F5Linux", "\x1b[[E", {Word(0x3F00)}},
    // Modifiers.
    {"CtrlUp", "\x1b[1;5A", {Word(0x8DE0)}},
    {"AltLeft", "\x1b[1;3D", {Word(0x9B00)}},
    {"ShiftUpIsUp", "\x1b[1;2A", {Word(0x48E0)}},
    {"CtrlHome", "\x1b[1;5H", {Word(0x77E0)}},
    {"CtrlPageUp", "\x1b[5;5~", {Word(0x84E0)}},
    {"ShiftF1Xterm", "\x1b[1;2P", {Word(0x5400)}},
    {"CtrlF5", "\x1b[15;5~", {Word(0x6200)}},
    {"CtrlAltUpIsUp", "\x1b[1;7A", {Word(0x48E0)}},
    {"CtrlUpOldXterm", "\x1bO5A", {Word(0x8DE0)}},
    {"CtrlF1Rxvt", "\x1b[11^", {Word(0x5E00)}},
    {"ShiftF1Rxvt", "\x1b[11$", {Word(0x5400)}},
    {"ShiftTab", "\x1b[Z", {Word(0x0F00)}},
    {"AltX", "\x1bx", {Word(0x2D00)}},
    {"AltShiftX", "\x1bX", {Word(0x2D00)}},
    {"AltDigit",
     "\x1b"
     "1",
     {Word(0x7800)}},
    {"AltBackspace", "\x1b\x7f", {Word(0x0E00)}},
    {"KeypadEnter", "\x1bOM", {Word(0xE00D)}},
    {"KeypadSeven", "\x1bOw", {Word(0x4737)}},
    // Dropped without harm, and what follows still decodes.
    {"UnknownCsiFinal", "\x1b[99~a", {Word(0x1E61)}},
    {"UnknownLetter", "\x1b[5Xa", {Word(0x1E61)}},
    {"CursorReport", "\x1b[12;40Ra", {Word(0x1E61)}},
    {"DeviceAttributes", "\x1b[?62;22ca", {Word(0x1E61)}},
    {"SgrMouse", "\x1b[<0;10;5Ma", {Word(0x1E61)}},
    {"FocusIn", "\x1b[Ia", {Word(0x1E61)}},
    {"Intermediate", "\x1b[1 qa", {Word(0x1E61)}},
    {"OverlongParameters", "\x1b[" + std::string(200, '1') + "~a", {Word(0x1E61)}},
    {"UnknownSs3", "\x1bOza", {Word(0x1E61)}},
    {"UnknownLinux", "\x1b[[Za", {Word(0x1E61)}},
    {"ControlCutsSequence", "\x1b[1\r", {Word(0x1C0D)}},
    {"EscRestartsSequence", "\x1b[1\x1b[A", {Word(0x48E0)}},
    {"UnfinishedCsiIsNotEsc", "\x1b[", {}},
    {"UnfinishedSs3IsNotEsc", "\x1bO", {}},
    // UTF-8: the PC keyboard has no word for it.
    {"Utf8TwoBytes", "\xc3\xa9", {}},
    {"Utf8ThreeBytesBetweenLetters",
     "a\xe2\x82\xac"
     "b",
     {Word(0x1E61), Word(0x3062)}},
    {"Utf8FourBytes", "\xf0\x9f\x98\x80", {}},
    {"BrokenUtf8ThenLetter",
     "\xe2\x82"
     "a",
     {Word(0x1E61)}},
    {"StrayContinuation",
     "\x80\xbf"
     "a",
     {Word(0x1E61)}},
    {"InvalidLead",
     "\xff\xc0"
     "a",
     {Word(0x1E61)}},
};

// gtest accepts only letters, digits and underscores here, and the names must not repeat.
INSTANTIATE_TEST_SUITE_P(Terminal, DecodesTo, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

// The byte may be the Esc key or the start of a sequence, and only the passing of time can tell.
// Pending is how a caller learns that a Timeout call is due.
TEST(TerminalInputDecoder, HoldsALoneEscUntilTheTimeout) {
  TerminalInputDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b").empty());
  EXPECT_TRUE(decoder.Pending());
  std::vector<DecodedKey> out;
  decoder.Timeout(out);
  EXPECT_EQ(out, std::vector<DecodedKey>{Word(0x011B)});
  EXPECT_FALSE(decoder.Pending());
}

TEST(TerminalInputDecoder, JoinsASequenceSplitAcrossReads) {
  // Every split point of Ctrl+Up, and an Esc alone in the first read.
  const std::string sequence = "\x1b[1;5A";
  // The sequence has six bytes, so the splits run from 1 to 5 and neither part is empty. Split 1
  // leaves a lone Esc in the first read, which must not come out as a key while more may follow.
  for (std::size_t split = 1; split < sequence.size(); ++split) {
    TerminalInputDecoder decoder;
    std::vector<DecodedKey> out = Decode(decoder, sequence.substr(0, split));
    EXPECT_TRUE(out.empty()) << "split at " << split;
    EXPECT_TRUE(decoder.Pending());
    out = Decode(decoder, sequence.substr(split));
    EXPECT_EQ(out, std::vector<DecodedKey>{Word(0x8DE0)}) << "split at " << split;
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(TerminalInputDecoder, TimeoutWithNothingPendingGivesNothing) {
  TerminalInputDecoder decoder;
  std::vector<DecodedKey> out = Decode(decoder, "ab");
  EXPECT_FALSE(decoder.Pending());
  // Removes the two letters already decoded, so whatever is in the list afterwards came from
  // Timeout.
  out.clear();
  decoder.Timeout(out);
  EXPECT_TRUE(out.empty());
}

TEST(TerminalInputDecoder, AKeyAfterATimedOutEscIsItsOwnKey) {
  TerminalInputDecoder decoder;
  std::vector<DecodedKey> out = Decode(decoder, "\x1b");
  decoder.Timeout(out);
  // Once Esc has been given out, the decoder is back at its start and these bytes are two typed
  // characters, '[' as 0x1A5B and 'A' as 0x1E41, not the rest of an Up key.
  std::vector<DecodedKey> next = Decode(decoder, "[A");
  EXPECT_EQ(out, std::vector<DecodedKey>{Word(0x011B)});
  EXPECT_EQ(next, (std::vector<DecodedKey>{Word(0x1A5B), Word(0x1E41)}));
}

TEST(TerminalInputDecoder, SurvivesEveryByteInEveryState) {
  // Each byte value after each prefix that leaves the decoder in a state of its own.
  const std::string prefixes[] = {"", "\x1b", "\x1b[", "\x1b[1;", "\x1b[[", "\x1bO", "\xe2", "\xe2\x82"};
  for (const std::string& prefix : prefixes) {
    for (int b = 0; b < 256; ++b) {
      TerminalInputDecoder decoder;
      // The byte is appended to a std::string, which keeps its length, so the value 0 is fed like
      // the others.
      std::vector<DecodedKey> out = Decode(decoder, prefix + static_cast<char>(b));
      decoder.Timeout(out);
      EXPECT_FALSE(decoder.Pending());
      // Two is reached when the added byte ends a held Esc and is a key itself, as with Esc
      // followed by Ctrl+C.
      EXPECT_LE(out.size(), 2u);
      // Whatever came of it, the decoder reads a plain key next.
      std::vector<DecodedKey> after = Decode(decoder, "a");
      // A plain 'a' shows that the timeout has cleared the state: after a leftover "\x1b[" the
      // letter would be taken as a final byte, and after a leftover Esc it would become Alt+A.
      EXPECT_EQ(after, std::vector<DecodedKey>{Word(0x1E61)})
          << "prefix size " << prefix.size() << " byte " << b;
    }
  }
}

}  // namespace
}  // namespace host
