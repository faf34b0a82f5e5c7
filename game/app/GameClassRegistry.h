// Registration of the game's class records with the engine's class manager,
// so that game objects can be created by class id once the engine has
// started. Called once, before the engine starts.
#pragma once

// Registers the game's class records in the game's fixed order.
void GameRegisterClasses();
