// Application services: opening URLs (always traced and logged, launched only when the
// program asks for it) and the writable directory where the game keeps its own files.
#pragma once

#include <functional>
#include <string>

namespace eng {

// What a parental gate decided about one link: a grown-up passed it, it was failed or
// cancelled (nothing opens), or no gate is asked at all.
enum class LinkGateOutcome { Passed, Failed, Off };
const char* linkGateOutcomeName(LinkGateOutcome outcome);
// Asks before a link leaves the game; calls `decide` once, now or on a later frame, on
// the main thread. The host sets it up; without one every link goes out unasked.
using LinkGate =
    std::function<void(const std::string& url, std::function<void(LinkGateOutcome)> decide)>;

class Application {
  public:
    // Records the URL as a "url" trace event, then asks the link gate (its outcome traced
    // as "gate"); a failed gate opens nothing. Past the gate: a log line, and the URL is
    // launched with xdg-open only when launching is on and it is a web or store link
    // (http, https, market).
    void openUrl(const std::string& url);
    void setLinkGate(LinkGate gate) { gate_ = std::move(gate); }
    // The program that opens links (found on PATH); xdg-open unless set.
    void setLauncher(std::string program) { launcher_ = std::move(program); }
    void setLaunchUrls(bool on) { launchUrls_ = on; }
    bool launchUrls() const { return launchUrls_; }

    // The folder for the game's own files, ending with "/" so a file name can be appended.
    // Until one is set it is the per-user default, created with its parents on first use.
    const std::string& writableDirectory();
    // Makes the folder absolute, creates it with its parents and uses it from now on.
    // False (and logged) when it cannot be created; it is used all the same.
    bool setWritableDirectory(const std::string& dir);
    // $XDG_DATA_HOME/marigold-tidewater-voyage/, else ~/.local/share/marigold-tidewater-voyage/.
    static std::string defaultWritableDirectory();

  private:
    void launch(const std::string& url);

    bool launchUrls_ = false;
    LinkGate gate_;
    std::string launcher_ = "xdg-open";
    std::string writableDir_;
};

// The process's application services. Main thread only.
Application& application();

}  // namespace eng
