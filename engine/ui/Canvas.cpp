#include "engine/ui/Canvas.h"

#include "engine/data/Fields.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace hw {

void Canvas::Describe(Fields& f) {
    f("order", order_, Range(-1000, 1000));
}

// A canvas coming or going changes the drawing order of everything under it.
void Canvas::OnEnable() {
    UiSystem::Of(GetWorld()).InvalidateOrder();
}

void Canvas::OnDisable() {
    if (auto* ui = GetWorld().Get<UiSystem>()) ui->InvalidateOrder();
}

void Canvas::SetOrder(int order) {
    order_ = order;
    if (!IsEnabledInScene()) return;
    if (auto* ui = GetWorld().Get<UiSystem>()) ui->InvalidateOrder();
}

}  // namespace hw
