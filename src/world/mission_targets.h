// The count of a mission's targets: each kind calls it for a target
// destroyed, and the last one ends the mission.
#pragma once

void count_mission_target();
