// Loading scene files (the ".csb" paths; our JSON format, assets/FORMATS.md "Scene
// files"): a node tree and, separately, its timeline.
//
// Each file is read and checked once per resolved path; every load builds fresh
// nodes (or a fresh timeline) from that parsed description. Names, tags and action
// tags are kept. A missing file is logged once by the asset lookup, a malformed
// one once by the parser; both load as null.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Node;
class Timeline;

// The file's node tree, or null. A "scene" node embeds another file: that file's
// tree is built under it (a NestedSceneNode); its timeline is loaded separately and
// run on that node.
[[nodiscard]] std::shared_ptr<Node> loadSceneFile(const std::string& path);

// A new timeline of the file (its own playback state over the shared data), or
// null when the file is missing or malformed. A file without a timeline gives an
// empty one (no frames, no animations).
[[nodiscard]] std::shared_ptr<Timeline> loadTimeline(const std::string& path);

// The pictures the next load of `path` will take (its nested files' included), for the
// decode pool to start before it is built; only for a file read before in this run (one
// not read yet is left to its load, which reports what is wrong with it, in its place),
// else none. Valid until the next call or load.
[[nodiscard]] const std::vector<std::string>& sceneFilePictures(const std::string& path);

// Forgets every parsed file, so the next load reads the files again.
void clearSceneFileCache();

}  // namespace eng
