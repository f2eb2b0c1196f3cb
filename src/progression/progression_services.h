// The progression operations the battle and the input handlers call most
// (achievements and the merges of trial and mission results), in one include.
#pragma once

#include "progression/achievements.h"
#include "progression/result_merges.h"
