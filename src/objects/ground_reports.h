// The state capture's tables of the ground kinds, explosions and bombers:
// each kind's init hands its slot tables here, and the report reads them
// through these views whenever a capture is written.
#pragma once
#include <cstdint>
#include <span>

#include "objects/bombers.h"
#include "objects/explosions.h"
#include "objects/flak_guns.h"
#include "objects/quarters.h"
#include "objects/shells.h"
#include "objects/tanks.h"
#include "objects/trees.h"

void report_explosions(std::span<const GroundBlast> blasts, std::span<const Fragment> debris);
void report_bombers(std::span<const Bomber> bombers, std::span<const Bomb> bombs);
void report_tanks(std::span<const Tank> tanks, std::span<const Shell> shells);
void report_flak_guns(std::span<const FlakGun> guns, std::span<const Shell> shells);
void report_home_base(const int16_t &hangar_x, const uint16_t &target_indicator_image);
void report_quarters(const Quarters &quarters, const Hostage &hostage);
void report_trees(std::span<const Tree> trees);
