#include "abilities/floating_texts.h"

void add_floating_text(const FloatingText&) {}
