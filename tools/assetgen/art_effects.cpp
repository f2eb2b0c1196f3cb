// Effects drawn from the words of their names: the shape from what the effect
// is ("beam", "bolt", "arrow", "impact", "flame", "placement", "teleport" ...)
// and the colours from what it is made of ("fire", "ice", "heal", "lightning",
// "potion", "stone" ...). Projectiles and beams point along +x: the game turns
// them to their flight direction or stretches them from source to target.
#include <algorithm>

#include "art_canvas.h"
#include "sprite_art.h"

namespace {

constexpr float pi = 3.14159265f;

// A new value needs a branch in shape_of to be chosen and a case in draw_effect to be drawn, since
// that switch has no default and the canvas would stay transparent. Without a case in
// effect_sprite_request it gets the default of 48 x 48 pixels and 5 frames.
enum class Shape { beam, zigzag, arrow, orb, stone, flask, burst, splash, cone, shards, sparkles, ring, column, smoke,
                   spikes, streak, eye, banner, spark, prison, ward, pool };

// Most painters lay down the stronger edge colour first and the paler core on top, so a figure
// looks brightest in its middle.
struct Element {
    Rgb edge, core;
};

// Picks the colours by word prefix. The first matching group wins, so the order of the tests
// settles names with several materials: "ice_explosion" is blue because ice is tested before
// explosion, and "fire_ward" is gold because ward comes before fire.
Element element_of(const std::vector<std::string>& w) {
    auto any = [&](std::initializer_list<const char*> list) {
        for (const char* k : list)
            if (has_word_prefix(w, k)) return true;
        return false;
    };
    if (any({"ice", "frost", "frozen", "cryo", "blizzard", "snow", "freez"})) return {{150, 215, 255}, {245, 252, 255}};
    if (any({"heal", "regen", "vivify"})) return {{80, 220, 100}, {215, 255, 200}};
    if (any({"lightning", "shock", "zap", "thunder"})) return {{120, 180, 255}, {235, 245, 255}};
    if (any({"potion", "goo", "poison", "toxic", "acid", "flask"})) return {{110, 210, 60}, {220, 255, 170}};
    if (any({"laser", "blood", "red"})) return {{235, 40, 40}, {255, 200, 190}};
    if (any({"implosion", "despair", "shadow", "void", "black", "curse", "blight", "serpent"}))
        return {{130, 60, 190}, {230, 190, 255}};
    if (any({"totem", "rune", "arcane", "magic", "teleport", "portal"})) return {{170, 110, 255}, {240, 220, 255}};
    if (any({"protective", "ward", "holy", "gold", "coin"})) return {{240, 200, 80}, {255, 250, 210}};
    if (any({"catapult", "stone", "rock", "golem", "spike", "dust", "smoke"})) return {{150, 130, 105}, {225, 210, 185}};
    if (any({"fire", "flame", "burn", "inferno", "dragon", "hellfire", "detonation", "explosion", "juggernaut", "heat"}))
        return {{255, 120, 30}, {255, 235, 150}};
    // Names without a known material get a warm amber, so a new effect still has usable colours.
    return {{250, 190, 60}, {255, 245, 200}};
}

// Picks the shape from whole words, unlike the prefix match of element_of, so "fireball" and
// "fire" can lead to different shapes. The tests run from the most telling word to the vaguest and
// the first hit returns; moving one changes the art of every name that matches both.
Shape shape_of(const std::vector<std::string>& w) {
    auto any = [&](std::initializer_list<const char*> list) {
        for (const char* k : list)
            if (has_word(w, k)) return true;
        return false;
    };
    // Only "lightning" is matched as a prefix here; "zap" and "shock" must stand as whole words.
    bool lightning = has_word_prefix(w, "lightning") || any({"zap", "shock"});
    // The glow a laser gathers before it fires is a cloud, not the beam itself.
    if (any({"cloud"})) return Shape::smoke;
    if (any({"beam", "laser", "ray"})) return lightning ? Shape::zigzag : Shape::beam;
    // Tested before the impact group, so "lightning_impact" becomes a zigzag and not a burst.
    if (lightning) return Shape::zigzag;
    // Elemental and impact names are let through to later tests: "arrow_impact" ends as a burst,
    // and "cryo_bolt" reaches the orb test further down. A plain "bolt" is an orb as well, while
    // "arrow" and "javelin" get a shaft.
    if (any({"arrow", "javelin", "bolt"}) && !any({"cryo", "magic", "fire", "ice"}) && !any({"impact", "hit"}))
        return has_word(w, "bolt") ? Shape::orb : Shape::arrow;
    if (any({"teleport", "portal", "column", "pillar"})) return Shape::column;
    if (any({"placement", "ring", "circle", "rune", "selection", "aura"})) return Shape::ring;
    if (any({"ward", "protective", "shield", "bubble"})) return Shape::ward;
    if (any({"prison"})) return Shape::prison;
    if (any({"flamethrower", "dragonfire", "breath", "cone", "flame", "flames", "firestorm"})) return Shape::cone;
    // The lingering puddle a flask leaves: its start, loop and end phases.
    if (any({"potion"}) && any({"impact"}) && any({"start", "loop", "end"}) && !any({"top"})) return Shape::pool;
    // Reached only after the pool test, so "potion_impact_start" is already a pool, while
    // "potion_impact" or a name with "top" in it comes here and becomes a splash.
    if (any({"impact", "explosion", "detonation", "hit", "burst", "blast", "feedback", "boom", "death"})) {
        if (any({"potion", "goo", "splash"})) return Shape::splash;
        if (has_word_prefix(w, "ice") || has_word_prefix(w, "frost") || has_word_prefix(w, "blizzard"))
            return Shape::shards;
        return Shape::burst;
    }
    if (any({"spike", "spikes"})) return Shape::spikes;
    if (any({"heal", "sparkle", "sparkles", "buff", "vivify"})) return Shape::sparkles;
    if (any({"potion", "flask", "vial"})) return Shape::flask;
    if (any({"ice", "frost", "frozen", "floor", "shard", "shards", "crystal"})) return Shape::shards;
    if (any({"stone", "rock", "boulder", "catapult"})) return Shape::stone;
    if (any({"bolt", "ball", "orb", "projectile", "missile", "fireball", "magic"})) return Shape::orb;
    if (any({"smoke", "cloud", "puff", "dust", "fog", "debuff"})) return Shape::smoke;
    if (any({"streak", "slash", "trail"})) return Shape::streak;
    if (any({"eye"})) return Shape::eye;
    if (any({"banner", "flag"})) return Shape::banner;
    if (any({"spark", "star", "twinkle"})) return Shape::spark;
    // Kept near the end so that a more exact word decides first: "fire_impact" is a burst and
    // "fire_ball" an orb, and only a name with nothing better becomes a cone.
    if (any({"fire", "burn", "inferno"})) return Shape::cone;
    return Shape::burst;
}

// Repeatable noise: the same seed and k give the same value on every run, so painters keep no
// random state. Callers use separate ranges of k (0.., 20.., 40..) to get unrelated numbers for
// the same item. The low 24 bits are divided by 2^24, which a float holds exactly, so the result
// is at least 0 and always below 1.
float hash01(uint32_t seed, int k) {
    uint32_t h = seed ^ (uint32_t(k) * 0x9e3779b9u);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return float(h & 0xffffff) / float(0x1000000);
}

// A flat band across the whole width (x from -1 to 1 over the canvas width).
void draw_band(ArtCanvas& cv, const Element& e, float t, uint32_t seed, bool zig) {
    float W = float(cv.w), H = float(cv.h);
    // With scale 1 and no turn, shape coordinates are plain pixels, x from the left edge and y
    // from the middle row, so the band can follow the canvas width whatever its proportions.
    Place pl{{0, H / 2}, 1, 0};  // pixel units, origin at the left edge's middle
    if (zig) {
        // Lightning: a jagged line from end to end, a new path every frame.
        int n = std::max(6, cv.w / 10);
        std::vector<V2> pts;
        for (int i = 0; i <= n; ++i) {
            float x = W * float(i) / float(n);
            // Both ends stay on the middle line so that the bolt meets its source and target;
            // inner points stray up to 0.35 H. The frame shifts the hash index: at t = 0.25 the
            // shift is 24 * 31 = 744, far beyond the 13 points of a 128 px band, so frames share
            // no values.
            float y = (i == 0 || i == n) ? 0.0f : (hash01(seed, i + int(t * 97) * 31) - 0.5f) * H * 0.7f;
            pts.push_back({x, y});
        }
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            fill_capsule(cv, pl, pts[i], pts[i + 1], H * 0.16f, H * 0.16f, e.edge, 0.8f);
            fill_capsule(cv, pl, pts[i], pts[i + 1], H * 0.06f, H * 0.06f, e.core);
        }
        // Only every second inner corner glows, which gives uneven light along the bolt; the two
        // end points are left out.
        for (size_t i = 1; i + 1 < pts.size(); i += 2) add_glow(cv, pl, pts[i], H * 0.45f, e.edge, 0.5f);
        return;
    }
    // A glowing band with a brighter core and light travelling along it.
    for (int x = 0; x < cv.w; ++x) {
        float u = float(x) / W;
        // Three waves lie across the width. As t grows the crests move towards +x, and a full loop
        // moves them by exactly one wave, so the last frame runs on into the first without a jump.
        float wave = 0.5f + 0.5f * std::sin(2 * pi * (u * 3 - t));
        // Dims the ends to 0.35 and reaches full strength about 5% of the width inside, some 7 px
        // on a 128 px band.
        float end = std::min(1.0f, std::min(u, 1 - u) * 12 + 0.35f);
        for (int y = 0; y < cv.h; ++y) {
            float v = std::abs((y + 0.5f) / H - 0.5f) * 2;  // 0 middle .. 1 edge
            float halo = std::max(0.0f, 1 - v) * (0.55f + 0.3f * wave) * end;
            // The core fades out at a third of the half height: on a 24 px high band it covers the
            // 8 middle rows, while the halo reaches almost to the edges.
            float core = std::max(0.0f, 1 - v * 3.0f) * end;
            if (halo > 0) cv.over(x, y, e.edge, halo);
            if (core > 0) cv.over(x, y, e.core, core);
        }
    }
}

