#include "engine/ui/UiComponents.h"

#include "engine/scene/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerArea.h"
#include "engine/ui/UiRect.h"

namespace hw {

void RegisterUiComponents() {
    Registry& r = Registry::Global();
    r.AddComponent<UiRect>(UiRect::kTypeName);
    r.AddComponent<Canvas>(Canvas::kTypeName);
    r.AddComponent<Label>(Label::kTypeName);
    r.AddComponent<Image>(Image::kTypeName);
    r.AddComponent<Button>(Button::kTypeName);
    r.AddComponent<PointerArea>(PointerArea::kTypeName);
}

}  // namespace hw
