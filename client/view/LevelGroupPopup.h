// LevelGroupPopup: the lobby panel that shows where the current level stands in its group. Its
// cells are the children of cellsParent in display order; each cell has its boss look (child 0),
// its normal look (child 1), both tinted, and an icon (child 2). Cells lacking a child skip what
// would be drawn on it, so a cell made with less art still shows what it has.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace Client {

class LevelGroupPopup final : public engine::Behaviour {
public:
    enum class CellType : int32_t { Default = 0, Special = 1 };

    engine::Ref<engine::Transform> cellsParent;     // its children are the cells
    engine::Ref<engine::Image> groupIconImage;      // the current group's icon
    engine::Ref<engine::Image> nextGroupIconImage;  // the next group's icon

    template <class V>
    void Reflect(V& v) {
        v("cellsParent", cellsParent);
        v("groupIconImage", groupIconImage);
        v("nextGroupIconImage", nextGroupIconImage);
    }

    // Number of cells now; 0 without a cells parent. The setters skip cells out of range.
    int CellCount() const;
    // Special shows the boss look (child 0), Default the normal one (child 1).
    void SetCellType(int i, CellType cellType);
    // Tints the images on both looks of cell i.
    void SetCellColor(int i, const engine::Color& color);
    // Child 2 is shown exactly when there is a sprite, and shows it.
    void SetCellIcon(int i, const engine::AssetRef<engine::Sprite>& sprite);
    // The current and the next group's icons.
    void SetGroupIcons(const engine::AssetRef<engine::Sprite>& group,
                       const engine::AssetRef<engine::Sprite>& next);

private:
    // Child `part` of cell i, or null when either is missing.
    engine::GameObject* CellPart(int i, int part) const;
};

}  // namespace Client