void draw_orb(ArtCanvas& cv, const Element& e, float t, bool shards_inside) {
    // Head near the front (+x), trail behind.
    Place pl = canvas_place(cv);
    // The local unit is half the smaller side, so on a 48 x 24 canvas x runs from -2 to 2.
    // Multiplying by the aspect puts the head at 1.1 and the end of the trail at -1.1.
    float aspect = float(cv.w) / float(cv.h);
    V2 head{aspect * 0.55f, 0};
    // Runs from the far end to the head, so the larger, denser circles cover the smaller ones. At
    // k = 1 the radius is 0.165 and the alpha 0.1; the sideways wobble also grows with the
    // distance from the head.
    for (int i = 6; i >= 1; --i) {
        float k = float(i) / 6.0f;
        float wob = 0.12f * std::sin(2 * pi * (t + k));
        fill_circle(cv, pl, {head.x - k * aspect * 1.1f, wob * k}, 0.55f * (1 - k * 0.7f), e.edge, 0.5f * (1 - k) + 0.1f);
    }
    float pulse = 1 + 0.08f * std::sin(2 * pi * t);
    fill_circle(cv, pl, head, 0.62f * pulse, e.edge);
    fill_circle(cv, pl, head, 0.38f * pulse, e.core);
    // A four-pointed star looks the same after a quarter turn, so turning by pi / 2 over the loop
    // hides the step back to the first frame.
    if (shards_inside)
        fill_star(cv, pl, head, 0.6f, 0.18f, 4, t * pi / 2, {255, 255, 255}, 0.9f);
    add_glow(cv, pl, head, 0.95f, e.edge, 0.6f);
}

