// How the web host's pieces (clock, page, picture, input, sound, files)
// reach each other. Only src/platform/web includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/present/viewport.h"
#include "platform/replay/script.h"

namespace host::web {

// Where the page writes the run down, from its start, for its "Save
// recording" action; and where it puts a recording that it replays.
constexpr char kRecordingPath[] = "/tmp/morlex.mrr";
constexpr char kReplayPath[] = "/tmp/replay.mrr";

// Clock: real time since the host started, and the time of day then (the
// page's `time` parameter, else the player's local time).
void StartClock();
std::int64_t RealMicros();
double StartWallTimeOfDay();

// The page's sleep: hands control back to the browser until `micros` have
// passed (kNoDeadline: until input) or an event comes.
void SleepMicros(std::int64_t micros);
// Whether the sleeps to come are the game's waits for the player, which the
// page tells its tests.
void SetWaitingForInput(bool waiting);

// Picture: the display's changes onto the canvas; the canvas placed in the
// page as the desktop places the picture in its window.
void PresentIfNeeded(bool busy);
void PlaceCanvas();
present::WindowGeometry Geometry();

// Input: the page's queued events into the session. A change of the mouse
// buttons ends a pump, so that the game polls each press and release.
void PumpEvents();

// Files: the player's files go to the page's stored folder, brought in and
// stored around each use; a replay's go to a scratch folder that starts
// with the recording's kept files.
void PrepareFiles();
bool PrepareReplayFiles(const std::vector<script::FileImage>& keptFiles,
                        std::string& error);

}  // namespace host::web
