// Settings store: bool, integer and string values by key, kept in one JSON file that is
// replaced atomically, so no crash or power cut leaves it half-written and values survive
// restarts (a power cut may take the last few seconds' values back to older ones).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <variant>

namespace eng {

class SettingsStore {
  public:
    // Longest text value stored; a longer one is refused (logged) on set and on load.
    static constexpr size_t kMaxStringBytes = 64 * 1024;

    SettingsStore() = default;
    // Writes what is still pending.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Loads the file and makes it the target of later writes. A missing file is an empty
    // store; an unreadable or damaged one, or anything but a regular file, is logged and
    // read as empty. A temporary file left by an interrupted write is removed (a folder in
    // its place moved aside). Pending writes to a previous file are flushed first; values
    // set while unopened are kept over the loaded ones.
    void open(const std::string& path);
    bool isOpen() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // Where a write is staged before it replaces the file.
    std::string temporaryPath() const { return path_ + ".tmp"; }

    // A value read under a different type than it was written with gives the default.
    bool getBool(const std::string& key, bool def = false) const;
    long long getInt(const std::string& key, long long def = 0) const;
    std::string getString(const std::string& key, const std::string& def = {}) const;

    // Each set is traced as "setting"; a changed value marks the store dirty.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, long long value);
    // A value over kMaxStringBytes is refused with a log line; the key keeps its value.
    void setString(const std::string& key, const std::string& value);

    // The director calls this once per frame: writes if dirty, so at most once a frame.
    void endFrame() { flush(); }
    // Writes now if dirty (background, end of program). False when a write failed; the
    // values stay dirty and the next call tries again.
    bool flush();
    bool dirty() const { return dirty_; }
    // Successful file writes since construction.
    int writeCount() const { return writeCount_; }
    // Whether each write waits for the disk: false where the file system keeps a replacing
    // rename whole by itself (rename_ordering.h); decided by open().
    bool syncsEachWrite() const { return syncEachWrite_; }

  private:
    using Value = std::variant<bool, long long, std::string>;
    void set(const std::string& key, Value value);
    bool write();

    std::map<std::string, Value> values_;
    std::string path_;
    bool dirty_ = false;
    bool lastWriteFailed_ = false;  // logs a failing file once, not every frame
    bool syncEachWrite_ = true;
    int writeCount_ = 0;
};

// The process's store: in memory only until the host opens "<writable dir>settings.json".
SettingsStore& settings();

}  // namespace eng
