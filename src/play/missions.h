// Missions, briefings, bonus rounds and game over.
#pragma once

void mission_controller();
void brief_mission();
void jets_bonus_round();
void saucers_bonus_round();
void game_over();
