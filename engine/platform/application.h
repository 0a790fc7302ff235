// Application services: opening URLs (always traced and logged, launched only when the
// program asks for it) and the writable directory where the game keeps its own files.
#pragma once

#include <string>

namespace eng {

class Application {
  public:
    // Records the URL as a "url" trace event and a log line. Launches it with xdg-open only
    // when launching is on and the URL is a web or store link (http, https, market).
    void openUrl(const std::string& url);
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
    bool launchUrls_ = false;
    std::string writableDir_;
};

// The process's application services. Main thread only.
Application& application();

}  // namespace eng
