// The card screens' pictures: the card frames by kind and rarity (each with a
// window the art shows through, a power-cost medallion, a name banner and a
// text panel), the draw button's dice, the statistics and peek icons, one
// icon per card attribute and rarity, and the layers of the chieftains'
// faces. Face layers are drawn in plain colours: the renderer turns their
// hue, saturation and lightness per face, so each layer keeps one clear hue
// (skin green, fur brown, metal grey) for it to turn.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "art_canvas.h"
#include "assetgen.h"
#include "content/game_content.h"
#include "content/vocabulary.h"
#include "sprite_art.h"

namespace {

constexpr int card_w = 130, card_h = 180;

AtlasPicture picture_of(const std::string& name, const ArtCanvas& cv) {
    AtlasPicture p;
    p.name = name;
    p.width = uint32_t(cv.w);
    p.height = uint32_t(cv.h);
    p.frames.push_back(cv.rgba8());
    return p;
}

struct Box {
    int x0, y0, x1, y1;  // pixels, rows from the top, end exclusive
    bool has(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// One card frame. The art window (rows 4..78, columns 31..99) stays clear so
// the art drawn behind the frame shows; the card face centres the name on
// the banner (card units y 83..99) and puts the description's top at y 81,
// 2 units under the banner's bottom edge.
ArtCanvas card_frame(Rgb rim, bool totem, bool hero) {
    ArtCanvas cv(card_w, card_h);
    const Box window{31, 4, 99, 79}, banner{6, 81, 124, 97}, panel{7, 97, 123, 173};
    const Rgb body = totem ? Rgb{58, 52, 74} : hero ? Rgb{44, 58, 96} : Rgb{84, 62, 44};
    const Rgb body_light = scaled(body, 1.35f);
    for (int y = 0; y < card_h; ++y)
        for (int x = 0; x < card_w; ++x) {
            const int edge = std::min({x, y, card_w - 1 - x, card_h - 1 - y});
            // Cut corners; a totem card's are rounder.
            const int cut = totem ? 9 : 5;
            const int cx = std::min(x, card_w - 1 - x), cy = std::min(y, card_h - 1 - y);
            if (cx + cy < cut) continue;
            if (window.has(x, y)) continue;
            Rgb c = mixed(body_light, body, float(y) / card_h);
            // Wood grain or stone speckle on the body.
            if (!totem && ((x * 7 + y / 3) % 23 == 0)) c = scaled(c, 0.85f);
            if (totem && ((x * 13 + y * 7) % 31 == 0)) c = scaled(c, 1.15f);
            if (edge < 1) c = {20, 14, 10};
            else if (edge < 5) c = scaled(rim, edge < 3 ? 1.15f : 0.8f);
            cv.over(x, y, c, 1);
        }
    // A rim around the art window in the rarity colour.
    for (int y = window.y0 - 3; y < window.y1 + 3; ++y)
        for (int x = window.x0 - 3; x < window.x1 + 3; ++x)
            if (!window.has(x, y)) cv.over(x, y, y < window.y0 - 1 || x < window.x0 - 1 || x >= window.x1 + 1 || y >= window.y1 + 1
                                                     ? Rgb{20, 14, 10} : scaled(rim, 1.1f), 1);
    // Name banner and text panel.
    for (int y = banner.y0; y < banner.y1; ++y)
        for (int x = banner.x0; x < banner.x1; ++x)
            cv.over(x, y, y == banner.y0 || y == banner.y1 - 1 ? scaled(rim, 0.9f) : Rgb{34, 26, 22}, 1);
    for (int y = panel.y0; y < panel.y1; ++y)
        for (int x = panel.x0; x < panel.x1; ++x) {
            const bool rimmed = y == panel.y0 || y == panel.y1 - 1 || x == panel.x0 || x == panel.x1 - 1;
            cv.over(x, y, rimmed ? scaled(rim, 0.7f) : mixed({28, 24, 22}, {40, 34, 30}, float(y - panel.y0) / 76.0f), 1);
        }
    // The power-cost medallion over the window's upper-left corner (card
    // units x 2..22, y 150..170).
    Place pl{{12.5f, 18.5f}, 1, 0};
    fill_circle(cv, pl, {0, 0}, 11.5f, {20, 14, 10});
    fill_circle(cv, pl, {0, 0}, 10.5f, scaled(rim, 1.1f));
    fill_circle(cv, pl, {0, 0}, 8.5f, hero ? Rgb{30, 50, 110} : Rgb{70, 20, 40});
    // A small gem of the rarity at the bottom.
    fill_star(cv, {{65, 176}, 1, 0}, {0, 0}, 4.5f, 2, 4, 0, scaled(rim, 1.3f));
    return cv;
}

ArtCanvas dice_icon() {
    ArtCanvas cv(40, 40);
    Place pl = canvas_place(cv);
    auto die = [&](V2 at, float turn, Rgb face, int pips) {
        const float r = 0.42f;
        std::vector<V2> square;
        for (int k = 0; k < 4; ++k) square.push_back(at + rotated({k == 0 || k == 3 ? -r : r, k < 2 ? -r : r}, turn));
        fill_polygon(cv, pl, square, face);
        static const V2 spots[6] = {{0, 0}, {-0.2f, -0.2f}, {0.2f, 0.2f}, {0.2f, -0.2f}, {-0.2f, 0.2f}, {0, 0}};
        const int order[4][4] = {{0, -1, -1, -1}, {1, 2, -1, -1}, {1, 0, 2, -1}, {1, 2, 3, 4}};
        for (int k = 0; k < 4 && order[pips - 1][k] >= 0; ++k)
            fill_circle(cv, pl, at + rotated(spots[order[pips - 1][k]], turn), 0.08f, {30, 20, 20});
    };
    die({-0.35f, 0.3f}, -0.3f, {236, 230, 214}, 3);
    die({0.38f, -0.3f}, 0.25f, {214, 60, 52}, 4);
    outline(cv);
    return cv;
}

// 12 pixels: at the card's scale / 1.3 its top edge stays under the name
// (card units y 74..83), where the description's first line steps aside.
ArtCanvas stats_icon() {
    ArtCanvas cv(12, 12);
    Place pl = canvas_place(cv);
    fill_circle(cv, pl, {0, 0}, 0.95f, {52, 44, 40});
    const float heights[3] = {0.55f, 1.0f, 0.75f};
    const Rgb colours[3] = {{116, 232, 126}, {243, 172, 103}, {212, 102, 109}};
    for (int i = 0; i < 3; ++i) {
        const float x = -0.42f + 0.42f * float(i);
        fill_capsule(cv, pl, {x, 0.55f}, {x, 0.55f - heights[i]}, 0.13f, 0.13f, colours[i]);
    }
    outline(cv);
    return cv;
}

ArtCanvas peek_icon() {
    ArtCanvas cv(48, 48);
    Place pl = canvas_place(cv);
    fill_ellipse(cv, pl, {0, 0}, 0.85f, 0.5f, 0, {240, 236, 226});
    fill_circle(cv, pl, {0, 0}, 0.36f, {70, 120, 190});
    fill_circle(cv, pl, {0, 0}, 0.17f, {14, 12, 16});
    fill_circle(cv, pl, {-0.1f, -0.12f}, 0.07f, {255, 255, 255});
    // A card peeking from below the eye.
    fill_polygon(cv, pl, {{-0.3f, 0.55f}, {0.3f, 0.55f}, {0.3f, 0.95f}, {-0.3f, 0.95f}}, {200, 160, 90});
    outline(cv);
    return cv;
}

// The icon of a card attribute at a rarity: the attribute's own symbol on a
// disc ringed in the rarity's colour.
ArtCanvas attribute_icon(const std::string& key, Rgb rarity) {
    ArtCanvas cv(28, 28);
    Place pl = canvas_place(cv);
    fill_circle(cv, pl, {0, 0}, 0.98f, {24, 18, 14});
    fill_circle(cv, pl, {0, 0}, 0.9f, rarity);
    fill_circle(cv, pl, {0, 0}, 0.68f, {40, 32, 28});
    const std::vector<uint8_t> symbol = paint_icon(SpriteRequest{key, "icon", 1, 20, 20}, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint8_t* p = &symbol[size_t(y * 20 + x) * 4];
            if (p[3]) cv.over(x + 4, y + 4, {p[0], p[1], p[2]}, p[3] / 255.0f);
        }
    return cv;
}

// --- Chieftain face layers (80 x 80, the whole portrait each) -------------

// At scale 1 the face fills the chrome's 80-unit slot; at the HUD portrait's
// and the card's scale 0.5 it fits their 40-unit squares.
constexpr int face_size = 80;
const Rgb skin{96, 156, 72}, skin_dark{62, 112, 46}, bone{236, 226, 196}, hair{70, 48, 30}, metal{160, 164, 172},
    fur{132, 96, 60}, paint{180, 40, 40};

using Layer = void (*)(ArtCanvas&, const Place&);

// Local frame: unit = half the square, +y down; the head sits a little above centre.
void background(ArtCanvas& cv, const Place& pl, int variant) {
    const Rgb base{120, 100, 80}, light{170, 146, 110};
    fill_polygon(cv, pl, {{-1.05f, -1.05f}, {1.05f, -1.05f}, {1.05f, 1.05f}, {-1.05f, 1.05f}}, base);
    switch (variant) {
        case 0: add_glow(cv, pl, {0, -0.1f}, 1.1f, light, 0.8f); break;
        case 1:
            for (int i = -4; i <= 4; ++i) fill_capsule(cv, pl, {i * 0.25f - 0.5f, -1}, {i * 0.25f + 0.5f, 1}, 0.05f, 0.05f, light);
            break;
        case 2:
            fill_ring(cv, pl, {0, -0.1f}, 0.85f, 0.08f, light);
            fill_ring(cv, pl, {0, -0.1f}, 0.6f, 0.05f, light);
            break;
        default:
            fill_star(cv, pl, {0, -0.2f}, 1.3f, 0.55f, 8, 0.2f, light);
            break;
    }
}
void head(ArtCanvas& cv, const Place& pl, int variant) {
    const float w[] = {0.5f, 0.58f, 0.46f, 0.55f}, h[] = {0.6f, 0.52f, 0.68f, 0.58f};
    // Neck and shoulders under the head.
    fill_ellipse(cv, pl, {0, 1.05f}, 0.95f, 0.45f, 0, skin_dark);
    fill_capsule(cv, pl, {0, 0.3f}, {0, 0.75f}, 0.26f, 0.3f, skin_dark);
    fill_ellipse(cv, pl, {0, -0.05f}, w[variant], h[variant], 0, skin);
    if (variant == 1 || variant == 3) fill_ellipse(cv, pl, {0, 0.32f}, w[variant] * 0.95f, 0.28f, 0, skin);  // heavy jaw
    fill_ellipse(cv, pl, {0, -0.22f}, w[variant] * 0.8f, 0.1f, 0, skin_dark);  // brow ridge
    // The eyes layer lies under the face: two holes let it show.
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            const V2 local{(float(x) + 0.5f - pl.centre.x) / pl.scale, (float(y) + 0.5f - pl.centre.y) / pl.scale};
            for (float side : {-1.0f, 1.0f}) {
                const float dx = (local.x - side * 0.2f) / 0.12f, dy = (local.y + 0.1f) / 0.08f;
                if (dx * dx + dy * dy <= 1) std::fill_n(&cv.px[(size_t(y) * size_t(cv.w) + size_t(x)) * 4], 4, 0.0f);
            }
        }
}
void eyes(ArtCanvas& cv, const Place& pl, int variant) {
    for (float side : {-1.0f, 1.0f}) {
        const V2 c{side * 0.2f, -0.1f};
        fill_ellipse(cv, pl, c, 0.15f, 0.11f, 0, {28, 20, 16});  // the socket seen through the face
        if (variant == 1) {
            fill_polygon(cv, pl, {c + V2{-0.11f, -0.03f}, c + V2{0.11f, -0.03f}, c + V2{0.08f, 0.04f}, c + V2{-0.08f, 0.04f}},
                         {250, 240, 120});
        } else {
            fill_ellipse(cv, pl, c, 0.1f, variant == 2 ? 0.05f : 0.07f, side * 0.2f, {250, 240, 120});
        }
        fill_circle(cv, pl, c + V2{0, 0.005f}, 0.035f, {20, 12, 8});
        if (variant == 2) fill_capsule(cv, pl, c + V2{-0.12f, -0.1f}, c + V2{0.1f, -0.06f}, 0.025f, 0.025f, {30, 20, 14});
    }
}
void eyemask(ArtCanvas& cv, const Place& pl, int variant) {
    switch (variant) {
        case 0: fill_capsule(cv, pl, {-0.42f, -0.1f}, {0.42f, -0.1f}, 0.09f, 0.09f, paint, 0.75f); break;
        case 1:
            for (float side : {-1.0f, 1.0f})
                for (int i = 0; i < 3; ++i)
                    fill_capsule(cv, pl, {side * (0.2f + 0.08f * i), 0.0f}, {side * (0.24f + 0.08f * i), 0.22f}, 0.02f, 0.02f, paint);
            break;
        default:
            fill_polygon(cv, pl, {{-0.06f, -0.45f}, {0.06f, -0.45f}, {0.03f, 0.1f}, {-0.03f, 0.1f}}, paint, 0.85f);
            break;
    }
}
void nose(ArtCanvas& cv, const Place& pl, int variant) {
    switch (variant) {
        case 0: fill_ellipse(cv, pl, {0, 0.1f}, 0.09f, 0.07f, 0, skin_dark); break;
        case 1: fill_polygon(cv, pl, {{0, -0.05f}, {0.1f, 0.15f}, {-0.1f, 0.15f}}, skin_dark); break;
        default:
            fill_ellipse(cv, pl, {0, 0.12f}, 0.13f, 0.06f, 0, skin_dark);
            fill_circle(cv, pl, {-0.05f, 0.13f}, 0.025f, {30, 40, 20});
            fill_circle(cv, pl, {0.05f, 0.13f}, 0.025f, {30, 40, 20});
            break;
    }
}
void ears(ArtCanvas& cv, const Place& pl, int variant) {
    for (float side : {-1.0f, 1.0f}) {
        const V2 base{side * 0.5f, -0.05f};
        if (variant == 0) fill_polygon(cv, pl, {base + V2{0, -0.1f}, base + V2{side * 0.42f, -0.3f}, base + V2{0, 0.12f}}, skin);
        else if (variant == 1) fill_ellipse(cv, pl, base + V2{side * 0.08f, 0}, 0.12f, 0.17f, 0, skin);
        else fill_polygon(cv, pl, {base + V2{0, -0.08f}, base + V2{side * 0.3f, -0.02f}, base + V2{side * 0.18f, 0.06f},
                                   base + V2{side * 0.26f, 0.12f}, base + V2{0, 0.12f}}, skin);
    }
}
void teeth(ArtCanvas& cv, const Place& pl, int variant) {
    fill_capsule(cv, pl, {-0.2f, 0.3f}, {0.2f, 0.3f}, 0.04f, 0.04f, {40, 20, 16});
    for (float side : {-1.0f, 1.0f}) {
        const float length = variant == 0 ? 0.16f : variant == 1 ? 0.26f : 0.1f;
        fill_polygon(cv, pl, {{side * 0.14f, 0.32f}, {side * 0.22f, 0.32f}, {side * 0.2f, 0.32f - length}}, bone);
    }
    if (variant == 2)
        for (int i = -1; i <= 1; ++i) fill_polygon(cv, pl, {{i * 0.06f - 0.025f, 0.28f}, {i * 0.06f + 0.025f, 0.28f}, {i * 0.06f, 0.35f}}, bone);
}
void beard(ArtCanvas& cv, const Place& pl, int variant) {
    switch (variant) {
        case 0: fill_polygon(cv, pl, {{-0.4f, 0.25f}, {0.4f, 0.25f}, {0.2f, 0.75f}, {0, 0.85f}, {-0.2f, 0.75f}}, hair); break;
        case 1:
            for (float side : {-1.0f, 1.0f}) fill_capsule(cv, pl, {side * 0.15f, 0.38f}, {side * 0.12f, 0.9f}, 0.08f, 0.05f, hair);
            break;
        default: fill_ellipse(cv, pl, {0, 0.48f}, 0.32f, 0.16f, 0, hair); break;
    }
}
void hair_layer(ArtCanvas& cv, const Place& pl, int variant) {
    switch (variant) {
        case 0:  // a crest from brow to nape
            for (int i = 0; i < 6; ++i) fill_polygon(cv, pl, {{-0.08f, -0.55f + i * 0.02f}, {0.08f, -0.55f + i * 0.02f}, {0.0f, -0.95f + i * 0.04f}}, hair);
            fill_capsule(cv, pl, {0, -0.62f}, {0, -0.85f}, 0.1f, 0.06f, hair);
            break;
        case 1:  // long hair on both sides
            fill_ellipse(cv, pl, {0, -0.45f}, 0.55f, 0.28f, 0, hair);
            for (float side : {-1.0f, 1.0f}) fill_capsule(cv, pl, {side * 0.5f, -0.3f}, {side * 0.6f, 0.6f}, 0.13f, 0.09f, hair);
            break;
        default:  // a topknot
            fill_ellipse(cv, pl, {0, -0.55f}, 0.35f, 0.12f, 0, hair);
            fill_circle(cv, pl, {0, -0.78f}, 0.14f, hair);
            break;
    }
}
void trinket(ArtCanvas& cv, const Place& pl, int variant) {
    switch (variant) {
        case 0: fill_ring(cv, pl, {-0.58f, 0.12f}, 0.08f, 0.03f, metal); break;                  // earring
        case 1: fill_ring(cv, pl, {0, 0.2f}, 0.06f, 0.025f, metal); break;                       // nose ring
        case 2:                                                                                 // bone necklace
            for (int i = -3; i <= 3; ++i) fill_capsule(cv, pl, {i * 0.12f, 0.82f - std::abs(i) * 0.04f}, {i * 0.12f, 0.95f}, 0.025f, 0.02f, bone);
            break;
        default: fill_star(cv, pl, {0.35f, 0.8f}, 0.12f, 0.05f, 5, 0, metal); break;          // pendant
    }
}
void furcoat(ArtCanvas& cv, const Place& pl, int variant) {
    const int tufts = variant == 0 ? 7 : variant == 1 ? 10 : 5;
    fill_ellipse(cv, pl, {0, 1.0f}, 1.0f, 0.4f, 0, fur);
    for (int i = 0; i < tufts; ++i) {
        const float x = -0.95f + 1.9f * float(i) / float(tufts - 1);
        fill_ellipse(cv, pl, {x, 0.72f + 0.05f * float(i % 2)}, 0.2f, 0.14f, 0.3f * float(i % 3 - 1), scaled(fur, 1.15f));
    }
}
void furteeth(ArtCanvas& cv, const Place& pl, int variant) {
    const int count = 3 + variant * 2;
    for (int i = 0; i < count; ++i) {
        const float x = -0.6f + 1.2f * float(i) / float(count - 1);
        fill_polygon(cv, pl, {{x - 0.04f, 0.68f}, {x + 0.04f, 0.68f}, {x, 0.85f}}, bone);
    }
}
void helmet(ArtCanvas& cv, const Place& pl, int variant) {
    fill_ellipse(cv, pl, {0, -0.4f}, 0.58f, 0.36f, 0, metal);
    fill_capsule(cv, pl, {-0.58f, -0.28f}, {0.58f, -0.28f}, 0.06f, 0.06f, scaled(metal, 0.8f));
    switch (variant) {
        case 0:  // horns
            for (float side : {-1.0f, 1.0f})
                fill_polygon(cv, pl, {{side * 0.45f, -0.45f}, {side * 0.58f, -0.3f}, {side * 0.95f, -0.9f}}, bone);
            break;
        case 1: fill_polygon(cv, pl, {{-0.08f, -0.7f}, {0.08f, -0.7f}, {0, -1.0f}}, metal); break;  // spike
        default:  // a nose guard
            fill_capsule(cv, pl, {0, -0.3f}, {0, 0.05f}, 0.05f, 0.04f, scaled(metal, 0.9f));
            break;
    }
}
void headwear(ArtCanvas& cv, const Place& pl, int variant) {
    for (int i = -2; i <= 2; ++i)
        fill_capsule(cv, pl, {i * 0.15f, -0.55f}, {i * 0.22f, -0.9f - 0.05f * float(variant)}, 0.04f, 0.02f, {200, 60, 60});
}

}  // namespace

bool gen_card_faces(AssetGenContext& ctx) {
    init_content_tables();
    struct ResetTables {
        ~ResetTables() { init_definition_tables(); }
    } reset_tables;
    auto& out = ctx.atlas_pictures;

    const char* rarity_words[] = {"common", "rare", "epic", "legendary", "curse"};
    const Rgb rarity_rims[] = {{128, 128, 128}, {235, 155, 52}, {95, 128, 227}, {232, 56, 91}, {220, 88, 237}};
    for (int r = 0; r < 5; ++r) {
        out.push_back(picture_of(std::string("card-unit-") + rarity_words[r], card_frame(rarity_rims[r], false, false)));
        out.push_back(picture_of(std::string("card-totem-") + rarity_words[r], card_frame(rarity_rims[r], true, false)));
    }
    out.push_back(picture_of("card-hero", card_frame({240, 200, 80}, false, true)));
    out.push_back(picture_of("dice", dice_icon()));
    out.push_back(picture_of("icon-stats", stats_icon()));
    out.push_back(picture_of("icon-peek", peek_icon()));

    // The cards name their art by rarity variant ("orc-warrior-rare"): each
    // variant shows its unit's card art.
    std::set<std::string> named;
    for (size_t d = 0; d < game_content.unit_definitions.size(); ++d) {
        const UnitDefinition& unit = game_content.unit_definitions[d];
        const std::string art = card_art_name(int32_t(d));
        if (unit.kind == unit_kind_none || unit.base_key.empty() || art == unit.base_key || !named.insert(art).second) continue;
        AtlasPicture p;
        p.name = art;
        p.width = 64;
        p.height = 80;
        p.frames.push_back(paint_card(SpriteRequest{unit.base_key, "card", 1, 64, 80}, 0));
        out.push_back(std::move(p));
    }

    const char* attribute_rarities[] = {"common", "rare", "epic", "legendary", "cursed"};
    for (const ContentDefinition& row : game_content.card_attribute_definitions) {
        if (row.key.empty()) continue;
        for (int r = 0; r < 5; ++r)
            out.push_back(picture_of(row.key + "-" + attribute_rarities[r], attribute_icon(row.key, rarity_rims[r])));
    }

    struct Part {
        const char* name;
        void (*paint)(ArtCanvas&, const Place&, int);
        int variants;
    };
    const Part parts[] = {
        {"headwear", headwear, 3}, {"trinket", trinket, 4}, {"hair", hair_layer, 3},   {"beard", beard, 3},
        {"ears", ears, 3},         {"nose", nose, 3},       {"face", head, 4},         {"teeth", teeth, 3},
        {"eyes", eyes, 3},         {"eyemask", eyemask, 3}, {"background", background, 4}, {"furcoat", furcoat, 3},
        {"furteeth", furteeth, 3}, {"helmet", helmet, 3},
    };
    for (const Part& part : parts)
        for (int v = 0; v < part.variants; ++v) {
            ArtCanvas cv(face_size, face_size);
            Place pl = canvas_place(cv);
            // The background fills the whole square, so no slot or card shows
            // through round the face; the figure's layers keep a margin.
            const bool backdrop = std::string(part.name) == "background";
            if (!backdrop) pl.scale *= 0.92f;
            part.paint(cv, pl, v);
            if (!backdrop) outline(cv);
            out.push_back(picture_of(std::string("chieftain-action-") + part.name + "-" + std::to_string(v + 1), cv));
        }
    return true;
}
