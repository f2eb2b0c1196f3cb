// Trait keyword explanations that need more than the tables: the trait
// keyword table reaches them through keyword_hooks.
#pragma once
#include <string>

// The rage keyword's explanation from a sample orc warrior's attributes.
std::string rage_description();
