// Registers the UI component types scene files may name: UIRect, Canvas,
// Label, Image, Button and PointerArea.
#pragma once

namespace hw {

void RegisterUiComponents();

}  // namespace hw
