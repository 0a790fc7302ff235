// Settings store over one JSON object file: {"key": true | 42 | "text", ...}.
#include "engine/platform/settings_store.h"

#include <fcntl.h>
#include <jansson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

#include "engine/platform/log.h"
#include "engine/platform/rename_ordering.h"
#include "engine/platform/temporary_files.h"
#include "engine/platform/trace.h"

namespace eng {
namespace {

static_assert(std::is_same_v<json_int_t, long long>, "integers are stored as long long");

struct JsonDeleter {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Closes now, so a failing close (a late write error) is seen.
    bool close() {
        int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The store is a few kilobytes; anything far larger is not ours to read.
constexpr off_t kMaxFileBytes = 4 * 1024 * 1024;
// readWhole's error for a FIFO, device or socket in the file's place (no errno says it).
constexpr int kNotRegular = -1;

// The whole file, or nothing with the errno that says why. Opened without blocking and
// read only when it is a regular file: a FIFO or a device in its place would otherwise hold
// the start-up for good.
std::optional<std::string> readWhole(const std::string& path, int& error) {
    Fd in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    error = errno;
    if (in.fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) {
        error = errno;
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : kNotRegular;
        return std::nullopt;
    }
    if (info.st_size > kMaxFileBytes) {
        error = EFBIG;
        return std::nullopt;
    }
    std::string data;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        error = errno;
        if (n < 0) return std::nullopt;
        if (n == 0) return data;
        data.append(buf, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

const char* typeName(const json_t* j) {
    switch (json_typeof(j)) {
        case JSON_OBJECT:
            return "object";
        case JSON_ARRAY:
            return "array";
        case JSON_REAL:
            return "real";
        case JSON_NULL:
            return "null";
        default:
            return "value";
    }
}

}  // namespace

SettingsStore::~SettingsStore() {
    flush();
}

void SettingsStore::open(const std::string& path) {
    if (isOpen()) {
        flush();
        values_.clear();
        dirty_ = false;
    }
    path_ = path;
    lastWriteFailed_ = false;

    // Values set before the file was known are newer than the file's.
    auto pending = std::move(values_);
    values_.clear();

    // A temporary file left by a write that was cut off (a kill between create and rename)
    // is never read; it goes now rather than waiting for the next write. A folder there
    // would block every write: it is moved aside.
    clearTemporaryPath(temporaryPath(), "settings");
    syncEachWrite_ = !renameOrdersDataAt(folderOf(path));

    int readError = 0;
    auto data = readWhole(path, readError);
    if (!data) {
        if (readError != ENOENT) {  // a first launch has no file yet: not worth a line
            log("settings: cannot read \"%s\" (%s); starting empty", path.c_str(),
                readError == kNotRegular ? "not a regular file" : std::strerror(readError));
        }
    } else {
        json_error_t err;
        JsonPtr root(json_loadb(data->data(), data->size(), JSON_ALLOW_NUL, &err));
        if (!root) {
            log("settings: \"%s\" is damaged (line %d, column %d: %s); starting empty",
                path.c_str(), err.line, err.column, err.text);
        } else if (!json_is_object(root.get())) {
            log("settings: \"%s\" holds a JSON %s, not an object; starting empty", path.c_str(),
                typeName(root.get()));
        } else {
            const char* key;
            size_t keyLen;
            json_t* v;
            json_object_keylen_foreach(root.get(), key, keyLen, v) {
                std::string k(key, keyLen);
                if (json_is_boolean(v)) {
                    values_[k] = json_is_true(v);
                } else if (json_is_integer(v)) {
                    values_[k] = static_cast<long long>(json_integer_value(v));
                } else if (json_is_string(v) && json_string_length(v) > kMaxStringBytes) {
                    log("settings: \"%s\": key \"%s\" holds %zu bytes of text, over the "
                        "%zu-byte limit; ignored",
                        path.c_str(), k.c_str(), json_string_length(v), kMaxStringBytes);
                } else if (json_is_string(v)) {
                    values_[k] = std::string(json_string_value(v), json_string_length(v));
                } else {
                    log("settings: \"%s\": key \"%s\" holds a %s; ignored", path.c_str(), k.c_str(),
                        typeName(v));
                }
            }
        }
    }

    for (auto& [k, v] : pending) values_[k] = std::move(v);
}

bool SettingsStore::getBool(const std::string& key, bool def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const bool* v = std::get_if<bool>(&it->second);
    return v ? *v : def;
}

long long SettingsStore::getInt(const std::string& key, long long def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const long long* v = std::get_if<long long>(&it->second);
    return v ? *v : def;
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void SettingsStore::setBool(const std::string& key, bool value) {
    trace("setting", {{"key", key}, {"value", value}});
    set(key, value);
}

void SettingsStore::setInt(const std::string& key, long long value) {
    trace("setting", {{"key", key}, {"value", value}});
    set(key, value);
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    if (value.size() > kMaxStringBytes) {
        // Outside text (a promotion server's answer) would otherwise be rewritten, with
        // its syncs, on every later write of any setting.
        log("settings: %zu bytes of text for \"%s\" are over the %zu-byte limit; not stored",
            value.size(), key.c_str(), kMaxStringBytes);
        return;
    }
    trace("setting", {{"key", key}, {"value", value}});
    set(key, value);
}

void SettingsStore::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;  // unchanged: nothing to write
    values_[key] = std::move(value);
    dirty_ = true;
}

bool SettingsStore::flush() {
    if (!dirty_ || !isOpen()) return true;
    if (!write()) return false;
    dirty_ = false;
    ++writeCount_;
    return true;
}

// Serialise to memory, write a temporary file beside the real one, rename it over the real
// one. Whatever step fails, the last good file stays in place and the temporary one goes.
// Syncs: where the file system writes a replacing file's data before it commits the rename
// (see rename_ordering.h), a power cut can only lose the last writes before its next commit
// (a few seconds: the file comes back as an older whole one), so no write waits for the
// disk, but the first one, which replaces nothing. Elsewhere the file is synced before the
// rename and the folder after it, on every write.
bool SettingsStore::write() {
    JsonPtr root(json_object());
    for (const auto& [key, value] : values_) {
        json_t* j = nullptr;
        if (auto* b = std::get_if<bool>(&value)) {
            j = json_boolean(*b);
        } else if (auto* i = std::get_if<long long>(&value)) {
            j = json_integer(*i);
        } else {
            const auto& s = std::get<std::string>(value);
            j = json_stringn(s.data(), s.size());
        }
        if (!j || json_object_setn_new(root.get(), key.data(), key.size(), j) != 0) {
            log("settings: key \"%s\" or its value is not valid UTF-8; not saved to \"%s\"",
                key.c_str(), path_.c_str());
        }
    }
    std::unique_ptr<char, decltype(&std::free)> text(
        json_dumps(root.get(), JSON_INDENT(2) | JSON_SORT_KEYS), &std::free);

    const std::string tmp = temporaryPath();
    const char* failed = nullptr;
    int error = 0;
    bool sync = true;
    {
        // Created afresh, never opened through a link: whatever stands at the temporary
        // name (a leftover, a link planted to point elsewhere) is removed, not written.
        constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        struct stat existing {};
        sync = syncEachWrite_ || ::lstat(path_.c_str(), &existing) != 0;
        Fd out(::open(tmp.c_str(), kCreate, 0644));
        if (out.fd < 0 && errno == EEXIST && clearTemporaryPath(tmp, "settings")) {
            out.fd = ::open(tmp.c_str(), kCreate, 0644);
        }
        if (!text) {
            failed = "serialise";
            error = ENOMEM;
        } else if (out.fd < 0) {
            failed = "create temporary file";
        } else if (!writeAll(out.fd, text.get(), std::strlen(text.get())) ||
                   !writeAll(out.fd, "\n", 1)) {
            failed = "write temporary file";
        } else if (sync && ::fsync(out.fd) != 0) {
            failed = "sync temporary file";
        } else if (!out.close()) {
            failed = "close temporary file";
        } else if (::rename(tmp.c_str(), path_.c_str()) != 0) {
            failed = "rename temporary file";
        }
        if (failed && !error) error = errno;
    }
    if (failed) {
        ::unlink(tmp.c_str());
        if (!lastWriteFailed_) {
            log("settings: cannot save \"%s\": %s failed (%s); will retry", path_.c_str(), failed,
                std::strerror(error));
        }
        lastWriteFailed_ = true;
        return false;
    }
    lastWriteFailed_ = false;
    if (!sync) return true;

    // The rename is only durable once the folder's entry is on disk. The new file is in
    // place either way, so a failure here is logged but not a failed write.
    const std::string folder = folderOf(path_);
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0 || ::fsync(dir.fd) != 0) {
        log("settings: cannot sync folder \"%s\" (%s)", folder.c_str(), std::strerror(errno));
    }
    return true;
}

SettingsStore& settings() {
    // The store's destructor may log a failed last write, so the trace sink (constructed on
    // first use) must be made first to be destroyed after it.
    [[maybe_unused]] static const bool sinkFirst = traceEnabled();
    static SettingsStore store;
    return store;
}

}  // namespace eng
