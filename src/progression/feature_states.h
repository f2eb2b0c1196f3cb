// New-or-seen states of the features that upgrades open (the entries of
// feature_states, named in the game state). Each is locked, new or seen; the
// screens set it seen when the player opens the feature.
#pragma once

inline constexpr int feature_state_locked = 0;
inline constexpr int feature_state_new = 1;
inline constexpr int feature_state_seen = 2;

// Moves every feature whose unlock attribute is non-zero (NaN counts as
// non-zero) on: at a level set-up from locked straight to seen, since what a
// loaded game already had open is no news; in battle anything not yet seen
// becomes new. A feature whose attribute is 0 keeps its state.
void update_feature_seen_states(bool at_setup);
