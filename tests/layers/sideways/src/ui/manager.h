// Fixture of the layer check: a header the others include.
#pragma once
