// The hook records progression fills for the tables below it: the blight
// rows' description values and transforms, and the trials' progress. Each
// entry must be progression's function of its name: a swapped transform
// would scale a row's value by the wrong count.
#include <gtest/gtest.h>

#include "content/trial_definitions.h"
#include "content/upgrade_definitions.h"
#include "progression/blight_row_values.h"
#include "progression/trial_progress.h"
#include "hook_rows.h"

namespace progression_hook_records_test {

TEST(LayerHooks, EveryBlightRowHookIsTheFunctionOfItsName) {
    const BlightRowHooks& h = blight_row_hooks;
    const HookRow rows[] = {
        {"format_critical_gold_multiplier", as_any(h.format_critical_gold_multiplier),
         as_any(&format_critical_gold_multiplier)},
        {"format_tyrants_life_force_sum", as_any(h.format_tyrants_life_force_sum),
         as_any(&format_tyrants_life_force_sum)},
        {"format_offering_sum", as_any(h.format_offering_sum), as_any(&format_offering_sum)},
        {"scale_by_highest_level_div_30", as_any(h.scale_by_highest_level_div_30),
         as_any(&scale_by_highest_level_div_30)},
        {"scale_by_offering_kills", as_any(h.scale_by_offering_kills), as_any(&scale_by_offering_kills)},
    };
    expect_hook_rows<BlightRowHooks>(rows);
}

TEST(LayerHooks, TheTrialHookIsTheTrialProgress) {
    const HookRow rows[] = {
        {"level_60_progress", as_any(trial_hooks.level_60_progress), as_any(&trial_progress)},
    };
    expect_hook_rows<TrialHooks>(rows);
}

}  // namespace progression_hook_records_test
