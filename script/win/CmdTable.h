// The game's side of the script driver: the full command table (98 commands) and the platform
// hooks of the commands (the frame's input, the menu, the reload flag).
#pragma once

#include "script/ScriptDriver.h"

extern const ScriptCommand* scriptGameCommands;

// Makes the game's table the one Open loads and connects the hooks to the game.
void scriptInstallGame();
// Start-up: scriptInstallGame, then the driver on .\Data\SCR.ARC at "main".
bool scriptOpenGame();
