// The space scene's slot tables. Stars, asteroids and saucers each hand all
// three to the state capture, whichever is set up first, so the tables live
// here rather than with one of the three.
#include "objects/space.h"

Star g_stars[kStarSlots];
Asteroid g_asteroids[kAsteroidSlots];
Saucer g_saucers[kSaucerSlots];
