// Every fixed string that more than one behaviour must agree on: scene names,
// tags, and the keys of the saved progress (the file format of a save) but the shop lines'.
#pragma once

#include <array>
#include <string_view>

namespace game {

class Constants {
public:
    static constexpr std::string_view MENU = "Menu";
    static constexpr std::string_view GamePlay = "GamePlay";
    // Every scene the game switches to: --check and the start of a run make sure each loads.
    static constexpr std::array<std::string_view, 2> SCENES = {MENU, GamePlay};

    static constexpr std::string_view tag_0 = "Enemy";
    static constexpr std::string_view tag_1 = "Helper Vision";
    static constexpr std::string_view tag_2 = "Enemy Bullet";
    static constexpr std::string_view tag_3 = "Enemy Rocket";
    static constexpr std::string_view tag_4 = "Human Wall";
    static constexpr std::string_view tag_5 = "Coin";
    static constexpr std::string_view tag_6 = "Human Bullet";
    static constexpr std::string_view tag_7 = "Human Rocket";
    static constexpr std::string_view tag_8 = "Grenada";
    static constexpr std::string_view tag_9 = "Ground";

    static constexpr std::string_view LEVEL = "Level";
    static constexpr std::string_view SCORE = "Score";
    static constexpr std::string_view COIN = "Coin";
    static constexpr std::string_view GO_TO_SHOP = "GoToShop";
    // The shop lines' keys are in the upgrade table (assets/upgrades.json).
    static constexpr std::string_view SOUND = "Sound";
    static constexpr std::string_view ENEMIES_DEAD = "EnemiesDead";
    static constexpr std::string_view GRENADES_USED = "GrenadeUsed";  // singular, unlike MissilesUsed
    static constexpr std::string_view MISSILES_USED = "MissilesUsed";
    static constexpr std::string_view COINS_REACHED = "CoinsReached";

    static constexpr std::string_view MEDALS_1 = "First Blood";
    static constexpr std::string_view MEDALS_2 = "Collect 200 coins";
    static constexpr std::string_view MEDALS_3 = "Collect 500 coins";
    static constexpr std::string_view MEDALS_4 = "Destroy 100 enemies";
    static constexpr std::string_view MEDALS_5 = "Destroy 300 enemies";
    static constexpr std::string_view MEDALS_6 = "Destroy 600 enemies";
    static constexpr std::string_view MEDALS_7 = "Win 7 levels";
    static constexpr std::string_view MEDALS_8 = "Win all levels";
    static constexpr std::string_view MEDALS_9 = "Launch 10 grenades";
    static constexpr std::string_view MEDALS_10 = "Launch 30 missiles";

    // The medal keys by medal number: the index of the HUD's notices and the menu's pictures.
    static constexpr std::array<std::string_view, 10> MEDALS = {MEDALS_1, MEDALS_2, MEDALS_3, MEDALS_4, MEDALS_5,
                                                                MEDALS_6, MEDALS_7, MEDALS_8, MEDALS_9, MEDALS_10};
};

}  // namespace game
