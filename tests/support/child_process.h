// Running a program as a child process through the shell and collecting what it wrote,
// for the tests that start the built programs (voyage, the JVM with the library).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test {

struct ChildResult {
    int status = -1;     // the exit status; -1 when it did not start or did not exit
    std::string output;  // standard output and standard error
};

// Runs `command` (a shell line of our own scratch paths and options; standard error is
// joined to standard output) and waits for it.
inline ChildResult runChild(const std::string& command) {
    ChildResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

}  // namespace test