void draw_burst(ArtCanvas& cv, const Element& e, float t, uint32_t seed, bool big) {
    Place pl = canvas_place(cv);
    // Grows and fades: a flash, a ring of spikes, flying bits.
    float grow = 0.3f + 0.7f * t;
    // The time t is frame / frames and never reaches 1: the last of 5 frames has t = 0.8, so the
    // burst ends at a size of 0.86 and an alpha of 0.52, not fully gone.
    float fade = 1 - 0.75f * t * t;
    int spikes = big ? 12 : 9;
    fill_star(cv, pl, {0, 0}, 0.95f * grow, 0.5f * grow, spikes, hash01(seed, 1) * pi, e.edge, fade);
    fill_star(cv, pl, {0, 0}, 0.65f * grow, 0.35f * grow, spikes, hash01(seed, 2) * pi + 0.3f, e.core, fade);
    // The flash starts at strength 0.8 and falls to nothing at t = 0.5; the test keeps the
    // strength from going negative.
    if (t < 0.5f) add_glow(cv, pl, {0, 0}, 0.9f, {255, 255, 240}, (0.5f - t) * 1.6f);
    for (int i = 0; i < 8; ++i) {
        float a = 2 * pi * hash01(seed, 10 + i);
        // Angle and base distance depend only on the seed, so each bit flies straight outward from
        // frame to frame. The farthest would reach 0.95 * 1.2 = 1.14 at t = 0.8, hence the cut-off
        // below, which drops bits before they run over the canvas edge.
        float r = (0.35f + 0.6f * hash01(seed, 20 + i)) * (0.4f + t);
        if (r > 0.95f) continue;
        fill_circle(cv, pl, V2{std::cos(a), std::sin(a)} * r, 0.07f * (1.2f - t), scaled(e.edge, 0.7f), fade);
    }
    if (big && t > 0.3f) {
        // A smoke ring where the blast has been.
        fill_ring(cv, pl, {0, 0}, 0.8f * grow, 0.12f, {80, 70, 65}, 0.5f * (t - 0.3f) / 0.7f);
    }
}

void draw_splash(ArtCanvas& cv, const Element& e, float t, uint32_t seed) {
    Place pl = canvas_place(cv);
    float grow = 0.35f + 0.6f * t, fade = 1 - 0.6f * t;
    fill_ellipse(cv, pl, {0, 0.15f}, 0.8f * grow, 0.45f * grow, 0, e.edge, 0.7f * fade);
    for (int i = 0; i < 7; ++i) {
        // With +y down, angles from -pi to 0 point upward, so the drops leap up from the puddle,
        // which is drawn a little below the middle.
        float a = -pi * hash01(seed, i);
        float r = 0.3f + 0.6f * grow * hash01(seed, 30 + i);
        fill_circle(cv, pl, V2{std::cos(a), std::sin(a)} * r, 0.1f + 0.06f * hash01(seed, 50 + i), e.edge, fade);
        fill_circle(cv, pl, V2{std::cos(a), std::sin(a)} * r, 0.05f, e.core, fade);
    }
    // Glass shards of the broken flask.
    for (int i = 0; i < 4; ++i) {
        float a = 2 * pi * hash01(seed, 70 + i);
        V2 c = V2{std::cos(a), std::sin(a)} * (0.3f + 0.5f * t);
        fill_polygon(cv, pl, {c, c + V2{0.1f, 0.03f}, c + V2{0.02f, 0.12f}}, {220, 240, 235}, fade);
    }
}

