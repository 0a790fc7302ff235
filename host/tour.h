// The picture tour: `voyage --tour DIR` keeps one picture of every scene the run visits
// and, at the end, writes DIR/sheet.png, a contact sheet of them in visiting order, each
// labelled with its number, its class and the game time it was taken at, plus
// DIR/tiles.json (the same list as text) beside the run's trace. tools/tour.sh plays the
// whole trip this way.
//
// A scene's picture is taken kTileSeconds after it enters (past its fade-in, and past the
// loading overlay and interstitial of an activity's first five seconds); a scene that is left
// sooner gives the last frame it showed before its fade-out began. A scene class seen again later
// is not pictured twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Renderer;
}

namespace host {

class Tour {
  public:
    static constexpr double kTileSeconds = 6.5;  // game seconds after a scene enters
    static constexpr int kTileW = 160;           // pixels: a quarter of the design size
    static constexpr int kTileH = 240;
    static constexpr int kLabelH = 26;  // pixels of label band under each picture
    static constexpr int kColumns = 6;
    static constexpr int kGap = 8;  // pixels between and around tiles

    struct Tile {
        std::string scene;
        double at = 0;  // game seconds
        uint64_t frame = 0;
        std::vector<uint32_t> pixels;  // design-size canvas, ARGB words, top row first
        int width = 0, height = 0;
    };

    explicit Tour(std::string dir);

    // From the director's scene observer: a scene of this class became the running one.
    void sceneEntered(const std::string& scene);
    // The coming frame must be drawn (a scene still waits for its picture).
    bool wantsFrame() const;
    // After each frame is drawn: takes the picture when its moment has come.
    void frameDrawn(const eng::Renderer& renderer);
    // Pictures the scene still running and writes the sheet and its list; false with
    // `error` set when they cannot be written.
    [[nodiscard]] bool write(std::string& error);

    const std::vector<Tile>& tiles() const { return tiles_; }
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
    std::vector<Tile> tiles_;
    std::string current_;  // the running scene's class while it waits for its picture
    double enteredAt_ = 0;
    Tile last_;  // its latest frame outside a fade
};

}  // namespace host
