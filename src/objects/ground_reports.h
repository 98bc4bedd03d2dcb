// The state capture's tables of the ground kinds, explosions and bombers:
// each call registers its kind's tables with the state report.
#pragma once

void report_explosions();
void report_bombers();
void report_tanks();
void report_flak_guns();
void report_home_base();
void report_quarters();
void report_trees();
