// What a game program does once its machine is on: the title page and the
// main menu, until "Exit" ends the program.
#pragma once

int game_program();
