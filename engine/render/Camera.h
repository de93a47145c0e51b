// An orthographic camera: "size" is half the view's height in world units at the
// reference screen of 800 x 480 pixels. The enabled main camera is the one the
// game and the renderer use: world.Get<Camera>().
#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace hw {

class Camera : public Component {
  public:
    static constexpr const char* kTypeName = "Camera";
    static constexpr int kPixelWidth = 800, kPixelHeight = 480;

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // Screen points are in reference pixels, origin bottom-left; z passes through
    // as the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    float OrthographicSize() const { return size_; }
    void SetOrthographicSize(float s) { size_ = s > 0 ? s : size_; }
    int PixelWidth() const { return kPixelWidth; }
    int PixelHeight() const { return kPixelHeight; }
    // What the camera sees, in world units (x, y = lower-left corner).
    Rect ViewRect() const;
    bool IsMain() const { return main_; }
    // Fills the picture before the sprites are drawn.
    Color Background() const { return background_; }

  private:
    float size_ = 3;
    bool main_ = true;
    Color background_{0, 0, 0, 1};
};

}  // namespace hw
