/*
 * Fills in the cells of the level group panel from outside calls, keeping no state of its own. The
 * cell setters reach their target through one lookup by cell and child index, which gives null for
 * a missing part, so each setter then does nothing for it.
 */
#include "client/view/LevelGroupPopup.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(LevelGroupPopup);

namespace {
// Child indices within a cell; they must match the order of the children in the authored cell.
constexpr int kBossLook = 0;
constexpr int kNormalLook = 1;
constexpr int kIcon = 2;
}  // namespace

int LevelGroupPopup::CellCount() const {
    const engine::Transform* parent = cellsParent.get();
    return parent != nullptr ? parent->childCount() : 0;
}

// Looked up anew on each call, so cells added or removed in the meantime are taken into account.
engine::GameObject* LevelGroupPopup::CellPart(int i, int part) const {
    const engine::Transform* parent = cellsParent.get();
    if (parent == nullptr) return nullptr;
    const engine::Transform* cell = parent->GetChild(i);
    if (cell == nullptr) return nullptr;
    const engine::Transform* child = cell->GetChild(part);
    return child != nullptr ? &child->gameObject() : nullptr;
}

void LevelGroupPopup::SetCellType(int i, CellType cellType) {
    if (engine::GameObject* boss = CellPart(i, kBossLook)) boss->SetActive(cellType == CellType::Special);
    if (engine::GameObject* normal = CellPart(i, kNormalLook))
        normal->SetActive(cellType == CellType::Default);
}

void LevelGroupPopup::SetCellColor(int i, const engine::Color& color) {
    // Both looks are tinted, the hidden one too, so colour and type can be set in either order.
    for (int part : {kBossLook, kNormalLook})
        if (engine::GameObject* look = CellPart(i, part))
            if (engine::Image* image = look->GetComponent<engine::Image>()) image->color = color;
}

void LevelGroupPopup::SetCellIcon(int i, const engine::AssetRef<engine::Sprite>& sprite) {
    engine::GameObject* icon = CellPart(i, kIcon);
    if (icon == nullptr) return;
    icon->SetActive(static_cast<bool>(sprite));
    // Assigned even when empty, so a hidden icon does not keep an old sprite.
    if (engine::Image* image = icon->GetComponent<engine::Image>()) image->sprite = sprite;
}

void LevelGroupPopup::SetGroupIcons(const engine::AssetRef<engine::Sprite>& group,
                                    const engine::AssetRef<engine::Sprite>& next) {
    if (engine::Image* image = groupIconImage.get()) image->sprite = group;
    if (engine::Image* image = nextGroupIconImage.get()) image->sprite = next;
}

}  // namespace Client