void draw_cone(ArtCanvas& cv, const Element& e, float t, uint32_t seed) {
    // Fire spreading from the left edge (the mouth) to the right.
    float W = float(cv.w), H = float(cv.h);
    Place pl{{0, H / 2}, 1, 0};
    for (int i = 0; i < 14; ++i) {
        // Each puff has its own starting point and wraps round at the right end: a hash of 0.9 at
        // t = 0.25 gives u = 0.15, back near the mouth. This keeps the stream even and lets the
        // animation loop.
        float u = std::fmod(hash01(seed, i) + t, 1.0f);
        float x = u * W * 0.9f;
        float spread = (0.12f + 0.8f * u) * H * 0.5f;
        // The hash fixes the puff's share of the spread, so it keeps to one straight line and
        // moves away from the axis as the cone widens.
        float y = (hash01(seed, 40 + i) - 0.5f) * 2 * spread * 0.6f;
        float r = H * (0.08f + 0.22f * u);
        // Hot and yellow at the mouth, orange, then dark red where it thins out.
        Rgb c = u < 0.5f ? mixed(e.core, e.edge, u * 2) : mixed(e.edge, scaled(e.edge, 0.55f), (u - 0.5f) * 2);
        fill_circle(cv, pl, {x, y}, r, c, 0.95f - 0.45f * u);
        fill_circle(cv, pl, {x, y}, r * 0.5f, mixed(c, e.core, 0.5f), 0.6f - 0.4f * u);
    }
    // Painted after the puffs so that the hot jet at the mouth stays visible in every frame.
    fill_polygon(cv, pl, {{0, -H * 0.06f}, {W * 0.35f, -H * 0.18f}, {W * 0.35f, H * 0.18f}, {0, H * 0.06f}}, e.core, 0.8f);
    add_glow(cv, pl, {W * 0.15f, 0}, H * 0.4f, e.core, 0.6f);
}

void draw_shards(ArtCanvas& cv, const Element& e, float t, uint32_t seed, bool flying) {
    Place pl = canvas_place(cv);
    float aspect = float(cv.w) / float(cv.h);
    int n = 7;
    for (int i = 0; i < n; ++i) {
        // The hash shifts a shard by at most half a step of the seven, so the spacing is irregular
        // but neighbours stay at least half a step apart.
        float a = 2 * pi * (float(i) + hash01(seed, i) * 0.5f) / float(n);
        // Flying shards move from 0.15 outward with t and fade. Resting ones use only the hash, so
        // all their frames are identical.
        float r0 = flying ? 0.15f + 0.55f * t : 0.25f + 0.4f * hash01(seed, 20 + i);
        V2 c{std::cos(a) * r0 * aspect, std::sin(a) * r0};
        float len = 0.3f + 0.2f * hash01(seed, 40 + i);
        V2 d{std::cos(a), std::sin(a)};
        V2 side{-d.y, d.x};
        // A long kite: a short tail of 0.3 len behind c, 0.08 to either side, and the tip a full
        // len ahead, pointing away from the centre.
        fill_polygon(cv, pl, {c - d * (len * 0.3f), c + side * 0.08f, c + d * len, c - side * 0.08f}, e.edge,
                     flying ? 1 - 0.6f * t : 1);
        fill_capsule(cv, pl, c, c + d * (len * 0.7f), 0.02f, 0.01f, e.core);
    }
    if (!flying) fill_circle(cv, pl, {0, 0}, 0.22f, e.core, 0.8f);
}

void draw_sparkles(ArtCanvas& cv, const Element& e, float t, uint32_t seed) {
    Place pl = canvas_place(cv);
    for (int i = 0; i < 9; ++i) {
        float x = (hash01(seed, i) - 0.5f) * 1.5f;
        // Since +y is down, a sparkle starts at 0.8 near the bottom, climbs to -0.8 and wraps
        // back; the hash gives each its own phase.
        float y = 0.8f - std::fmod(hash01(seed, 20 + i) + t, 1.0f) * 1.6f;  // rising
        float s = 0.08f + 0.1f * hash01(seed, 40 + i);
        fill_star(cv, pl, {x, y}, s * 1.8f, s * 0.45f, 4, 0, e.edge);
        fill_circle(cv, pl, {x, y}, s * 0.4f, e.core);
    }
    // A green cross in the middle: the sign of healing.
    float pulse = 0.8f + 0.2f * std::sin(2 * pi * t);
    // Both wide arms are painted before the thin ones, otherwise the second arm would cut through
    // the bright core of the first. The cross takes the element's colours, so "heal" makes it
    // green.
    fill_capsule(cv, pl, {0, -0.3f * pulse}, {0, 0.3f * pulse}, 0.1f, 0.1f, e.edge, 0.85f);
    fill_capsule(cv, pl, {-0.3f * pulse, 0}, {0.3f * pulse, 0}, 0.1f, 0.1f, e.edge, 0.85f);
    fill_capsule(cv, pl, {0, -0.22f * pulse}, {0, 0.22f * pulse}, 0.04f, 0.04f, e.core);
    fill_capsule(cv, pl, {-0.22f * pulse, 0}, {0.22f * pulse, 0}, 0.04f, 0.04f, e.core);
}

