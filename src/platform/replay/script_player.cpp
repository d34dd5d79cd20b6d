/*
 * Plays a list of script steps back into the emulated machine and keeps its clock. Each time the
 * game waits, Wait moves the machine time forward and hands over whatever input is due. Steps
 * without a fixed time are consumed by waits for input, in order; steps with an `at` time are
 * delivered as other waits bring the clock to them. Reset comes first, then Load, then the waits,
 * and Finish checks what is left once the game has ended. A game that strays from the recording
 * ends in a ReplayMismatch with the script line.
 */
#include "platform/replay/script_player.h"

#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/machine_time.h"
#include "platform/replay/fingerprint.h"

namespace host::replay {

using pc::PushKey;
using pc::ReadKeptFile;
using pc::SetEnvironmentVariable;
using pc::SetMouseButtons;
using pc::SetMousePosition;

namespace {

using script::Timing;

bool IsSetting(const script::Action& action) {
  return std::holds_alternative<script::Clock>(action) ||
         std::holds_alternative<script::Env>(action);
}

[[noreturn]] __attribute__((noinline)) void ThrowStalled(std::int64_t micros) {
  throw Stalled("no input wait for " + std::to_string(micros / 1000000) +
                " s of machine time");
}

}  // namespace

ReplayMismatch::ReplayMismatch(int lineNumber, const std::string& message)
    : std::runtime_error("line " + std::to_string(lineNumber) + ": " + message),
      line(lineNumber) {}

// Returns true only for Close, which touches no device; the caller has to end the run.
bool DeliverEvent(const script::Action& event) {
  if (const auto* move = std::get_if<script::Move>(&event))
    SetMousePosition(move->driverX, move->driverY);
  else if (const auto* buttons = std::get_if<script::Buttons>(&event))
    SetMouseButtons(buttons->buttons);
  else if (const auto* key = std::get_if<script::Key>(&event))
    PushKey(key->key);
  return std::holds_alternative<script::Close>(event);
}

void ScriptPlayer::Reset(double startTimeOfDay) {
  // The handler and the feeder outlive a reset. All else returns to its default, the stall limit
  // too, so SetStallLimit and Load belong after this call.
  auto handler = std::move(snapHandler_);
  auto feeder = std::move(feeder_);
  *this = ScriptPlayer{};
  startTimeOfDay_ = startTimeOfDay;
  snapHandler_ = std::move(handler);
  feeder_ = std::move(feeder);
}

void ScriptPlayer::Load(std::vector<script::Step> steps) {
  steps_.assign(std::make_move_iterator(steps.begin()),
                std::make_move_iterator(steps.end()));
  idleLeft_ = 0;
  // Settings at the head of the script take effect at once, so the game finds them before its
  // first wait. Later ones wait their turn in WaitForInput, and those added by Append do as well.
  while (!steps_.empty() && IsSetting(steps_.front().action)) {
    const script::Step step = std::move(steps_.front());
    steps_.pop_front();
    lastLine_ = step.line;
    if (const auto* clock = std::get_if<script::Clock>(&step.action))
      SetTimeOfDay(clock->seconds);
    else if (const auto* env = std::get_if<script::Env>(&step.action))
      SetEnvironmentVariable(env->name, env->value);
  }
}

void ScriptPlayer::Append(std::vector<script::Step> steps) {
  steps_.insert(steps_.end(), std::make_move_iterator(steps.begin()),
                std::make_move_iterator(steps.end()));
}

double ScriptPlayer::CurrentTimeOfDay() const {
  const double seconds = std::fmod(
      startTimeOfDay_ + static_cast<double>(nowMicros_) / 1e6, 86400.0);
  // SetTimeOfDay can leave the start negative, and fmod keeps the sign, so a day is added to bring
  // the result into 0 to 86400.
  return seconds < 0 ? seconds + 86400.0 : seconds;
}

void ScriptPlayer::SetTimeOfDay(double seconds) {
  // Moves the start and leaves the machine time alone. Setting 10 s when 60 s have run gives a
  // start of -50, and -50 + 60 reads as 10.
  startTimeOfDay_ = seconds - static_cast<double>(nowMicros_) / 1e6;
}

void ScriptPlayer::SetStallLimit(double seconds) {
  stallLimitMicros_ = std::llround(seconds * 1e6);
}

void ScriptPlayer::CheckStall() const {
  // Counts machine time, not real time, since the last wait for input or the end of the pause or
  // event that answered it.
  if (nowMicros_ - lastInputMicros_ > stallLimitMicros_)
    ThrowStalled(nowMicros_ - lastInputMicros_);
}

// An empty file name means the picture. A file that cannot be read is a mismatch too, reported
// apart from one whose contents differ.
void ScriptPlayer::RunCheck(const script::Check& check, int line) const {
  if (check.file.empty()) {
    if (VisiblePictureFingerprint() != check.fingerprint)
      throw ReplayMismatch(line, "the picture differs from the recording's");
    return;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadKeptFile(check.file, bytes))
    throw ReplayMismatch(line, "the game has not opened " + check.file +
                                   " here, as the recorded run had");
  if (Fingerprint(bytes.data(), bytes.size()) != check.fingerprint)
    throw ReplayMismatch(line, check.file + " differs from the recorded run's");
}

ScriptPlayer::Outcome ScriptPlayer::RunDueEvents() {
  // Only the front step is looked at, so order is kept: an untimed step, or idle waits still to be
  // counted off, hold back the timed ones behind them.
  while (idleLeft_ == 0 && !steps_.empty() &&
         steps_.front().timing == Timing::At &&
         steps_.front().micros <= nowMicros_)
    if (DeliverFrontStep()) return Outcome::WindowClosed;
  return Outcome::Continue;
}

__attribute__((noinline)) bool ScriptPlayer::DeliverFrontStep() {
  // The step is moved out first, as pop_front destroys the one in the queue.
  const script::Step step = std::move(steps_.front());
  steps_.pop_front();
  lastLine_ = step.line;
  return DeliverEvent(step.action);
}

ScriptPlayer::Outcome ScriptPlayer::Wait(host::WaitKind kind,
                                         std::int64_t deadlineMicros) {
  if (kind == host::WaitKind::Input) return WaitForInput();
  // This shortcut leaves out RunDueEvents, which is right only because no `at` step is in front.
  // With one there, the time must come from the wait itself.
  if (kind == host::WaitKind::Clock && idleClockStepMicros_ > 0 &&
      (steps_.empty() || steps_.front().timing != Timing::At)) {
    nowMicros_ += idleClockStepMicros_;
    CheckStall();
    return Outcome::Continue;
  }
  nowMicros_ = host::MachineTimeAfterWait(kind, deadlineMicros, nowMicros_);
  CheckStall();
  return RunDueEvents();
}

__attribute__((noinline)) ScriptPlayer::Outcome ScriptPlayer::WaitForInput() {
  // Reaching a wait for input shows that the game is not stalled.
  lastInputMicros_ = nowMicros_;
  if (idleLeft_ > 0) {
    --idleLeft_;
    return Outcome::Continue;
  }
  for (;;) {
    // The feeder is asked only when the queue is empty and may refill it; if it adds nothing, the
    // script is over.
    if (steps_.empty() && feeder_) feeder_();
    if (steps_.empty()) throw ScriptEnded();
    const script::Step step = std::move(steps_.front());
    steps_.pop_front();
    lastLine_ = step.line;
    const script::Action& action = step.action;
    // In the recorded run this event came during another kind of wait, so an input wait here means
    // that the game took a different path.
    if (step.timing == Timing::At)
      throw ReplayMismatch(step.line,
                           "the game waits for input before machine time " +
                               script::FormatSeconds(step.micros) +
                               ", when this came");
    if (std::holds_alternative<script::End>(action))
      throw ReplayMismatch(step.line,
                           "the recording ends here, but the game goes on");
    if (const auto* idle = std::get_if<script::Idle>(&action)) {
      // The present wait is the first of them: `idle 3` leaves two more to return without input.
      idleLeft_ = idle->waits - 1;
      return Outcome::Continue;
    }
    if (const auto* pause = std::get_if<script::Pause>(&action)) {
      nowMicros_ += pause->micros;
      // Set again after the clock has moved, so that a long pause does not count towards the stall
      // limit.
      lastInputMicros_ = nowMicros_;
      return Outcome::Continue;
    }
    if (script::IsEvent(action)) {
      if (step.timing == Timing::After) nowMicros_ += step.micros;
      lastInputMicros_ = nowMicros_;
      return DeliverEvent(action) ? Outcome::WindowClosed : Outcome::Continue;
    }
    // These steps do not answer the wait. The loop goes on, so a `snap` followed by a `key` sees
    // the picture before the key arrives.
    if (const auto* snap = std::get_if<script::Snap>(&action)) {
      if (snapHandler_) snapHandler_(snap->name);
    } else if (const auto* clock = std::get_if<script::Clock>(&action)) {
      SetTimeOfDay(clock->seconds);
    } else if (const auto* env = std::get_if<script::Env>(&action)) {
      SetEnvironmentVariable(env->name, env->value);
    } else if (const auto* check = std::get_if<script::Check>(&action)) {
      RunCheck(*check, step.line);
    }
  }
}

void ScriptPlayer::Finish() {
  // While idle waits remain no other step is taken, so lastLine_ is still the line of that `idle`.
  if (idleLeft_ > 0)
    throw ReplayMismatch(lastLine_,
                         "the game ended while the recorded run still waited");
  while (!steps_.empty()) {
    const script::Step step = std::move(steps_.front());
    steps_.pop_front();
    lastLine_ = step.line;
    // Closing checks and snapshots may stand before `end` and are carried out here. A script
    // without `end` passes too, once nothing else is left.
    if (std::holds_alternative<script::End>(step.action)) return;
    if (const auto* check = std::get_if<script::Check>(&step.action)) {
      RunCheck(*check, step.line);
    } else if (const auto* snap = std::get_if<script::Snap>(&step.action)) {
      if (snapHandler_) snapHandler_(snap->name);
    } else {
      throw ReplayMismatch(step.line,
                           "the game ended before the recording did");
    }
  }
}

}  // namespace host::replay
