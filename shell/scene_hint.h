// What the toolkit needs of a scene's hint: hiding it when a tool is picked or let
// go. The hint itself (components/indication) stands on the shell, so the shell
// knows it only through this.
#pragma once

class SceneHint {
  public:
    virtual ~SceneHint() = default;
    // Fades the hint out over t seconds; 0 hides it at once.
    virtual void hideIndication(float t) = 0;
};
