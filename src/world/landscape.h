// The range of hills behind everything: a height map as long as the world.
#pragma once

void generate_landscape();
void draw_landscape();
void scroll_landscape();