void draw_ring(ArtCanvas& cv, const Element& e, float t) {
    // A circle on the ground with marks turning around it.
    Place pl = canvas_place(cv);
    fill_ellipse(cv, pl, {0, 0}, 0.9f, 0.9f, 0, e.edge, 0.18f);
    fill_ring(cv, pl, {0, 0}, 0.85f, 0.07f, e.edge);
    fill_ring(cv, pl, {0, 0}, 0.6f, 0.04f, e.core, 0.8f);
    for (int i = 0; i < 8; ++i) {
        // A loop turns the ring by one eighth, just the distance between two marks, so each mark
        // ends where the next one began and the turning seems endless.
        float a = 2 * pi * (float(i) / 8 + t / 8);
        V2 c = V2{std::cos(a), std::sin(a)} * 0.72f;
        fill_star(cv, pl, c, 0.09f, 0.04f, 4, a, e.core);
    }
    // Turns against the marks by 0.4 pi, which is 72 degrees or one point of the five, so this
    // loop closes too.
    fill_star(cv, pl, {0, 0}, 0.4f, 0.16f, 5, -t * pi * 0.4f, e.edge, 0.6f);
}

void draw_column(ArtCanvas& cv, const Element& e, float t, uint32_t seed) {
    // Light rising from a ring on the ground.
    float W = float(cv.w), H = float(cv.h);
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            float u = std::abs((x + 0.5f) / W - 0.5f) * 2;
            float v = (y + 0.5f) / H;
            // The light is strongest on the axis and ends at about 77% of the half width. It grows
            // from 0.3 at the top to 1 at the ground, and the whole beam pulses between 0.2 and 1.
            float a = std::max(0.0f, 1 - u * 1.3f) * (0.3f + 0.7f * v) * (0.6f + 0.4f * std::sin(2 * pi * t));
            if (a > 0) cv.over(x, y, mixed(e.edge, e.core, std::max(0.0f, 1 - u * 2)), a);
        }
    // Two frames of reference are used here: this one, with half the width as its unit, for the
    // ground ring near the bottom, and a pixel one for the sparkles, which travel the full height.
    Place pl{{W / 2, H * 0.88f}, W / 2, 0};
    fill_ellipse(cv, pl, {0, 0}, 0.9f, 0.22f, 0, e.core, 0.7f);
    Place px{{W / 2, 0}, 1, 0};
    for (int i = 0; i < 6; ++i) {
        float x = (hash01(seed, i) - 0.5f) * W * 0.6f;
        float y = H * (1 - std::fmod(hash01(seed, 10 + i) + t, 1.0f));
        fill_star(cv, px, {x, y}, W * 0.07f, W * 0.02f, 4, 0, {255, 255, 255});
    }
}

void draw_smoke(ArtCanvas& cv, const Element& e, float t, uint32_t seed) {
    Place pl = canvas_place(cv);
    Rgb grey = mixed(e.edge, {120, 116, 112}, 0.6f);
    for (int i = 0; i < 7; ++i) {
        float a = 2 * pi * hash01(seed, i);
        float r = 0.2f + 0.45f * t * hash01(seed, 10 + i) + 0.1f;
        V2 c = V2{std::cos(a), std::sin(a)} * r;
        // Puffs swell and thin out as they drift: from radius 0.25 and alpha 0.75 to 0.41 and 0.33
        // at t = 0.8. Two shades of grey in turn keep the overlapping circles apart.
        fill_circle(cv, pl, c, 0.25f + 0.2f * t, i % 2 ? grey : scaled(grey, 1.2f), 0.75f * (1 - 0.7f * t));
    }
}

void draw_spikes(ArtCanvas& cv, const Element& e, float t, uint32_t seed) {
    Place pl = canvas_place(cv);
    float aspect = float(cv.w) / float(cv.h);
    int n = 5;
    for (int i = 0; i < n; ++i) {
        float x = (-0.8f + 1.6f * float(i) / float(n - 1)) * aspect;
        // The spikes rise one after another from left to right. At t = 0.4 the five are at 1,
        // 0.75, 0.5, 0.25 and 0.15; the lower limit keeps a stump visible from the first frame,
        // and by t = 0.8 all stand at full height.
        float grow = std::clamp(t * 2.5f - float(i) * 0.25f, 0.15f, 1.0f);
        float h = (0.5f + 0.4f * hash01(seed, i)) * grow;
        fill_polygon(cv, pl, {{x - 0.22f, 0.7f}, {x + 0.05f * (hash01(seed, 9 + i) - 0.5f), 0.7f - 1.4f * h},
                              {x + 0.22f, 0.7f}}, e.edge);
        fill_polygon(cv, pl, {{x - 0.06f, 0.7f}, {x, 0.7f - 1.2f * h}, {x + 0.1f, 0.7f}}, e.core, 0.6f);
    }
}

void draw_arrow(ArtCanvas& cv, float t, bool javelin) {
    float W = float(cv.w), H = float(cv.h);
    Place pl{{0, H / 2}, 1, 0};
    float wob = H * 0.05f * std::sin(2 * pi * t);
    // Only the tail end takes the wobble, the tip stays on the axis. With a single frame t is 0
    // and the shaft is straight.
    fill_capsule(cv, pl, {W * 0.12f, wob}, {W * 0.8f, 0}, H * 0.07f, H * 0.07f, javelin ? Rgb{120, 90, 60} : Rgb{170, 125, 70});
    fill_polygon(cv, pl, {{W * 0.74f, -H * 0.28f}, {W * 0.98f, 0}, {W * 0.74f, H * 0.28f}}, {190, 196, 206});
    if (!javelin)
        for (int s : {-1, 1})
            fill_polygon(cv, pl, {{W * 0.04f, wob + s * H * 0.38f}, {W * 0.26f, wob + s * H * 0.08f},
                                  {W * 0.2f, wob}, {W * 0.02f, wob}}, {230, 230, 220});
}

