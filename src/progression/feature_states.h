// New-or-seen states of the features that upgrades open: vendors 1 to 5
// (entries 0 to 4), the temple in the portal (5), trials (6) and missions
// (7). Each is 0 locked, 1 new, 2 seen; the screens set 2 when the player
// opens the feature.
#pragma once

inline constexpr int feature_state_locked = 0;
inline constexpr int feature_state_new = 1;
inline constexpr int feature_state_seen = 2;

// Moves every feature whose unlock attribute is non-zero (NaN counts as
// non-zero) on: at a level set-up from locked straight to seen, since what a
// loaded game already had open is no news; in battle anything not yet seen
// becomes new. A feature whose attribute is 0 keeps its state.
void update_feature_seen_states(bool at_setup);
