#pragma once

// The clock has a room of its own (tesmar/clock); this name stays while files still include it.
#include "tesmar/clock/clock.h"