void draw_flask(ArtCanvas& cv, const Element& e, float t) {
    Place pl = canvas_place(cv);
    // The angle belongs to the Place, so every part below turns together. Four frames give 0, 90,
    // 180 and 270 degrees; the full turn is never drawn because it would repeat the first.
    pl.angle = 2 * pi * t;  // tumbling in flight
    fill_circle(cv, pl, {-0.1f, 0}, 0.55f, {215, 235, 230});
    fill_circle(cv, pl, {-0.1f, 0.05f}, 0.43f, e.edge);
    fill_circle(cv, pl, {-0.25f, -0.15f}, 0.12f, e.core);
    fill_capsule(cv, pl, {0.35f, 0}, {0.7f, 0}, 0.16f, 0.16f, {215, 235, 230});
    fill_capsule(cv, pl, {0.72f, 0}, {0.86f, 0}, 0.17f, 0.17f, {150, 100, 60});
}

void draw_stone(ArtCanvas& cv, const Element& e, float t, uint32_t seed) {
    Place pl = canvas_place(cv);
    pl.angle = 2 * pi * t;
    std::vector<V2> pts;
    // The corner distances come from the name's seed, not from the frame, so the stone keeps its
    // outline while it turns.
    for (int i = 0; i < 9; ++i) {
        float a = 2 * pi * float(i) / 9;
        float r = 0.7f + 0.2f * hash01(seed, i);
        pts.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    fill_polygon(cv, pl, pts, e.edge);
    fill_circle(cv, pl, {-0.2f, -0.2f}, 0.25f, e.core, 0.7f);
    fill_circle(cv, pl, {0.25f, 0.2f}, 0.12f, scaled(e.edge, 0.7f));
}

void draw_prison(ArtCanvas& cv, const Element& e, float t) {
    // The ice closes around its prisoner: the block grows from the ground
    // up over the animation and its glint moves across it.
    Place pl = canvas_place(cv);
    const float grow = 0.45f + 0.55f * t;
    // Maps a point of the full-grown block to its present size. Height 0.85 is the ground and
    // stays put, the rest is drawn towards it: at t = 0 the top at -0.85 lands at 0.85 - 1.7 *
    // 0.45 = 0.085. The width only shrinks to 0.89.
    auto at = [&](float x, float y) { return V2{x * (0.8f + 0.2f * grow), 0.85f - (0.85f - y) * grow}; };
    std::vector<V2> block = {at(-0.7f, -0.55f), at(-0.3f, -0.85f), at(0.5f, -0.75f), at(0.8f, -0.2f),
                             at(0.65f, 0.6f),   at(0.1f, 0.85f),   at(-0.6f, 0.65f), at(-0.85f, 0.1f)};
    fill_polygon(cv, pl, block, e.edge, 0.75f);
    fill_polygon(cv, pl, {at(-0.4f, -0.5f), at(0.3f, -0.55f), at(-0.1f, 0.1f)}, e.core, 0.6f + 0.2f * std::sin(2 * pi * t));
    for (int i = 0; i < 4; ++i)
        fill_capsule(cv, pl, at(-0.5f + 0.3f * i, -0.6f), at(-0.3f + 0.25f * i, 0.6f), 0.02f, 0.02f, {255, 255, 255}, 0.7f);
    fill_circle(cv, pl, at(-0.6f + 1.2f * t, -0.3f), 0.08f, {255, 255, 255}, 0.8f);
}

// Pale, so that the thrower's tint alone gives the puddle its colour; it
// spreads in its start phase, bubbles while it lasts and dries in its end.
void draw_pool(ArtCanvas& cv, const std::vector<std::string>& w, float t, uint32_t seed) {
    Place pl = canvas_place(cv);
    const bool starting = has_word(w, "start"), ending = has_word(w, "end");
    // Both the size and the phase come from the name, as each phase is a sprite of its own. The
    // start grows from 0.45, the end shrinks towards 0.5, and the loop phase keeps full size so
    // that it can repeat.
    const float size = starting ? 0.45f + 0.55f * t : ending ? 1 - 0.5f * t : 1;
    const float alpha = ending ? 1 - 0.5f * t : 1;
    // A see-through body: the ripple and the bubbles stand out from it.
    fill_circle(cv, pl, {0, 0}, 0.92f * size, {190, 190, 190}, 0.4f * alpha);
    fill_ring(cv, pl, {0, 0}, 0.88f * size, 0.08f, {245, 245, 245}, alpha);
    // A ripple runs outward from the middle.
    fill_ring(cv, pl, {0, 0}, (0.12f + 0.7f * t) * size, 0.07f, {235, 235, 235}, 0.8f * alpha);
    for (int i = 0; i < 6; ++i) {
        const float a = 2 * pi * hash01(seed, i), r = 0.65f * size * hash01(seed, 20 + i);
        // Each bubble swells and bursts at its own moment of the loop.
        const float phase = t + hash01(seed, 40 + i);
        // Keeps the fraction only, so a bubble that reaches full size starts again small; it gets
        // fainter as it grows.
        const float swell = phase - std::floor(phase);
        fill_circle(cv, pl, V2{std::cos(a), std::sin(a)} * r, (0.04f + 0.08f * swell) * size, {255, 255, 255},
                    0.9f * alpha * (1 - 0.6f * swell));
    }
}

void draw_ward(ArtCanvas& cv, const Element& e, float t) {
    Place pl = canvas_place(cv);
    fill_circle(cv, pl, {0, 0}, 0.9f, e.edge, 0.22f);
    fill_ring(cv, pl, {0, 0}, 0.86f, 0.08f, e.core, 0.8f);
    for (int i = 0; i < 6; ++i) {
        // One sixth of a turn per loop matches the spacing of the six arcs, so the loop has no
        // visible step. Each arc spans 0.5 of the 1.05 radians between two starts, leaving gaps
        // about as long as the arcs.
        float a = 2 * pi * (float(i) / 6 + t / 6);
        fill_arc(cv, pl, {0, 0}, 0.7f, 0.06f, a, a + 0.5f, e.edge, 0.9f);
    }
}

// Turns the name into words, colours and shape anew for each frame and hands them to one painter.
// The seed depends on the name alone, so random details hold still between frames unless a painter
// mixes in the frame or t.
void draw_effect(ArtCanvas& cv, const std::string& name, int frame, int frames) {
    std::vector<std::string> w = name_words(name);
    float t = frames > 1 ? float(frame) / float(frames) : 0.0f;
    uint32_t seed = name_hash(name);
    Element e = element_of(w);
    // Must come before shape_of, which would answer smoke for the word "cloud".
    if (has_word(w, "eye") && has_word(w, "cloud")) {
        // The glow a laser eye gathers before it fires: a pulsing red halo
        // round the canvas centre, which the snake puts on the eye.
        Place pl = canvas_place(cv);
        const float r = 0.42f + 0.08f * std::sin(2 * pi * t);
        fill_circle(cv, pl, {0, 0}, r, e.edge, 0.45f);
        fill_circle(cv, pl, {0, 0}, r * 0.65f, e.edge, 0.75f);
        fill_circle(cv, pl, {0, 0}, r * 0.3f, e.core, 0.95f);
        return;
    }
    Shape shape = shape_of(w);
    switch (shape) {
    case Shape::beam: draw_band(cv, e, t, seed, false); break;
    case Shape::zigzag:
        // The proportions choose the picture: the requested 128 x 24 gets the horizontal band, a
        // canvas at most twice as wide as high the vertical strike.
        if (cv.w > cv.h * 2) {
            draw_band(cv, e, t, seed, true);
        } else {  // a single lightning strike from above
            Place pl = canvas_place(cv);
            std::vector<V2> pts{{0, -1}};
            // The points step down from -1 to 1 by 0.4. Shifting the index by 7 per frame keeps
            // the five values of one frame apart from those of the next.
            for (int i = 1; i < 6; ++i) pts.push_back({(hash01(seed, i + frame * 7) - 0.5f) * 0.6f, -1 + 0.4f * i});
            for (size_t i = 0; i + 1 < pts.size(); ++i)
                fill_capsule(cv, pl, pts[i], pts[i + 1], 0.08f, 0.08f, e.edge), fill_capsule(cv, pl, pts[i], pts[i + 1], 0.03f, 0.03f, e.core);
        }
        break;
    case Shape::arrow: draw_arrow(cv, t, has_word(w, "javelin")); break;
    case Shape::orb: draw_orb(cv, e, t, has_word_prefix(w, "cryo") || has_word_prefix(w, "ice")); break;
    case Shape::stone: draw_stone(cv, e, t, seed); break;
    case Shape::flask: draw_flask(cv, e, t); break;
    case Shape::burst:
        // A canvas of 96 px or more also gets the big version with 12 spikes and the smoke ring,
        // whatever the name says.
        draw_burst(cv, e, t, seed, has_word(w, "detonation") || has_word(w, "explosion") || cv.w >= 96);
        break;
    case Shape::splash: draw_splash(cv, e, t, seed); break;
    case Shape::cone: draw_cone(cv, e, t, seed); break;
    case Shape::shards: draw_shards(cv, e, t, seed, has_word(w, "impact") || has_word(w, "hit")); break;
    case Shape::sparkles: draw_sparkles(cv, e, t, seed); break;
    case Shape::ring: draw_ring(cv, e, t); break;
    case Shape::column: draw_column(cv, e, t, seed); break;
    case Shape::smoke: draw_smoke(cv, e, t, seed); break;
    case Shape::spikes: draw_spikes(cv, e, t, seed); break;
    case Shape::prison: draw_prison(cv, e, t); break;
    case Shape::ward: draw_ward(cv, e, t); break;
    case Shape::pool: draw_pool(cv, w, t, seed); break;
    case Shape::streak: {
        Place pl{{0, cv.h / 2.0f}, 1, 0};
        float W = float(cv.w), H = float(cv.h);
        // The radius grows from 0.05 H at the tail to 0.4 H at the front. The front stays in place
        // while the tail moves up, so the streak gets shorter.
        fill_capsule(cv, pl, {W * (0.05f + 0.1f * t), 0}, {W * 0.95f, 0}, H * 0.05f, H * 0.4f, e.edge, 0.8f);
        fill_capsule(cv, pl, {W * (0.3f + 0.1f * t), 0}, {W * 0.93f, 0}, H * 0.02f, H * 0.18f, e.core);
        break;
    }
    case Shape::eye: {
        Place pl = canvas_place(cv);
        fill_ellipse(cv, pl, {0, 0}, 0.9f, 0.5f, 0, e.edge, 0.8f);
        fill_circle(cv, pl, {0.1f * std::sin(2 * pi * t), 0}, 0.32f, e.core);
        fill_ellipse(cv, pl, {0.1f * std::sin(2 * pi * t), 0}, 0.08f, 0.28f, 0, {20, 10, 10});
        break;
    }
    case Shape::banner: {
        Place pl = canvas_place(cv);
        float a = float(cv.w) / float(cv.h);
        // The two loose corners wave out of step, so no two frames match.
        float f1 = 0.12f * std::sin(2 * pi * t), f2 = 0.12f * std::cos(2 * pi * t);
        fill_polygon(cv, pl, {{-a * 0.95f, -0.7f}, {a * 0.95f, -0.7f + f1}, {a * 0.8f, 0.0f}, {a * 0.95f, 0.7f + f2},
                              {-a * 0.95f, 0.7f}, {-a * 0.8f, 0.0f}}, {170, 40, 40});
        fill_capsule(cv, pl, {-a * 0.75f, -0.5f}, {a * 0.75f, -0.5f + f1}, 0.06f, 0.06f, {240, 200, 80});
        fill_capsule(cv, pl, {-a * 0.75f, 0.5f}, {a * 0.75f, 0.5f + f2}, 0.06f, 0.06f, {240, 200, 80});
        // Last, because the outline follows the opacity of what is already painted.
        outline(cv);
        break;
    }
    case Shape::spark: {
        Place pl = canvas_place(cv);
        float s = 0.4f + 0.5f * std::sin(pi * t);
        fill_star(cv, pl, {0, 0}, 0.95f * s, 0.2f * s, 4, t * pi / 2, e.edge);
        // Turned by a further 45 degrees, so the inner star's points fall between those of the
        // outer one.
        fill_star(cv, pl, {0, 0}, 0.6f * s, 0.12f * s, 4, t * pi / 2 + pi / 4, e.core);
        break;
    }
    }
}

}  // namespace

