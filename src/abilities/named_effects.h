// Named visual-effect spawners. Provisional: they show nothing until the
// effect spawners are built.
#pragma once
#include <string>

inline void spawn_named_effect(const std::string& /*key*/, float /*x*/, float /*y*/, float /*size*/) {}
inline void spawn_implosion_effect(float /*x*/, float /*y*/, float /*size_a*/, float /*size_b*/) {}
