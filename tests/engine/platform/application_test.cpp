// Application services: URLs are traced and launched only when asked, safely; the writable
// directory is created and ends with "/".
#include "engine/platform/application.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "tests/support/platform_test_support.h"

namespace {
using platform_test::readFile;
using platform_test::ScratchDir;
using platform_test::TraceRecorder;
using platform_test::writeFile;
namespace fs = std::filesystem;

// Sets an environment variable for the scope of a test and restores it afterwards.
class EnvOverride {
  public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once setenv changes the variable. A null value means the variable is to be unset.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride() {
        // The optional keeps a variable that was unset apart from one that was set to empty text,
        // and each is put back as it was.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Waits for a launched program's output file: a launch is asynchronous by design.
std::string waitForContent(const std::string& path) {
    // Waits up to 1000 times 10 ms, about ten seconds. On giving up it returns the empty text,
    // which fails the caller's comparison.
    for (int i = 0; i < 1000 && readFile(path).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return readFile(path);
}

TEST(Application, OpenUrlIsTracedAndLaunchedOnlyWhenAskedAndSafely) {
    ScratchDir dir;
    // A stand-in xdg-open that records its argument count and first argument.
    const std::string launcher = dir / "xdg-open";
    const std::string record = dir / "launched.txt";
    // Appends rather than overwrites, so a refused URL that was launched after all would leave a
    // line of its own and break the exact comparison below.
    writeFile(launcher, "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '" + record + "'\n");
    ::chmod(launcher.c_str(), 0755);
    EnvOverride path("PATH", (dir.path() + ":/usr/bin:/bin").c_str());

    TraceRecorder rec;
    eng::Application app;
    EXPECT_FALSE(app.launchUrls());
    app.openUrl("market://search?q=pub:BrindleFox");
    ASSERT_EQ(rec.ofKind("url").size(), 1u);
    EXPECT_EQ(std::get<std::string>(*rec.ofKind("url")[0].field("url")),
              "market://search?q=pub:BrindleFox");
    EXPECT_NE(rec.logText().find("market://search?q=pub:BrindleFox"), std::string::npos);

    app.setLaunchUrls(true);
    // A local file, a text that would read as a command option, a script scheme, and a web address
    // with a line break inside.
    for (const char* refused :
         {"file:///etc/passwd", "-h", "javascript:alert(1)", "http://example.com/\nsecond"}) {
        app.openUrl(refused);
    }
    // Shell syntax in a URL stays inside the one argument.
    const std::string url = "https://example.com/a b;touch '" + (dir / "pwned") + "'&x=$(id)";
    app.openUrl(url);

    // The leading "1:" is the argument count: had the URL been split at its space, the count would
    // be higher and the text cut short.
    EXPECT_EQ(waitForContent(record), "1:" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    // One from before launching was turned on, four refused and one launched make six.
    EXPECT_EQ(rec.ofKind("url").size(), 6u);  // every URL is traced, launched or not
}

TEST(Application, AMissingLauncherIsLogged) {
    ScratchDir dir;
    // The only folder on the path is empty, so the launcher cannot be found.
    EnvOverride path("PATH", dir.path().c_str());
    TraceRecorder rec;
    eng::Application app;
    app.setLaunchUrls(true);
    app.openUrl("https://example.com/");
    // Checked without waiting, so the failure has to be logged by the time openUrl returns.
    EXPECT_NE(rec.logText().find("cannot run xdg-open"), std::string::npos) << rec.logText();
}

TEST(Application, TheWritableDirectoryIsCreatedWithItsParents) {
    ScratchDir dir;
    eng::Application app;
    EXPECT_TRUE(app.setWritableDirectory(dir / "a/b/c"));
    EXPECT_EQ(app.writableDirectory(), dir / "a/b/c/");
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));

    // A plain file already has this name, so no directory can be made there; the call must return
    // false and name the path in the log.
    writeFile(dir / "file", "x");
    TraceRecorder rec;
    EXPECT_FALSE(app.setWritableDirectory(dir / "file"));
    EXPECT_NE(rec.logText().find(dir / "file"), std::string::npos);
}

TEST(Application, TheDefaultWritableDirectoryIsThePerUserDataFolder) {
    ScratchDir dir;
    struct Case {
        const char* xdgDataHome;
        std::string expected;
    };
    // The table below keeps a pointer into this string, so it has to be a named variable that
    // outlives the loop.
    const std::string xdg = dir / "xdg";
    // Set and absolute, the variable wins; unset or relative, the folder falls back to
    // .local/share under HOME.
    const Case cases[] = {
        {xdg.c_str(), xdg + "/marigold-tidewater-voyage/"},
        {nullptr, dir / ".local/share/marigold-tidewater-voyage/"},
        {"relative/ignored", dir / ".local/share/marigold-tidewater-voyage/"},
    };
    EnvOverride home("HOME", dir.path().c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdgDataHome ? c.xdgDataHome : "(unset)");
        // Must come before the Application is made, so that the default is worked out from this
        // case's environment.
        EnvOverride xdgEnv("XDG_DATA_HOME", c.xdgDataHome);
        eng::Application app;
        EXPECT_EQ(app.writableDirectory(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

}  // namespace
