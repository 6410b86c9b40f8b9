// Fixture of the layer check: the runtime reaching up into the game.
#pragma once
#include "game/face.h"