// Uses the same shape_of as the painting, so the canvas has the proportions the painter is laid
// out for: pixel-based figures such as the cone and the arrow need a wide sprite. The name travels
// in the request, as paint_effect reads the words from it again.
SpriteRequest effect_sprite_request(const std::string& name) {
    SpriteRequest r;
    r.name = name;
    r.family = "effect";
    std::vector<std::string> w = name_words(name);
    switch (shape_of(w)) {
    case Shape::beam:
    case Shape::zigzag: r.width = 128, r.height = 24, r.frames = 4; break;
    case Shape::arrow: r.width = 48, r.height = 12, r.frames = 1; break;
    case Shape::orb: r.width = 48, r.height = 24, r.frames = 4; break;
    case Shape::stone: r.width = r.height = 24, r.frames = 2; break;
    case Shape::flask: r.width = r.height = 24, r.frames = 4; break;
    case Shape::burst: r.width = r.height = has_word(w, "detonation") ? 80 : 64, r.frames = 5; break;
    case Shape::splash: r.width = r.height = 64, r.frames = 5; break;
    case Shape::pool: r.width = r.height = 100, r.frames = 6; break;  // a pool of radius 50 px at scale 1
    case Shape::cone: r.width = 128, r.height = 48, r.frames = 4; break;
    case Shape::ring: r.width = r.height = 96, r.frames = 4; break;
    case Shape::column: r.width = 48, r.height = 96, r.frames = 6; break;
    case Shape::prison: r.width = r.height = 64, r.frames = 2; break;
    // Shapes without a case of their own, such as ward, shards, smoke and spark, share this square
    // size.
    default: r.width = r.height = 48, r.frames = 5; break;
    }
    // The snake draws its eye clouds offset by half the sprite from a point
    // 58 px right and 114 px down of the eye, so a sprite of twice that
    // centres the cloud on the eye.
    if (has_word(w, "eye") && has_word(w, "cloud")) r.width = 116, r.height = 228;
    // The eye cloud changes only the size; its word "cloud" makes the shape smoke, so it keeps the
    // default 5 frames.
    return r;
}

// Paints one frame on a fresh transparent canvas. Nothing is kept between calls, so frames can be
// painted in any order; frame should lie in 0 to s.frames - 1 so that t stays below 1.
std::vector<uint8_t> paint_effect(const SpriteRequest& s, int frame) {
    ArtCanvas cv(s.width, s.height);
    draw_effect(cv, s.name, frame, s.frames);
    return cv.rgba8();
}
