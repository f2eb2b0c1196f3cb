/*
 * Fills a placeholder map with the translations of trait keywords, looking the requested names up
 * in the game content and adding the keyword's own colour on request.
 */
#include "content/tag_placeholders.h"

#include "content/game_content.h"
#include "platform/localisation.h"
#include "render/rich_text.h"

void fill_tag_placeholders(const std::vector<std::string>& names, std::map<std::string, std::string>& map,
                           bool coloured) {
    for (const std::string& name : names) {
        const auto keyword = game_content.trait_keywords.find(name);
        if (keyword == game_content.trait_keywords.end()) continue;
        const std::string text = translate(name);
        // Assigning through the index replaces a text already stored under this name.
        map[name] = coloured ? color_markup(text, Colour{keyword->second.colour[0], keyword->second.colour[1],
                                                          keyword->second.colour[2], keyword->second.colour[3]}) : text;
    }
}
