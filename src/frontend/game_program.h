// What a game program does once its machine is on.
#pragma once

int game_program();
