// The generated art a player must be able to read, measured on the atlas the
// build packed into gamedata.pak: unit kinds look different, skins are
// variants of one figure, animations move, bosses are big, beams are long,
// upgrade and totem icons can be told apart.
//
// One measure serves every comparison: two sprites are laid over each other
// centred (as two units on the same spot of the field would be) and we count,
// among the pixels where either is opaque, those a player sees as different:
// opaque in one and clear in the other, or both opaque with a colour channel
// apart by more than a quarter of its range (64 levels: a step plainly visible
// at battlefield scale, well above the few levels that smoothing or a slight
// shade changes). The result is that share, 0 (same) to 1 (nothing in common).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "content/game_content.h"
#include "platform/asset_pak.h"
#include "render/sprite_atlas.h"

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

class SpriteArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        close_asset_paks();
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        asset_source_mode = asset_source_archive;
        ASSERT_TRUE(load_atlas_cache("atlas", atlas, true));
        close_asset_paks();
        init_content_tables();
    }
    static void TearDownTestSuite() {
        init_definition_tables();
        atlas = SpriteAtlas{};
    }

    static bool has(const std::string& name) { return atlas.sprite_animations.count(name) != 0; }

    static Image frame(const std::string& name, size_t index = 0) {
        const SpriteAnimation& anim = atlas.sprite_animations.at(name);
        const SpriteFrame& f = anim.frames.at(index);
        Image img;
        img.w = int(f.width ? f.width : anim.width);
        img.h = int(f.height ? f.height : anim.height);
        int x0 = int(f.uv.u * float(atlas.width) + 0.5f), y0 = int(f.uv.v * float(atlas.height) + 0.5f);
        img.px.resize(size_t(img.w) * img.h * 4);
        for (int y = 0; y < img.h; ++y)
            std::copy_n(&atlas.pixels[(size_t(y0 + y) * atlas.width + x0) * 4], size_t(img.w) * 4,
                        &img.px[size_t(y) * img.w * 4]);
        return img;
    }

    static double difference(const Image& a, const Image& b) {
        int w = std::max(a.w, b.w), h = std::max(a.h, b.h);
        int ax = (w - a.w) / 2, ay = (h - a.h) / 2, bx = (w - b.w) / 2, by = (h - b.h) / 2;
        static const uint8_t clear[4] = {0, 0, 0, 0};
        size_t either = 0, differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = (x - ax >= 0 && x - ax < a.w && y - ay >= 0 && y - ay < a.h) ? a.at(x - ax, y - ay) : clear;
                const uint8_t* q = (x - bx >= 0 && x - bx < b.w && y - by >= 0 && y - by < b.h) ? b.at(x - bx, y - by) : clear;
                bool po = p[3] >= 128, qo = q[3] >= 128;
                if (!po && !qo) continue;
                ++either;
                if (po != qo || std::abs(p[0] - q[0]) > 64 || std::abs(p[1] - q[1]) > 64 || std::abs(p[2] - q[2]) > 64)
                    ++differ;
            }
        return either ? double(differ) / double(either) : 0.0;
    }

    static size_t opaque_area(const Image& a) {
        size_t n = 0;
        for (int i = 0; i < a.w * a.h; ++i) n += a.px[size_t(i) * 4 + 3] >= 128;
        return n;
    }

    // The unit sprites the battle draws, by the kind that first names them,
    // skins as their own entries ("unit-knight_skin" + 0 .. 3); the bare key
    // of a skinned kind is never drawn and left out.
    static std::map<int, std::vector<std::string>> unit_sprites_by_kind() {
        std::map<int, std::vector<std::string>> kinds;
        std::set<std::string> seen;
        for (const UnitDefinition& u : game_content.unit_definitions) {
            if (u.kind == unit_kind_none || u.sprite_key.empty()) continue;
            std::vector<std::string> names;
            if (u.skin_count > 0)
                for (int i = 0; i < u.skin_count; ++i) names.push_back(u.sprite_key + std::to_string(i));
            else
                names.push_back(u.sprite_key);
            for (const std::string& n : names)
                if (seen.insert(n).second) kinds[u.kind].push_back(n);
        }
        return kinds;
    }

    static SpriteAtlas atlas;
};

