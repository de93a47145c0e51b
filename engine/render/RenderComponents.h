// Registers the component types of engine/render (SpriteRenderer, Camera,
// Animator, Animation) by their names in scene files.
#pragma once

namespace hw {

void RegisterRenderComponents();

}  // namespace hw
