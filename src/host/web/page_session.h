// One run of the program on the page's single thread, standing in for
// host::Session until that runs without POSIX or threads: power-on with the
// options, the keys (scripted ones too, and ESC after --frames), frames paced
// on the page's clock into the mailbox, the newest text screen beside it,
// the speaker to the audio sinks, and sleeps that give the page its events.
// Its interface is the part of Session's that a frontend uses, so the web
// frontend can move onto Session.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/frame_mailbox.h"
#include "host/host_keyboard.h"
#include "host/options.h"
#include "host/web/pacer.h"
#include "platform/sinks.h"

namespace host::web {

// A presenter's copy of the text screen: the screen and the count of changes
// it reflects (0: none yet). The mailbox is to hold it as a third part.
struct TextCopy {
  uint64_t sequence = 0;
  platform::TextScreen screen;
};

class PageSession : platform::DisplaySink, platform::AudioSink, platform::Clock, platform::KeyboardSource {
 public:
  // The longest the program sleeps unasked when it waits for a key; the
  // page wakes it for each one.
  static constexpr uint32_t kKeyWaitMs = 1000;
  // What a waiting hook returns when it needs no call before the sleep ends.
  static constexpr uint32_t kNoLimitMs = ~uint32_t{0};

  explicit PageSession(const Options& options);

  const Options& Opts() const { return options_; }
  HostKeyboard& Keys() { return keys_; }
  FrameMailbox& Mailbox() { return mailbox_; }
  // The newest frame of the run, kept after a mode change and the end.
  const FrameCopy& LastFrame() const { return lastFrame_; }
  // Brings have up to the newest text screen the machine showed; false when
  // it had that one already.
  bool TakeNewerText(TextCopy& have) const;
  // The machine's clock, from power-on (the VGA's frame count, and with it the
  // blink, follows it); it keeps running after the end.
  uint64_t MachineUs() const;
  double Fps() const;

  // Before RunProgram.
  void SetText(platform::TextSink* text) { text_ = text; }
  void AddDisplaySink(platform::DisplaySink* sink) { displays_.push_back(sink); }
  void AddAudioSink(platform::AudioSink* sink) { audios_.push_back(sink); }
  // Called each time the program gives the page the thread (the sound pump);
  // returns how long the page may keep it before the next call.
  void SetWhileWaiting(std::function<uint32_t()> work) { whileWaiting_ = std::move(work); }

  // Powers the machine on and runs the program to its end; returns its exit code.
  int RunProgram();
  bool ProgramRunning() const { return running_; }

 private:
  // The machine's side.
  void ModeChanged(uint8_t mode) override;
  void FrameFinished(const platform::Frame& frame) override;
  void TextChanged(const platform::TextScreen& screen) override;
  void SpeakerChanged(uint64_t timeUs, const platform::SpeakerState& state) override;
  uint64_t NowUs() override;
  void SleepUs(uint64_t us) override;
  void Poll(platform::Keyboard& keyboard) override;
  bool Wait(platform::Keyboard& keyboard) override;

  // Sleeps until the page's clock reads dueUs, or a break is pending.
  void SleepUntil(uint64_t dueUs);
  // What the waiting hook allows, at most ms.
  uint32_t Waiting(uint32_t ms);
  void GiveKeysUpTo(uint64_t frame);

  Options options_;
  HostKeyboard keys_;
  FrameMailbox mailbox_;
  FrameCopy lastFrame_;
  std::unique_ptr<TextCopy> screen_ = std::make_unique<TextCopy>();
  Pacer pacer_;
  platform::TextSink* text_ = nullptr;
  std::vector<platform::DisplaySink*> displays_;
  std::vector<platform::AudioSink*> audios_;
  std::function<uint32_t()> whileWaiting_;
  std::vector<ScriptedKey> script_;
  std::size_t nextKey_ = 0;
  bool titleKeysGiven_ = false;
  bool running_ = false;
  uint64_t startUs_ = 0;
  uint64_t lastYieldUs_ = 0;
};

}  // namespace host::web
