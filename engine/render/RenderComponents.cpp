/*
 * Adds four component types to the one global registry, so it has to run before anything looks
 * these names up there.
 */
#include "engine/render/RenderComponents.h"

#include "engine/render/Animation.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"

namespace hw {

void RegisterRenderComponents() {
    Registry& r = Registry::Global();
    r.AddComponent<SpriteRenderer>("SpriteRenderer");
    r.AddComponent<Camera>("Camera");
    r.AddComponent<Animator>("Animator");
    r.AddComponent<Animation>("Animation");
}

}  // namespace hw
