// Provisional: the least form of the keyword box.
#include "ui/description_standins.h"

#include "content/game_content.h"
#include "platform/localisation.h"
#include "render/rich_text.h"
#include "ui/widgets.h"

// Each entry becomes two paragraphs, a title and a smaller body; tags come first, then the extras
// in their given order.
void keyword_box(const std::vector<std::string>& tags, const std::vector<std::pair<std::string, std::string>>& extras,
                 Vec3 corner, Vec2 size, float offset) {
    RichTextBlock block;
    block.max_width = 200;
    for (const std::string& tag : tags) {
        const auto keyword = game_content.trait_keywords.find(tag);
        // A tag without a keyword entry is skipped, so callers may pass tags that have no
        // explanation.
        if (keyword == game_content.trait_keywords.end()) continue;
        const auto& c = keyword->second.colour;
        block.paragraphs.push_back(TextRun{color_markup(translate(tag), {c[0], c[1], c[2], c[3]}), {1, 1, 1, 1}, 10, 1});
        block.paragraphs.push_back(TextRun{translate(tag + "-description"), {1, 1, 1, 1}, 9, 0, 6});
    }
    for (const auto& [title, text] : extras) {
        block.paragraphs.push_back(TextRun{title, {1, 1, 1, 1}, 10, 1});
        block.paragraphs.push_back(TextRun{text, {1, 1, 1, 1}, 9, 0, 6});
    }
    if (block.paragraphs.empty()) return;
    // Anchored past the right edge at half height: corner (100, 50), size (80, 120) and offset 10
    // give (190, 110).
    draw_tooltip_box(block, {corner.x + size.x + offset, corner.y + size.y / 2, corner.z}, 0, false);
}
