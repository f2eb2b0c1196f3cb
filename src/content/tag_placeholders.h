// Trait keywords in descriptions: a placeholder named after a keyword
// ("{fighter}") shows the keyword's text, in its colour when asked.
#pragma once
#include <map>
#include <string>
#include <vector>

// For each name of the list that is a trait keyword, stores its translation
// under the name, wrapped in the keyword's colour markup when `coloured` is
// set. Other names are skipped; entries already in the map for them stay.
void fill_tag_placeholders(const std::vector<std::string>& names, std::map<std::string, std::string>& map,
                           bool coloured);
