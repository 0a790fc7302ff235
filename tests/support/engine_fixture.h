// A fresh director with a running scene, stepped frame by frame.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/event/event_dispatcher.h"

namespace test {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::director().reset();
        eng::director().setWindowSize(640, 960);
        scene = eng::Scene::create();
        eng::director().runWithScene(scene);
    }
    void TearDown() override { eng::director().reset(); }

    // Runs n frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::director().step();
    }
    std::shared_ptr<eng::Node> addNode(eng::Vec2 pos = {}) {
        auto n = eng::Node::create();
        n->setPosition(pos);
        scene->addChild(n);
        return n;
    }

    std::shared_ptr<eng::Scene> scene;
};

}  // namespace test
