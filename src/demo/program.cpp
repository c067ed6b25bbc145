// The program entry: each module's initialisation in its turn, then the main
// sequence from the title to exit code 0. The runtime's own start-up has run
// before, in rt::RunProgram.
#include "demo/program.h"

#include "console/exit_report.h"
#include "console/services.h"
#include "demo/animation.h"
#include "demo/scene.h"
#include "ellipse/ellipse.h"
#include "palette/adapter.h"
#include "palette/palette.h"
#include "runtime/console.h"
#include "runtime/system.h"
#include "video/frame_buffer.h"
#include "video/video_bios.h"

namespace {

constexpr int32_t kElementsShown = 100;
constexpr uint16_t kTitlePauseMs = 3000;

// The program's texts are short strings, as every text of the runtime.
const rt::ShortString kTitleLine = "Tavorin: 6/98  Tavorin\r\n";
const rt::ShortString kCreditLine = "Shaded ellipses in 256 colours, drawn in real time.\r\n";
const rt::ShortString kCountIndent = "   ";
const rt::ShortString kCountText = " elements animated\r\n";
const rt::ShortString kSpaceHint = " <blanc> change animation";
const rt::ShortString kEscapeHint = "  <ESC> to exit\r\n";

void WriteTitle() {
  // Lines 1, 2, 3 and 5 end twice: in their own text and in the WriteLn.
  rt::Write(kTitleLine);
  rt::WriteLn();
  rt::Write(kCreditLine);
  rt::WriteLn();
  rt::Write(kCountIndent);
  rt::WriteInt(kElementsShown, 0);
  rt::Write(kCountText);
  rt::WriteLn();
  rt::Write(kSpaceHint);
  rt::WriteLn();
  rt::Write(kEscapeHint);
  rt::WriteLn();
}

}  // namespace

void ProgramMain() {
  // Each module is ready before the next one uses it: the palette needs the
  // adapter's answer, the error layer the console services.
  InitVideoBios();
  InitFrameBuffer();
  InitConsoleServices();
  InitErrorHandling();
  InitAdapterDetection();
  InitPalette();
  MainSequence();
}

void MainSequence() {
  WriteTitle();
  // Keys typed during the pause stay in the keyboard buffer for the loop.
  rt::Delay(kTitlePauseMs);
  EnterGraphics();
  ApplyRampPalette();
  SelectBackBuffer(true);
  ClearTarget();
  SetUpScene();
  RunAnimation();
  LeaveGraphics();
  rt::Halt(0);
}

void ResetProgram() {
  ResetVideoBios();
  ResetFrameBuffer();
  ResetConsoleServices();
  ResetErrorHandling();
  ResetAdapterDetection();
  ResetPalette();
  ResetEllipseRenderer();
  ResetScene();
  ResetAnimation();
}
