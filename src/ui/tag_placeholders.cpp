/*
 * Fills a placeholder map with the translated text of the trait keywords among the given names; a
 * name without a keyword definition adds nothing, while a match overwrites an existing entry.
 */
#include "ui/tag_placeholders.h"

#include "content/content_text.h"
#include "content/game_content.h"
#include "platform/localisation.h"

void fill_tag_placeholders(const std::vector<std::string>& names, std::map<std::string, std::string>& map,
                           bool coloured) {
    for (const std::string& name : names) {
        const auto keyword = game_content.trait_keywords.find(name);
        if (keyword == game_content.trait_keywords.end()) continue;
        const std::string text = translate(name);
        map[name] = coloured ? content_color_markup(text, keyword->second.colour) : text;
    }
}
