// Screen capture to a PNG file. The frame drawn after the call (by whichever
// renderer draws next; when the process has no renderer, by a private headless one
// at the director's window size at the end of the next frame) is stretched to the
// window size with exact fit and written by a worker thread; `done` then runs on the
// main thread, at the start of the following frame. Each capture is traced as
// "capture" with the frame it was drawn in; a failed write leaves what stood at the
// path before and says why in the log.
//
// Two kinds: the game's captures (photos) hold the game's own frame, the scene and
// a running fade, without what the host draws over it (the desktop's banner,
// interstitial and parental gate stand in for views of the phone's own, which no
// capture on a phone contains); the host's screenshots hold what the window shows,
// read back from the window itself when there is one.
#pragma once

#include <functional>
#include <string>

namespace eng {

class Renderer;

enum class CaptureOf {
    Game,   // the game's own frame, without the host's overlays
    Shown,  // what the window shows, overlays included
};

// The game's capture. Relative names go into the writable directory; an absolute
// path is used as it is. An unwritable target calls back with false.
void captureScreen(const std::string& fileName,
                   std::function<void(bool ok, const std::string& fullPath)> done);
// The host's screenshot of what the window shows, under the same rules.
void captureShown(const std::string& fileName,
                  std::function<void(bool ok, const std::string& fullPath)> done);

// For renderers: whether a capture of that kind waits for a frame, and serving them
// all, in the order asked, from a renderer that has just drawn both frames asked for.
bool capturePending(CaptureOf what);
void serveCaptures(Renderer& renderer);
// Waits for the captures being written and traces them (the start of a frame
// does this by itself).
void finishCaptures();
// Drops pending captures without calling back (tests, program start); those
// being written are waited for and not traced.
void clearCaptures();

}  // namespace eng
