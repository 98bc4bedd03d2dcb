// The state capture's tables of the oil tankers, the head of doom and its
// spores, enemy jets, the space scene, soldiers and launchers: each call
// registers its kind's tables with the state report.
#pragma once

void report_oil_tankers();
void report_head_of_doom();
void report_spores();
void report_enemy_jets();
void report_space();
void report_soldiers();
void report_launchers();
