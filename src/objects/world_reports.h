// The state capture's tables of the oil tankers, the head of doom and its
// spores, enemy jets, the space scene, soldiers and launchers: each kind's
// init hands its slot tables here, and the report reads them through these
// views whenever a capture is written.
#pragma once
#include <span>

#include "objects/enemy_jets.h"
#include "objects/head_of_doom.h"
#include "objects/launchers.h"
#include "objects/oil_tankers.h"
#include "objects/soldiers.h"
#include "objects/space.h"
#include "objects/spores.h"

void report_oil_tankers(std::span<const OilTanker> tankers);
void report_head_of_doom(const HeadOfDoom &head);
void report_spores(std::span<const Spore> spores);
void report_enemy_jets(std::span<const EnemyJet> jets);
void report_space(std::span<const Star> stars, std::span<const Asteroid> asteroids,
                  std::span<const Saucer> saucers);
void report_soldiers(std::span<const Soldier> soldiers);
void report_launchers(std::span<const Launcher> launchers, std::span<const Rocket> rockets);
