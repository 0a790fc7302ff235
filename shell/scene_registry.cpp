// The registry of scene classes, filled at start from the activity table.
#include "shell/scene_registry.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/log.h"

namespace {

// The static is built on the first call, so registering works even during static initialization.
// Before that the table is empty and lookups find nothing.
std::span<const SceneRow>& rows() {
    static std::span<const SceneRow> table;
    return table;
}

const char*& tripEnd() {
    static const char* end = nullptr;
    return end;
}

}  // namespace

void registerScenes(std::span<const SceneRow> table, const char* end) {
    rows() = table;
    tripEnd() = end;
}

const char* nextTargetOf(const SceneRow& row) {
    if (!row.nextTarget || std::strcmp(row.nextTarget, kNextInTrip) != 0) return row.nextTarget;
    const std::span<const SceneRow> table = rows();
    // Rows are matched by address, so a copy of a table row isn't found. With levels 1, 0, 2, Next
    // from the first row skips the second and leads to the third; from the third it leads to
    // tripEnd().
    const auto at =
        std::find_if(table.begin(), table.end(), [&row](const SceneRow& r) { return &r == &row; });
    if (at == table.end()) return nullptr;  // a row of no table leads nowhere
    const auto next =
        std::find_if(at + 1, table.end(), [](const SceneRow& r) { return r.level > 0; });
    return next != table.end() ? next->scene : tripEnd();
}

std::span<const SceneRow> sceneRows() {
    return rows();
}

const SceneRow* sceneRow(const std::string& scene) {
    for (const SceneRow& row : rows()) {
        // A table row needs a non-null `scene`, which is compared as text; among duplicates the
        // first row wins.
        if (scene == row.scene) return &row;
    }
    return nullptr;
}

const SceneRow* sceneForSelectionButton(int n) {
    // Rows without a map button hold 0, so without this test 0 would find the first of them.
    if (n <= 0) return nullptr;
    for (const SceneRow& row : rows()) {
        if (row.selectionButton == n) return &row;
    }
    return nullptr;
}

// Gaps count: buttons 1, 2 and 5 give 5.
int selectionButtonCount() {
    int count = 0;
    for (const SceneRow& row : rows()) count = std::max(count, row.selectionButton);
    return count;
}

bool isSceneInBuild(const std::string& name) {
    const SceneRow* row = sceneRow(name);
    return row && row->factory;
}

std::shared_ptr<eng::Scene> createSceneByName(const std::string& name) {
    const SceneRow* row = sceneRow(name);
    if (!row || !row->factory) {
        eng::log("scene %s is not in this build", name.c_str());
        return nullptr;
    }
    return row->factory();
}