SpriteAtlas SpriteArt::atlas;

// Two kinds must differ in at least a third of their figures: a silhouette,
// weapon or palette that is plainly another unit. Skins only recolour cloth
// or armour: they must show (a tenth of the figure, more than a shade) yet
// stay below the closest two kinds, so a skin never reads as another unit.
constexpr double kinds_apart = 0.33, skins_apart = 0.10;

TEST_F(SpriteArt, UnitKindsDifferAndSkinsAreVariantsOfOneFigure) {
    std::map<int, std::vector<std::string>> kinds = unit_sprites_by_kind();
    ASSERT_GE(kinds.size(), 20u);
    std::map<std::string, Image> first;
    for (const auto& [kind, names] : kinds)
        for (const std::string& n : names) {
            ASSERT_TRUE(has(n)) << n;
            first[n] = frame(n);
        }
    double closest_kinds = 1, widest_skins = 0, closest_skins = 1;
    std::string kind_pair, skin_pair, close_skin_pair;
    for (auto a = kinds.begin(); a != kinds.end(); ++a) {
        for (auto b = std::next(a); b != kinds.end(); ++b)
            for (const std::string& na : a->second)
                for (const std::string& nb : b->second) {
                    double d = difference(first[na], first[nb]);
                    if (d < closest_kinds) closest_kinds = d, kind_pair = na + " / " + nb;
                }
        for (size_t i = 0; i < a->second.size(); ++i)
            for (size_t j = i + 1; j < a->second.size(); ++j) {
                double d = difference(first[a->second[i]], first[a->second[j]]);
                if (d > widest_skins) widest_skins = d, skin_pair = a->second[i] + " / " + a->second[j];
                if (d < closest_skins) closest_skins = d, close_skin_pair = a->second[i] + " / " + a->second[j];
            }
    }
    std::printf("closest kinds %.3f (%s); skins %.3f (%s) to %.3f (%s)\n", closest_kinds, kind_pair.c_str(),
                closest_skins, close_skin_pair.c_str(), widest_skins, skin_pair.c_str());
    EXPECT_GE(closest_kinds, kinds_apart) << kind_pair;
    EXPECT_GE(closest_skins, skins_apart) << close_skin_pair;
    EXPECT_LT(widest_skins, closest_kinds) << skin_pair << " differ more than " << kind_pair;
}

// Every frame of an animation differs from every other one in at least 2 %
// of the pixels either covers: for a 64-pixel unit that is a foot, a hand or
// a blade that has moved, where a mere pulse of the edge stays below 1 %.
TEST_F(SpriteArt, EveryFrameOfAnAnimatedNameShowsMotion) {
    size_t animated = 0;
    std::string worst;
    double least = 1;
    for (const auto& [name, anim] : atlas.sprite_animations) {
        if (anim.frames.size() < 2 || name.rfind("msdfatlas", 0) == 0) continue;
        ++animated;
        std::vector<Image> frames;
        for (size_t i = 0; i < anim.frames.size(); ++i) frames.push_back(frame(name, i));
        for (size_t i = 0; i < frames.size(); ++i)
            for (size_t j = i + 1; j < frames.size(); ++j) {
                double d = difference(frames[i], frames[j]);
                if (d < least) least = d, worst = name + " frames " + std::to_string(i) + ", " + std::to_string(j);
            }
    }
    std::printf("%zu animated names; the closest two frames differ by %.3f (%s)\n", animated, least, worst.c_str());
    EXPECT_GT(animated, 60u);
    EXPECT_GE(least, 0.02) << worst;
}

