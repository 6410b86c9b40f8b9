// Fixture of the layer check: the gameplay reaching sideways into a panel.
#pragma once
#include "ui/panel/panel.h"
#include "ui/manager.h"
