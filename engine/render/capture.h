// Screen capture to a PNG file. The frame drawn after the call (by whichever
// renderer draws next; when the process has no renderer, by a private headless one
// at the director's window size at the end of the next frame) is stretched to the
// window size with exact fit and written by a worker thread; `done` then runs on the
// main thread, at the start of the following frame. Each capture is traced as
// "capture" with the frame it was drawn in; a failed write leaves what stood at the
// path before and says why in the log.
#pragma once

#include <functional>
#include <string>

namespace eng {

class Renderer;

// Relative names go into the writable directory; an absolute path is used as it
// is. An unwritable target calls back with false.
void captureScreen(const std::string& fileName,
                   std::function<void(bool ok, const std::string& fullPath)> done);

// For renderers: whether a capture waits for a frame, and serving them all from a
// renderer whose canvas holds the frame just drawn.
bool capturePending();
void serveCaptures(Renderer& renderer);
// Waits for the captures being written and traces them (the start of a frame
// does this by itself).
void finishCaptures();
// Drops pending captures without calling back (tests, program start); those
// being written are waited for and not traced.
void clearCaptures();

}  // namespace eng