TEST_F(SpriteArt, BossesAreLargeAndBeamsSpanTheirWidth) {
    // A boss covers at least twice the area of a common unit (the median unit sprite).
    std::vector<size_t> areas;
    for (const auto& [kind, names] : unit_sprites_by_kind())
        for (const std::string& n : names)
            if (n.rfind("boss-", 0) != 0) areas.push_back(opaque_area(frame(n)));
    ASSERT_FALSE(areas.empty());
    std::nth_element(areas.begin(), areas.begin() + areas.size() / 2, areas.end());
    size_t common = areas[areas.size() / 2];
    for (const char* boss : {"boss-golem", "boss-grub", "boss-skelly", "boss-snake-head"}) {
        ASSERT_TRUE(has(boss)) << boss;
        EXPECT_GE(opaque_area(frame(boss)), 2 * common) << boss;
    }
    // Beams are long bands: their opaque pixels reach over 80 % of the width.
    size_t beams = 0;
    for (const auto& [name, anim] : atlas.sprite_animations) {
        if (name.find("beam") == std::string::npos) continue;
        ++beams;
        for (size_t f = 0; f < anim.frames.size(); ++f) {
            Image img = frame(name, f);
            int lo = img.w, hi = -1;
            for (int y = 0; y < img.h; ++y)
                for (int x = 0; x < img.w; ++x)
                    if (img.at(x, y)[3] >= 128) lo = std::min(lo, x), hi = std::max(hi, x);
            EXPECT_GE(hi - lo + 1, int(0.8 * img.w)) << name << " frame " << f;
        }
    }
    EXPECT_GE(beams, 3u);
}

// Icons of different meaning differ in at least 5 % of their pixels. Icons are
// a plate with small glyphs on it, so this is what one glyph of its own makes
// (a mark or badge disc in a colour of its own, or a different symbol): on a
// 40-pixel icon some 60 pixels, a 8 x 8 patch, which reads at a glance.
constexpr double icons_apart = 0.05;

TEST_F(SpriteArt, UpgradeIconsOfDifferentEffectsAndTotemsAreDistinct) {
    // An upgrade's effect group: the attributes its modifiers change and whom
    // the first one touches.
    std::map<std::string, std::string> group_of;
    for (const ContentDefinition& d : game_content.upgrade_definitions) {
        if (d.key.empty() || !has(d.key)) continue;
        std::set<int> attributes;
        for (const AttributeModifier& m : d.modifiers) attributes.insert(m.attribute);
        std::string g;
        for (int a : attributes) g += std::to_string(a) + ",";
        if (!d.modifiers.empty())
            g += "@" + std::to_string(d.modifiers[0].target_kind) + "/" + std::to_string(d.modifiers[0].target_tags);
        group_of[d.key] = g;
    }
    ASSERT_GT(group_of.size(), 150u);
    std::map<std::string, Image> icons;
    for (const auto& [key, g] : group_of) icons[key] = frame(key);
    double least = 1;
    std::string pair;
    for (auto a = group_of.begin(); a != group_of.end(); ++a)
        for (auto b = std::next(a); b != group_of.end(); ++b) {
            if (a->second == b->second) continue;
            double d = difference(icons[a->first], icons[b->first]);
            if (d < icons_apart) ADD_FAILURE() << a->first << " and " << b->first << " look alike: " << d;
            if (d < least) least = d, pair = a->first + " / " + b->first;
        }
    std::printf("closest upgrade icons of different effects: %.3f (%s)\n", least, pair.c_str());

    std::vector<std::string> totems;
    for (const ContentDefinition& d : game_content.totem_definitions)
        if (!d.key.empty()) {
            ASSERT_TRUE(has(d.key)) << d.key;
            totems.push_back(d.key);
        }
    EXPECT_EQ(totems.size(), 34u);  // 36 kinds, two of them disabled without a key
    least = 1;
    for (size_t i = 0; i < totems.size(); ++i)
        for (size_t j = i + 1; j < totems.size(); ++j) {
            double d = difference(frame(totems[i]), frame(totems[j]));
            if (d < icons_apart) ADD_FAILURE() << totems[i] << " and " << totems[j] << " look alike: " << d;
            if (d < least) least = d, pair = totems[i] + " / " + totems[j];
        }
    std::printf("closest totems: %.3f (%s)\n", least, pair.c_str());
}

}  // namespace
