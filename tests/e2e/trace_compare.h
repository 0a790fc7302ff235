// Comparing two runs' traces line for line, for the end-to-end tests of the phone side
// through the JVM and of record and replay.
#pragma once

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

// The trace's lines, each with its run's data folder written as "DATA" (paths of saved
// photos and captures differ between two runs only there), leaving out the kinds named.
inline std::vector<std::string> traceLines(const std::string& path, const std::string& dataDir,
                                           const std::set<std::string>& leftOut = {}) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        bool skip = false;
        for (const auto& kind : leftOut) {
            if (line.find("\"ev\":\"" + kind + "\"") != std::string::npos) skip = true;
        }
        if (skip) continue;
        for (size_t at = line.find(dataDir); !dataDir.empty() && at != std::string::npos;
             at = line.find(dataDir, at)) {
            line.replace(at, dataDir.size(), "DATA");
        }
        out.push_back(line);
    }
    return out;
}

// The first line where the two differ, for a failure message ("" when equal).
inline std::string firstDifference(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const std::string x = i < a.size() ? a[i] : "(end)";
        const std::string y = i < b.size() ? b[i] : "(end)";
        if (x != y) {
            std::ostringstream msg;
            msg << "line " << i + 1 << ":\n  " << x << "\n  " << y;
            return msg.str();
        }
    }
    return {};
}

// From launch to the end of Packing: Play, Next in the story, Packing on the map, the
// thirteen items onto the drop zone (after the interstitial; the sixth keeps touch off
// for a while), then quit.
inline std::string launchToPackingScript() {
    std::ostringstream script;
    script << "{\"at\": 10.0, \"tap\": [519, 470]}\n"
           << "{\"at\": 11.5, \"tap\": [560, 100]}\n"
           << "{\"at\": 13.0, \"tap\": \"Button_1\"}\n";
    double t = 20.0;
    for (int i = 0; i < 13; ++i) {
        script << "{\"at\": " << t << ", \"drag\": \"btn" << i
               << "\", \"to\": \"fixed5\", \"steps\": 4}\n";
        t += i == 5 ? 4.5 : 1.3;
    }
    script << "{\"at\": " << t + 7 << ", \"quit\": true}\n";
    return script.str();
}

}  // namespace e2e
