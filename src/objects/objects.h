// Every object kind's interface to the frame loop and to the other kinds.
#pragma once
#include <cstdint>

// Explosions and debris
void spawn_ground_blast(int16_t x);
void update_ground_blasts();
void clear_ground_blasts();
void spawn_debris(int16_t x, int16_t y);
void update_debris();
void clear_debris();
// Bombers and bombs
void init_bombers();
void update_bombers();
// Oil tankers
void init_oil_tankers();
void update_oil_tankers();
// Tanks and flak guns
void init_tanks();
void update_tanks();
void update_tank_shells();
void fire_tank_shell(int16_t x, int16_t y, int16_t dx);
void clear_tank_shells();
void init_flak_guns();
void update_flak_guns();
// Head of doom and spores
void init_head_of_doom();
void update_head_of_doom();
void init_spores();
void spawn_spore(int16_t x, int16_t y);
void update_spores();
// Enemy jets
void init_enemy_jets();
void init_enemy_jets_bonus();
void update_enemy_jets();
// Stars, asteroids, flying saucers
void init_stars();
void update_stars();
void init_asteroids();
void update_asteroids();
void init_saucers();
void update_saucers();
// Home base, target indicator, enemy quarters and hostage
void init_home_base();
void update_home_base();
bool landed_on_runway();
void init_target_indicator();
void point_target_indicator(int16_t x);
void init_quarters();
void update_quarters();
// Bazooka soldiers
void init_soldiers();
void update_soldiers();
// Rocket launchers
void init_launchers();
void update_launchers();
// Trees
void init_trees();
void update_trees();
