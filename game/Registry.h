// Registers every behaviour class of the game with the engine, by the names
// the scene files use. Each folder registers its own classes.
#pragma once

namespace game {
void RegisterGameBehaviours();
void RegisterCoreBehaviours();
void RegisterBattleBehaviours();
void RegisterCombatBehaviours();
void RegisterEnemyBehaviours();
void RegisterScreenBehaviours();
void RegisterAdsBehaviours();
}  // namespace game
