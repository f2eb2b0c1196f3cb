// Icons: small symbols that show what a thing is. An upgrade row's icon shows
// what its modifiers change (a heart for health, a sword for damage, a coin
// for gold ...) with a small mark for the kind of change (chance, cooldown,
// reach, count) and a badge for whom it touches (a unit's own figure, or the
// sign of a unit family); a unit unlock shows the unit itself. Totems are a
// carved animal on a pole in the colour of their material. Other icon names
// pick their symbol from their words.
#include <algorithm>
#include <map>

#include "art_canvas.h"
#include "content/game_content.h"
#include "sprite_art.h"

namespace {

constexpr float pi = 3.14159265f;

// Two values stand for "nothing to draw here": none means no symbol or mark at all, and figure
// means the caller has to paint a unit's sprite instead. draw_symbol leaves the canvas untouched
// for both. A new value needs its own case in draw_symbol, and one used as a mark may want a
// colour in mark_disc too.
enum class Sym {
    none, coin, coins, sword, swords, heart, shield, boot, target, flame, fire_rain, snowflake, snow_cloud, skull, flask,
    lightning, crit, rage, hook, blast, card, cards, gem, portal, temple, key, chest, magnet, drumstick, totem, crown,
    scroll, axes, swirl, hourglass, clock, clover, plus, arrow_down, arrows_out, eye, push, tag, reroll, rune, surge,
    sack, cursor, bounce, pierce, star, lock, figure
};

// Colours shared by several symbols. white is a little warm and below full brightness, so pure
// white highlights can still stand out from it.
const Rgb gold{240, 196, 60}, steel{200, 206, 216}, wood{140, 96, 54}, red{220, 50, 50}, white{245, 245, 240};

// Shapes use the local units of pl, with y growing downward (the heart's tip is at y = 0.75) and
// nearly everything within -1 to 1. Later shapes cover earlier ones, so the order of calls inside
// a case is the layering. Composite symbols call this function again with a moved and shrunken
// Place. The time t runs from 0 to 1 and matters to the coin alone; nested calls leave it at 0. No
// dark outline is added here, that is left to the caller.
void draw_symbol(ArtCanvas& cv, const Place& pl, Sym s, float t = 0) {
    switch (s) {
    case Sym::none:
    case Sym::figure: break;
    case Sym::coin: {
        // Spins over the animation: the face narrows, turns and shows its back.
        float c = std::cos(pi * t), squeeze = std::max(0.15f, std::abs(c));
        // The sign of the cosine picks the side: at t = 0.25 c is about 0.71 and the gold face
        // shows, at t = 0.75 it is about -0.71 and the darker back shows. Near t = 0.5 the cosine
        // is almost 0, and the floor of 0.15 on squeeze keeps a thin edge visible instead of
        // letting the coin vanish.
        bool back = c < 0;
        fill_ellipse(cv, pl, {0, 0}, 0.8f * squeeze, 0.8f, 0, {200, 150, 30});
        fill_ellipse(cv, pl, {0, 0}, 0.62f * squeeze, 0.62f, 0, back ? Rgb{160, 105, 20} : gold);
        // The stripe goes away once the coin is narrower than half. At t = 0.25 squeeze is 0.71
        // and it is drawn; at t = 0.4 squeeze is 0.31 and the face stays plain.
        if (squeeze > 0.5f && !back)
            fill_capsule(cv, pl, {0, -0.35f}, {0, 0.35f}, 0.1f * squeeze, 0.1f * squeeze, {200, 150, 30});
        if (back) fill_star(cv, pl, {0, 0}, 0.4f * squeeze, 0.2f * squeeze, 4, 0, {250, 220, 110});
        break;
    }
    case Sym::coins:
        for (V2 c : {V2{-0.3f, 0.3f}, V2{0.3f, 0.3f}, V2{0.0f, -0.2f}}) {
            fill_circle(cv, pl, c, 0.45f, {200, 150, 30});
            fill_circle(cv, pl, c, 0.34f, gold);
        }
        break;
    case Sym::sword:
        fill_polygon(cv, pl, {{-0.58f, 0.44f}, {0.52f, -0.66f}, {0.8f, -0.8f}, {0.66f, -0.52f}, {-0.44f, 0.58f}}, steel);
        fill_capsule(cv, pl, {-0.4f, 0.4f}, {0.6f, -0.6f}, 0.025f, 0.025f, {245, 248, 255});
        fill_capsule(cv, pl, {-0.7f, 0.3f}, {-0.3f, 0.7f}, 0.09f, 0.09f, gold);
        fill_capsule(cv, pl, {-0.5f, 0.5f}, {-0.8f, 0.8f}, 0.08f, 0.08f, wood);
        break;
    case Sym::swords:
        // One blade along a diagonal is drawn twice, the second time a quarter turn round, which
        // makes the crossed pair. Inside this loop the int s hides the symbol parameter of the
        // same name, as it does in the other mirrored loops below.
        for (int s : {-1, 1}) {
            Place p = pl.moved({0, 0}, s > 0 ? 0 : pi / 2);
            fill_polygon(cv, p, {{-0.55f, 0.45f}, {0.55f, -0.6f}, {0.75f, -0.75f}, {0.6f, -0.55f}, {-0.45f, 0.55f}}, steel);
            fill_capsule(cv, p, {-0.65f, 0.3f}, {-0.3f, 0.65f}, 0.08f, 0.08f, gold);
        }
        for (float y : {-0.85f, 0.85f}) fill_capsule(cv, pl, {-0.3f, y}, {0.3f, y}, 0.05f, 0.05f, white);
        break;
    case Sym::heart:
        fill_circle(cv, pl, {-0.3f, -0.25f}, 0.38f, red);
        fill_circle(cv, pl, {0.3f, -0.25f}, 0.38f, red);
        // The triangle's upper corners sit where the two lobes end at that height: at y = -0.12 a
        // lobe centred on x = 0.3 with radius 0.38 reaches out to about 0.66. Moving or resizing
        // the lobes without these corners leaves a notch in the side of the heart.
        fill_polygon(cv, pl, {{-0.66f, -0.12f}, {0.66f, -0.12f}, {0, 0.75f}}, red);
        fill_circle(cv, pl, {-0.35f, -0.35f}, 0.12f, {255, 170, 170});
        break;
    case Sym::shield:
        fill_polygon(cv, pl, {{-0.65f, -0.7f}, {0.65f, -0.7f}, {0.6f, 0.1f}, {0, 0.8f}, {-0.6f, 0.1f}}, {90, 120, 200});
        fill_polygon(cv, pl, {{-0.45f, -0.52f}, {0.45f, -0.52f}, {0.42f, 0.05f}, {0, 0.55f}, {-0.42f, 0.05f}}, steel);
        fill_capsule(cv, pl, {0, -0.45f}, {0, 0.45f}, 0.08f, 0.08f, {90, 120, 200});
        break;
    case Sym::boot:
        fill_polygon(cv, pl, {{-0.35f, -0.75f}, {0.15f, -0.75f}, {0.15f, 0.2f}, {0.75f, 0.35f}, {0.75f, 0.7f},
                              {-0.4f, 0.7f}}, {150, 100, 60});
        fill_capsule(cv, pl, {-0.4f, 0.62f}, {0.75f, 0.62f}, 0.08f, 0.08f, {80, 50, 30});
        for (float y : {-0.4f, 0.0f}) fill_capsule(cv, pl, {-0.85f, y}, {-0.5f, y}, 0.05f, 0.05f, white);
        break;
    case Sym::target:
        fill_circle(cv, pl, {0, 0}, 0.8f, white);
        fill_circle(cv, pl, {0, 0}, 0.6f, red);
        fill_circle(cv, pl, {0, 0}, 0.4f, white);
        fill_circle(cv, pl, {0, 0}, 0.2f, red);
        break;
    case Sym::flame:
        fill_polygon(cv, pl, {{0, -0.85f}, {0.35f, -0.3f}, {0.6f, 0.2f}, {0.4f, 0.65f}, {0, 0.8f}, {-0.4f, 0.65f},
                              {-0.6f, 0.2f}, {-0.25f, -0.2f}}, {240, 110, 30});
        fill_polygon(cv, pl, {{0.05f, -0.3f}, {0.3f, 0.2f}, {0.2f, 0.6f}, {-0.2f, 0.6f}, {-0.3f, 0.25f}}, {255, 220, 90});
        break;
    case Sym::fire_rain:
        // Shrunk to 0.6 and lifted by 0.25, the flame covers y from about -0.76 to 0.23, which
        // leaves the space below it for the falling drops that start at 0.35.
        draw_symbol(cv, pl.moved({0, -0.25f}, 0, 0.6f), Sym::flame);
        for (float x : {-0.55f, 0.0f, 0.55f}) fill_capsule(cv, pl, {x + 0.15f, 0.35f}, {x - 0.05f, 0.8f}, 0.1f, 0.05f, {255, 150, 40});
        break;
    case Sym::snowflake:
        // Three bars through the centre at 0, 60 and 120 degrees give the six arms.
        for (int i = 0; i < 3; ++i) {
            float a = pi * float(i) / 3;
            V2 d{std::cos(a), std::sin(a)};
            fill_capsule(cv, pl, d * -0.8f, d * 0.8f, 0.08f, 0.08f, {200, 235, 255});
            for (float k : {-0.5f, 0.5f}) {
                V2 m = d * k;
                V2 side{-d.y, d.x};
                // The twigs must lean outward on both halves of a bar, so their step along it
                // takes the sign of k. On the positive half a twig runs from 0.5 to 0.75 along the
                // arm and 0.22 to the side; on the other half it runs from -0.5 to -0.75.
                fill_capsule(cv, pl, m, m + (d * (k > 0 ? 0.25f : -0.25f)) + side * 0.22f, 0.05f, 0.05f, {200, 235, 255});
                fill_capsule(cv, pl, m, m + (d * (k > 0 ? 0.25f : -0.25f)) - side * 0.22f, 0.05f, 0.05f, {200, 235, 255});
            }
        }
        break;
    case Sym::snow_cloud:
        for (V2 c : {V2{-0.35f, -0.25f}, V2{0.1f, -0.4f}, V2{0.45f, -0.2f}}) fill_circle(cv, pl, c, 0.35f, {220, 230, 240});
        fill_capsule(cv, pl, {-0.55f, -0.05f}, {0.6f, -0.05f}, 0.2f, 0.2f, {220, 230, 240});
        for (float x : {-0.45f, 0.05f, 0.5f}) fill_star(cv, pl, {x, 0.55f}, 0.2f, 0.07f, 6, 0, {180, 220, 255});
        break;
    case Sym::skull:
        fill_circle(cv, pl, {0, -0.15f}, 0.62f, {235, 230, 215});
        fill_polygon(cv, pl, {{-0.35f, 0.2f}, {0.35f, 0.2f}, {0.3f, 0.72f}, {-0.3f, 0.72f}}, {235, 230, 215});
        for (int s : {-1, 1}) fill_circle(cv, pl, {0.25f * s, -0.1f}, 0.17f, {60, 20, 80});
        fill_polygon(cv, pl, {{0, 0.12f}, {0.08f, 0.3f}, {-0.08f, 0.3f}}, {60, 20, 80});
        for (float x : {-0.15f, 0.0f, 0.15f}) fill_capsule(cv, pl, {x, 0.5f}, {x, 0.68f}, 0.03f, 0.03f, {60, 20, 80});
        break;
    case Sym::flask:
        fill_circle(cv, pl, {0, 0.25f}, 0.55f, {215, 235, 230});
        fill_circle(cv, pl, {0, 0.3f}, 0.43f, {110, 220, 80});
        fill_capsule(cv, pl, {0, -0.3f}, {0, -0.65f}, 0.17f, 0.17f, {215, 235, 230});
        fill_capsule(cv, pl, {-0.2f, -0.75f}, {0.2f, -0.75f}, 0.08f, 0.08f, {150, 100, 60});
        fill_circle(cv, pl, {-0.15f, 0.15f}, 0.1f, {220, 255, 200});
        break;
    case Sym::lightning:
        fill_polygon(cv, pl, {{0.2f, -0.85f}, {-0.45f, 0.1f}, {-0.02f, 0.1f}, {-0.25f, 0.85f}, {0.5f, -0.2f},
                              {0.05f, -0.2f}, {0.35f, -0.85f}}, {130, 200, 255});
        fill_polygon(cv, pl, {{0.18f, -0.6f}, {-0.25f, 0.0f}, {0.1f, 0.0f}}, white, 0.7f);
        break;
    case Sym::crit:
        fill_star(cv, pl, {0, 0}, 0.85f, 0.35f, 8, 0.2f, {255, 200, 40});
        fill_star(cv, pl, {0, 0}, 0.45f, 0.2f, 8, 0.6f, {255, 250, 200});
        break;
    case Sym::rage:
        fill_circle(cv, pl, {0, 0}, 0.75f, {200, 40, 30});
        for (int s : {-1, 1}) fill_capsule(cv, pl, {0.1f * s, -0.3f}, {0.5f * s, -0.45f}, 0.08f, 0.08f, {40, 10, 10});
        fill_arc(cv, pl, {0, 0.55f}, 0.35f, 0.12f, pi * 1.2f, pi * 1.8f, {40, 10, 10});
        for (int s : {-1, 1}) fill_circle(cv, pl, {0.25f * s, -0.15f}, 0.08f, {255, 230, 80});
        break;
    case Sym::hook:
        fill_capsule(cv, pl, {0.2f, -0.85f}, {0.2f, 0.2f}, 0.09f, 0.09f, steel);
        fill_arc(cv, pl, {-0.1f, 0.2f}, 0.3f, 0.17f, 0, pi * 1.05f, steel);
        fill_polygon(cv, pl, {{-0.48f, 0.25f}, {-0.55f, -0.15f}, {-0.25f, 0.1f}}, steel);
        for (float y : {-0.85f, -0.6f}) fill_ring(cv, pl, {0.2f, y - 0.1f}, 0.1f, 0.05f, {150, 150, 160});
        break;
    case Sym::blast:
        fill_star(cv, pl, {0, 0}, 0.85f, 0.5f, 10, 0, {255, 130, 30});
        fill_star(cv, pl, {0, 0}, 0.55f, 0.3f, 10, 0.3f, {255, 230, 120});
        fill_circle(cv, pl, {0, 0}, 0.18f, white);
        break;
    case Sym::card:
        fill_polygon(cv, pl, {{-0.5f, -0.8f}, {0.5f, -0.8f}, {0.5f, 0.8f}, {-0.5f, 0.8f}}, {240, 230, 200});
        fill_polygon(cv, pl, {{-0.38f, -0.65f}, {0.38f, -0.65f}, {0.38f, 0.65f}, {-0.38f, 0.65f}}, {120, 80, 160});
        fill_star(cv, pl, {0, 0}, 0.25f, 0.1f, 4, 0, {240, 230, 200});
        break;
    case Sym::cards:
        draw_symbol(cv, pl.moved({-0.25f, 0.05f}, -0.3f, 0.85f), Sym::card);
        draw_symbol(cv, pl.moved({0.25f, -0.05f}, 0.3f, 0.85f), Sym::card);
        break;
    case Sym::gem:
        fill_polygon(cv, pl, {{-0.7f, -0.2f}, {-0.35f, -0.65f}, {0.35f, -0.65f}, {0.7f, -0.2f}, {0, 0.8f}}, {60, 200, 220});
        fill_polygon(cv, pl, {{-0.35f, -0.2f}, {0, -0.6f}, {0.35f, -0.2f}, {0, 0.5f}}, {170, 245, 255});
        break;
    case Sym::portal:
    case Sym::temple:
        fill_polygon(cv, pl, {{-0.7f, 0.8f}, {-0.7f, -0.2f}, {-0.4f, -0.65f}, {0.0f, -0.8f}, {0.4f, -0.65f}, {0.7f, -0.2f},
                              {0.7f, 0.8f}}, {130, 120, 110});
        fill_polygon(cv, pl, {{-0.45f, 0.8f}, {-0.45f, -0.1f}, {0, -0.5f}, {0.45f, -0.1f}, {0.45f, 0.8f}}, {150, 90, 240});
        fill_circle(cv, pl, {0, 0.2f}, 0.25f, {230, 200, 255});
        // Portal and temple share the stone arch and violet opening above; the temple then gets a
        // gold roof and two pillars laid over them. The check works because s is still the symbol
        // here, with no loop variable hiding it.
        if (s == Sym::temple) {
            fill_polygon(cv, pl, {{-0.9f, -0.4f}, {0, -0.95f}, {0.9f, -0.4f}}, gold);
            for (float x : {-0.6f, 0.6f}) fill_capsule(cv, pl, {x, -0.35f}, {x, 0.8f}, 0.08f, 0.08f, white);
        }
        break;
    case Sym::key:
        fill_ring(cv, pl, {-0.4f, -0.35f}, 0.28f, 0.16f, gold);
        fill_capsule(cv, pl, {-0.2f, -0.15f}, {0.6f, 0.65f}, 0.09f, 0.09f, gold);
        fill_capsule(cv, pl, {0.35f, 0.4f}, {0.2f, 0.55f}, 0.07f, 0.07f, gold);
        fill_capsule(cv, pl, {0.55f, 0.6f}, {0.4f, 0.75f}, 0.07f, 0.07f, gold);
        break;
    case Sym::chest:
        fill_polygon(cv, pl, {{-0.8f, -0.2f}, {0.8f, -0.2f}, {0.8f, 0.65f}, {-0.8f, 0.65f}}, wood);
        fill_polygon(cv, pl, {{-0.8f, -0.2f}, {-0.7f, -0.6f}, {0.7f, -0.6f}, {0.8f, -0.2f}}, {170, 120, 70});
        fill_capsule(cv, pl, {-0.8f, -0.15f}, {0.8f, -0.15f}, 0.06f, 0.06f, gold);
        fill_circle(cv, pl, {0, 0.1f}, 0.14f, gold);
        break;
    case Sym::magnet:
        fill_arc(cv, pl, {0, -0.05f}, 0.5f, 0.3f, 0, pi, red);
        for (int s : {-1, 1}) {
            fill_capsule(cv, pl, {0.5f * s, -0.05f}, {0.5f * s, -0.55f}, 0.15f, 0.15f, red);
            fill_capsule(cv, pl, {0.5f * s, -0.55f}, {0.5f * s, -0.75f}, 0.15f, 0.15f, steel);
        }
        break;
    case Sym::drumstick:
        fill_ellipse(cv, pl, {0.2f, -0.2f}, 0.55f, 0.42f, -0.7f, {170, 90, 40});
        fill_capsule(cv, pl, {-0.1f, 0.15f}, {-0.6f, 0.65f}, 0.1f, 0.1f, white);
        fill_circle(cv, pl, {-0.68f, 0.58f}, 0.12f, white);
        fill_circle(cv, pl, {-0.58f, 0.72f}, 0.12f, white);
        break;
    case Sym::totem:
        fill_capsule(cv, pl, {0, -0.2f}, {0, 0.85f}, 0.14f, 0.14f, wood);
        fill_polygon(cv, pl, {{-0.45f, -0.85f}, {0.45f, -0.85f}, {0.35f, -0.1f}, {-0.35f, -0.1f}}, {200, 80, 50});
        for (int s : {-1, 1}) fill_circle(cv, pl, {0.17f * s, -0.55f}, 0.09f, {255, 230, 80});
        fill_polygon(cv, pl, {{-0.7f, -0.45f}, {-0.35f, -0.6f}, {-0.35f, -0.3f}}, {200, 80, 50});
        fill_polygon(cv, pl, {{0.7f, -0.45f}, {0.35f, -0.6f}, {0.35f, -0.3f}}, {200, 80, 50});
        break;
    case Sym::crown:
        fill_polygon(cv, pl, {{-0.75f, 0.5f}, {-0.8f, -0.5f}, {-0.4f, -0.05f}, {0, -0.7f}, {0.4f, -0.05f}, {0.8f, -0.5f},
                              {0.75f, 0.5f}}, gold);
        for (float x : {-0.4f, 0.0f, 0.4f}) fill_circle(cv, pl, {x, 0.25f}, 0.1f, red);
        break;
    case Sym::scroll:
        fill_polygon(cv, pl, {{-0.55f, -0.7f}, {0.55f, -0.7f}, {0.55f, 0.7f}, {-0.55f, 0.7f}}, {235, 215, 170});
        for (float y : {-0.7f, 0.7f}) fill_capsule(cv, pl, {-0.65f, y}, {0.65f, y}, 0.12f, 0.12f, {200, 170, 120});
        for (float y : {-0.35f, -0.1f, 0.15f, 0.4f}) fill_capsule(cv, pl, {-0.35f, y}, {0.35f, y}, 0.03f, 0.03f, {120, 90, 60});
        break;
    case Sym::axes:
        // The same axe is tilted 45 degrees to either side. The outer points of the blade are
        // multiplied by s, so that the two heads face away from each other instead of both
        // pointing the same way.
        for (int s : {-1, 1}) {
            Place p = pl.moved({0, 0}, s * pi / 4);
            fill_capsule(cv, p, {0, 0.85f}, {0, -0.7f}, 0.07f, 0.07f, wood);
            fill_polygon(cv, p, {{0.05f, -0.65f}, {0.5f * s, -0.85f}, {0.55f * s, -0.3f}, {0.05f, -0.4f}}, steel);
        }
        break;
    case Sym::swirl:
        fill_circle(cv, pl, {0, 0}, 0.8f, {40, 20, 60});
        // Three arcs with radii 0.25, 0.43 and 0.61. Each starts 2.1 radians after the one before
        // and covers 3.6 radians, a little over half a turn, so their ends are staggered and the
        // rings read as a spiral.
        for (int i = 0; i < 3; ++i)
            fill_arc(cv, pl, {0, 0}, 0.25f + 0.18f * i, 0.09f, float(i) * 2.1f, float(i) * 2.1f + 3.6f, {170, 110, 240});
        fill_circle(cv, pl, {0, 0}, 0.15f, {10, 5, 15});
        break;
    case Sym::hourglass:
        fill_polygon(cv, pl, {{-0.5f, -0.8f}, {0.5f, -0.8f}, {0.08f, 0}, {0.5f, 0.8f}, {-0.5f, 0.8f}, {-0.08f, 0}},
                     {215, 235, 240});
        fill_polygon(cv, pl, {{-0.3f, 0.75f}, {0.3f, 0.75f}, {0, 0.35f}}, {230, 190, 90});
        fill_polygon(cv, pl, {{-0.3f, -0.55f}, {0.3f, -0.55f}, {0, -0.2f}}, {230, 190, 90});
        for (float y : {-0.82f, 0.82f}) fill_capsule(cv, pl, {-0.6f, y}, {0.6f, y}, 0.08f, 0.08f, wood);
        break;
    case Sym::clock:
        fill_circle(cv, pl, {0, 0}, 0.8f, white);
        fill_ring(cv, pl, {0, 0}, 0.72f, 0.14f, {60, 70, 90});
        fill_capsule(cv, pl, {0, 0}, {0, -0.5f}, 0.07f, 0.07f, {40, 40, 50});
        fill_capsule(cv, pl, {0, 0}, {0.35f, 0.1f}, 0.07f, 0.07f, {40, 40, 50});
        break;
    case Sym::clover:
        // The leaves sit at 45, 135, 225 and 315 degrees. Neighbouring centres are about 0.49
        // apart while two radii make 0.66, so the leaves overlap and no hole opens between them.
        for (int i = 0; i < 4; ++i) {
            float a = pi / 2 * float(i) + pi / 4;
            fill_circle(cv, pl, V2{std::cos(a), std::sin(a)} * 0.35f, 0.33f, {70, 190, 80});
        }
        fill_capsule(cv, pl, {0, 0}, {0.3f, 0.85f}, 0.07f, 0.05f, {50, 140, 60});
        break;
    case Sym::plus:
        fill_capsule(cv, pl, {0, -0.7f}, {0, 0.7f}, 0.22f, 0.22f, {80, 220, 90});
        fill_capsule(cv, pl, {-0.7f, 0}, {0.7f, 0}, 0.22f, 0.22f, {80, 220, 90});
        break;
    case Sym::arrow_down:
        fill_capsule(cv, pl, {0, -0.75f}, {0, 0.1f}, 0.18f, 0.18f, {80, 200, 240});
        fill_polygon(cv, pl, {{-0.6f, 0.0f}, {0.6f, 0.0f}, {0, 0.85f}}, {80, 200, 240});
        break;
    case Sym::arrows_out:
        for (int s : {-1, 1}) {
            fill_capsule(cv, pl, {0, 0}, {0.5f * s, 0}, 0.1f, 0.1f, {250, 240, 120});
            fill_polygon(cv, pl, {{0.45f * s, -0.35f}, {0.9f * s, 0}, {0.45f * s, 0.35f}}, {250, 240, 120});
        }
        break;
    case Sym::eye:
        fill_ellipse(cv, pl, {0, 0}, 0.85f, 0.5f, 0, white);
        fill_circle(cv, pl, {0, 0}, 0.38f, {80, 150, 60});
        fill_circle(cv, pl, {0, 0}, 0.17f, {10, 10, 10});
        break;
    case Sym::push:
        fill_capsule(cv, pl, {-0.7f, 0}, {0.2f, 0}, 0.2f, 0.2f, {240, 150, 60});
        fill_polygon(cv, pl, {{0.1f, -0.6f}, {0.85f, 0}, {0.1f, 0.6f}}, {240, 150, 60});
        for (float y : {-0.55f, 0.55f}) fill_capsule(cv, pl, {-0.8f, y}, {-0.4f, y}, 0.06f, 0.06f, white);
        break;
    case Sym::tag:
        fill_polygon(cv, pl, {{-0.8f, -0.1f}, {-0.2f, -0.7f}, {0.75f, -0.7f}, {0.75f, 0.5f}, {-0.2f, 0.5f}},
                     {230, 200, 120});
        fill_circle(cv, pl, {-0.35f, -0.1f}, 0.1f, {90, 60, 30});
        draw_symbol(cv, pl.moved({0.3f, -0.1f}, 0, 0.45f), Sym::coin);
        break;
    case Sym::reroll:
        // Both arcs stop 0.3 radians short of the horizontal axis at either end. The two
        // arrowheads below are placed in those gaps, one pointing down on the left and one
        // pointing up on the right, so that the pair reads as a turning circle.
        fill_arc(cv, pl, {0, 0}, 0.55f, 0.18f, 0.3f, pi - 0.3f, {90, 200, 240});
        fill_arc(cv, pl, {0, 0}, 0.55f, 0.18f, pi + 0.3f, 2 * pi - 0.3f, {90, 200, 240});
        fill_polygon(cv, pl, {{-0.85f, -0.05f}, {-0.3f, -0.05f}, {-0.55f, 0.35f}}, {90, 200, 240});
        fill_polygon(cv, pl, {{0.85f, 0.05f}, {0.3f, 0.05f}, {0.55f, -0.35f}}, {90, 200, 240});
        break;
    case Sym::rune:
        fill_ring(cv, pl, {0, 0}, 0.7f, 0.12f, {170, 110, 255});
        fill_star(cv, pl, {0, 0}, 0.6f, 0.25f, 5, -pi / 2, {200, 150, 255});
        break;
    case Sym::surge:
        fill_star(cv, pl, {0, 0}, 0.9f, 0.3f, 6, 0, {200, 120, 255});
        draw_symbol(cv, pl.moved({0, 0}, 0, 0.55f), Sym::lightning);
        break;
    case Sym::sack:
        fill_circle(cv, pl, {0, 0.2f}, 0.6f, {180, 140, 90});
        fill_polygon(cv, pl, {{-0.3f, -0.4f}, {0.3f, -0.4f}, {0.45f, -0.8f}, {-0.45f, -0.8f}}, {180, 140, 90});
        fill_capsule(cv, pl, {-0.3f, -0.4f}, {0.3f, -0.4f}, 0.06f, 0.06f, {100, 60, 30});
        draw_symbol(cv, pl.moved({0, 0.25f}, 0, 0.35f), Sym::coin);
        for (int s : {-1, 1})  // little wings: the demonic collectors fly
            fill_polygon(cv, pl, {{0.5f * s, 0.0f}, {0.95f * s, -0.35f}, {0.85f * s, 0.15f}}, {120, 40, 60});
        break;
    case Sym::cursor:
        fill_polygon(cv, pl, {{-0.5f, -0.8f}, {0.5f, 0.1f}, {0.05f, 0.15f}, {0.3f, 0.7f}, {0.1f, 0.8f}, {-0.12f, 0.25f},
                              {-0.5f, 0.5f}}, white);
        break;
    case Sym::bounce:
        fill_arc(cv, pl, {-0.35f, 0.3f}, 0.35f, 0.12f, pi, 2 * pi, {250, 240, 120});
        fill_arc(cv, pl, {0.35f, 0.3f}, 0.35f, 0.12f, pi, 2 * pi, {250, 240, 120});
        fill_capsule(cv, pl, {-0.85f, 0.6f}, {0.85f, 0.6f}, 0.05f, 0.05f, white);
        break;
    case Sym::pierce:
        fill_capsule(cv, pl, {-0.85f, 0}, {0.6f, 0}, 0.07f, 0.07f, {250, 240, 120});
        fill_polygon(cv, pl, {{0.45f, -0.3f}, {0.9f, 0}, {0.45f, 0.3f}}, {250, 240, 120});
        fill_ring(cv, pl, {0, 0}, 0.35f, 0.08f, white);
        break;
    case Sym::star:
        fill_star(cv, pl, {0, 0}, 0.85f, 0.38f, 5, -pi / 2, gold);
        break;
    case Sym::lock:
        fill_arc(cv, pl, {0, -0.2f}, 0.35f, 0.14f, pi, 2 * pi, steel);
        fill_polygon(cv, pl, {{-0.55f, -0.2f}, {0.55f, -0.2f}, {0.55f, 0.75f}, {-0.55f, 0.75f}}, gold);
        fill_circle(cv, pl, {0, 0.25f}, 0.12f, {60, 40, 20});
        break;
    }
}

// The disc behind a mark: a colour per mark, so two marks differ by more than
// their few pixels of drawing.
Rgb mark_disc(Sym mark) {
    switch (mark) {
    case Sym::clover: return {40, 170, 60};
    case Sym::hourglass: case Sym::clock: return {60, 90, 220};
    case Sym::arrows_out: return {120, 200, 255};
    case Sym::plus: return {230, 230, 230};
    case Sym::arrow_down: return {0, 190, 200};
    case Sym::crit: case Sym::blast: return {240, 120, 20};
    case Sym::sword: case Sym::swords: return {150, 20, 20};
    case Sym::skull: return {110, 30, 150};
    case Sym::heart: return {240, 90, 150};
    case Sym::flask: return {100, 60, 20};
    case Sym::snowflake: return {20, 40, 110};
    case Sym::boot: return {120, 120, 120};
    case Sym::gem: return {200, 40, 200};
    case Sym::crown: return {30, 30, 30};
    case Sym::bounce: return {0, 90, 90};
    case Sym::pierce: return {170, 150, 110};
    case Sym::magnet: return {250, 170, 170};
    case Sym::totem: return {255, 210, 120};
    case Sym::eye: return {255, 255, 120};
    case Sym::star: return {255, 240, 0};
    // A mark without its own case, such as the shield, gets the same near-black that paint_upgrade
    // uses for the rim round the mark, so disc and rim then look like one dark spot.
    default: return {30, 26, 30};
    }
}

// A symbol with its own dark outline, so thin blades and lines stand out from
// the plate behind them.
void draw_symbol_outlined(ArtCanvas& cv, const Place& pl, Sym s, float t = 0) {
    // The symbol is drawn on an empty canvas first because outline works on a whole canvas: run on
    // cv it would see the plate and the symbol together, not the symbol's own edge. The layer has
    // the same size as cv, so a Place made for cv lands on the same pixels here.
    ArtCanvas layer(cv.w, cv.h);
    draw_symbol(layer, pl, s, t);
    outline(layer);
    // Lays the layer over cv, four values per pixel, with colours taken as already multiplied by
    // their alpha; that is why the layer's colour is added without another factor a. For example a
    // layer pixel with colour 0.2 and alpha 0.25 over an opaque 0.4 gives 0.2 + 0.4 * 0.75 = 0.5,
    // and alpha 0.25 + 0.75 = 1.
    for (size_t i = 0; i < cv.px.size(); i += 4) {
        float a = layer.px[i + 3];
        if (a <= 0) continue;
        for (int k = 0; k < 3; ++k) cv.px[i + k] = layer.px[i + k] + cv.px[i + k] * (1 - a);
        cv.px[i + 3] = a + cv.px[i + 3] * (1 - a);
    }
}

// What one attribute looks like: its symbol and a small mark for how it acts.
struct AttrIcon {
    // The defaults let attribute_icon name just the main symbol and leave the mark at none. They
    // also let an AttrIcon be built from a single value, as paint_upgrade does for the lock.
    Sym main = Sym::star, mark = Sym::none;
};

// Two attributes that return the same pair count as one look in paint_upgrade, which draws equal
// pairs once. A new attribute therefore needs a pair of its own if a player should tell it apart
// from the others; without a case it falls to the plain star.
AttrIcon attribute_icon(int a) {
    switch (a) {
    case attribute_health: return {Sym::heart};
    case attribute_damage: return {Sym::sword};
    case attribute_damage_taken_multiplier: return {Sym::shield};
    case attribute_attack_speed: return {Sym::swords};
    case attribute_attack_range: return {Sym::target};
    case attribute_battle_movement_speed: return {Sym::boot};
    // Lowest and highest gold share one look on purpose of the layout: a row that changes both
    // shows one large coin, not two small ones.
    case attribute_gold_drop_amount_min: case attribute_gold_drop_amount_max: return {Sym::coin};
    case attribute_critical_chance: return {Sym::crit, Sym::clover};
    case attribute_critical_damage_multiplier: return {Sym::crit, Sym::sword};
    case attribute_rage_threshold: return {Sym::rage};
    case attribute_rage_attack_speed_increase: return {Sym::rage, Sym::swords};
    case attribute_rage_movement_speed_increase: return {Sym::rage, Sym::boot};
    case attribute_heal_percent_when_in_rage: return {Sym::rage, Sym::heart};
    case attribute_rage_trigger_on_kill_chance: return {Sym::rage, Sym::clover};
    case attribute_rage_stack_cap: return {Sym::rage, Sym::plus};
    case attribute_damage_radius: return {Sym::blast};
    case attribute_splash_radius: return {Sym::blast, Sym::arrows_out};
    case attribute_projectile_chain_count: return {Sym::lightning, Sym::plus};
    case attribute_goo_heal_per_tick: return {Sym::flask, Sym::heart};
    case attribute_flasks_effect_duration: return {Sym::flask, Sym::hourglass};
    case attribute_bonus_gold_on_kill: return {Sym::coin, Sym::skull};
    case attribute_knockback_chance: return {Sym::push, Sym::clover};
    case attribute_knockback_force: return {Sym::push};
    case attribute_attack_speed_flask: return {Sym::flask, Sym::swords};
    case attribute_slow_flask: return {Sym::flask, Sym::snowflake};
    case attribute_frosty_flask_slow: return {Sym::snowflake, Sym::flask};
    case attribute_slow_flask_ground_duration: return {Sym::snowflake, Sym::hourglass};
    case attribute_all_flask_chance: return {Sym::flask, Sym::clover};
    case attribute_additional_flask_chance: return {Sym::flask, Sym::plus};
    case attribute_each_kill_damage_buff: return {Sym::sword, Sym::skull};
    case attribute_reflect_damage_amount: return {Sym::shield, Sym::sword};
    case attribute_boss_damage_multiplier: return {Sym::sword, Sym::crown};
    case attribute_damage_dissipation_amount: return {Sym::shield, Sym::blast};
    case attribute_damage_dissipation_radius: return {Sym::shield, Sym::arrows_out};
    case attribute_critical_on_first_attack_after_reveal_chance: return {Sym::eye, Sym::crit};
    case attribute_critical_splash_damage_multiplier: return {Sym::crit, Sym::blast};
    case attribute_critical_splash_radius: return {Sym::crit, Sym::arrows_out};
    case attribute_area_attack_size_multiplier: return {Sym::flame, Sym::arrows_out};
    case attribute_hook_cooldown: return {Sym::hook, Sym::hourglass};
    case attribute_hook_count: return {Sym::hook, Sym::plus};
    case attribute_hook_range: return {Sym::hook, Sym::arrows_out};
    case attribute_totem_cooldown_efficiency: return {Sym::totem, Sym::hourglass};
    case attribute_totem_radius_and_range: return {Sym::totem, Sym::arrows_out};
    case attribute_power: return {Sym::drumstick};
    case attribute_portal: return {Sym::portal};
    case attribute_temple_in_portal: return {Sym::temple};
    case attribute_alchemist: return {Sym::key, Sym::flask};
    case attribute_blacksmith: return {Sym::key, Sym::swords};
    case attribute_acolyte: return {Sym::key, Sym::eye};
    case attribute_hallowmancer: return {Sym::key, Sym::star};
    case attribute_accursed_elf: return {Sym::key, Sym::skull};
    case attribute_inferno_spell: return {Sym::fire_rain};
    case attribute_inferno_fire_rate: return {Sym::fire_rain, Sym::hourglass};
    case attribute_black_hole_spell: return {Sym::swirl};
    case attribute_blizzard_spell: return {Sym::snow_cloud};
    case attribute_warpath: return {Sym::axes};
    case attribute_spell_damage_multiplier: return {Sym::rune, Sym::sword};
    case attribute_spell_regeneration_speed: return {Sym::rune, Sym::hourglass};
    case attribute_player_fireball_damage: return {Sym::flame, Sym::sword};
    case attribute_player_fireball_attack_speed: return {Sym::flame, Sym::hourglass};
    case attribute_fireball_bounce: return {Sym::flame, Sym::bounce};
    case attribute_fireball_pierce: return {Sym::flame, Sym::pierce};
    case attribute_amount_of_demonic_exactors: return {Sym::sack, Sym::plus};
    case attribute_demonic_exactor_pickup_range: return {Sym::sack, Sym::magnet};
    case attribute_demonic_exactor_movement_speed: return {Sym::sack, Sym::boot};
    case attribute_cursor_gold_pickup_range: return {Sym::cursor, Sym::magnet};
    case attribute_blight_gain_multiplier: return {Sym::skull};
    case attribute_enchantment_rarities: return {Sym::gem};
    case attribute_totem_cards: return {Sym::card, Sym::totem};
    case attribute_unit_cards: return {Sym::card, Sym::sword};
    case attribute_rare_chance_per_card_draw: return {Sym::card, Sym::clover};
    case attribute_epic_chance_per_card_draw: return {Sym::card, Sym::gem};
    case attribute_legendary_chance_per_card_draw: return {Sym::card, Sym::crown};
    case attribute_double_chest_chance: return {Sym::chest, Sym::clover};
    case attribute_draw_card_count: return {Sym::cards, Sym::plus};
    case attribute_gold_gain: return {Sym::coins};
    case attribute_trials: return {Sym::axes, Sym::skull};
    case attribute_missions: return {Sym::scroll};
    case attribute_upgrade_cost: return {Sym::tag, Sym::arrow_down};
    case attribute_critical_gold_drop_multiplier: return {Sym::coin, Sym::crit};
    case attribute_critical_gold_drop_chance: return {Sym::coin, Sym::clover};
    case attribute_offensive_upgrades_enhanced: return {Sym::crown, Sym::sword};
    case attribute_defensive_upgrades_enhanced: return {Sym::crown, Sym::shield};
    case attribute_card_draw_cost_efficiency: return {Sym::card, Sym::arrow_down};
    case attribute_card_reroll_count: return {Sym::reroll, Sym::plus};
    case attribute_card_reroll_cost: return {Sym::reroll, Sym::arrow_down};
    case attribute_deployment_ritual: return {Sym::rune};
    case attribute_oversurge: return {Sym::surge};
    // These attributes unlock a unit, and the answer figure sends paint_upgrade down its separate
    // path for unit portraits. An attribute added here also needs an entry in unlock_to_kind
    // there, which turns it into the unit kind whose sprite is shown.
    case attribute_witch_doctor: case attribute_catapult: case attribute_unit_dragon: case attribute_warg_raider:
    case attribute_assassin: case attribute_troll: case attribute_juggernaut: return {Sym::figure};
    default: return {Sym::star};
    }
}

// Symbols named by words, for icons other code adds by name.
Sym symbol_for_words(const std::vector<std::string>& w) {
    // The order of this table decides between several matches, not the order of the words in the
    // name. A name with both "gold" and "chest" gets the coins, because "gold" stands earlier. Put
    // a more telling word above a more general one when adding entries.
    static const std::pair<const char*, Sym> table[] = {
        {"coin", Sym::coin}, {"gold", Sym::coins}, {"heart", Sym::heart}, {"health", Sym::heart}, {"life", Sym::heart},
        {"blight", Sym::skull}, {"skull", Sym::skull}, {"sword", Sym::sword}, {"damage", Sym::sword},
        {"shield", Sym::shield}, {"armour", Sym::shield}, {"boot", Sym::boot}, {"speed", Sym::boot},
        {"fire", Sym::flame}, {"flame", Sym::flame}, {"ice", Sym::snowflake}, {"frost", Sym::snowflake},
        {"flask", Sym::flask}, {"potion", Sym::flask}, {"lightning", Sym::lightning}, {"crit", Sym::crit},
        {"card", Sym::card}, {"cards", Sym::cards}, {"gem", Sym::gem}, {"portal", Sym::portal}, {"key", Sym::key},
        {"chest", Sym::chest}, {"power", Sym::drumstick}, {"totem", Sym::totem}, {"crown", Sym::crown},
        {"scroll", Sym::scroll}, {"mission", Sym::scroll}, {"missions", Sym::scroll}, {"clock", Sym::clock},
        {"time", Sym::hourglass}, {"plus", Sym::plus}, {"add", Sym::plus}, {"eye", Sym::eye}, {"lock", Sym::lock},
        {"locked", Sym::lock}, {"star", Sym::star}, {"reroll", Sym::reroll}, {"trial", Sym::axes},
        {"challenge", Sym::axes}, {"rune", Sym::rune}, {"range", Sym::target},
    };
    for (const auto& [word, sym] : table)
        if (has_word(w, word)) return sym;
    // No entry matched. The caller chooses what to show then; paint_icon takes the star.
    return Sym::none;
}

// A small disc in a corner with a symbol or a unit's figure.
void draw_badge(ArtCanvas& cv, V2 corner, float r, Rgb disc, Sym sym, const std::string& figure_key) {
    // The corner and radius are in the units of the whole canvas, not of a moved Place. A figure
    // key takes precedence: when it is set, sym is ignored. With an empty key and Sym::none, just
    // the disc is left.
    Place pl = canvas_place(cv);
    fill_circle(cv, pl, corner, r, {30, 26, 30});
    fill_circle(cv, pl, corner, r * 0.86f, disc);
    if (!figure_key.empty()) {
        // The radius is turned into pixels because the figure is painted at its final size and
        // then copied pixel by pixel, without scaling. If one unit is 32 pixels, a badge of radius
        // 0.44 asks for int(0.704 * 32) = 22 pixels a side. The floor of 8 keeps tiny icons from
        // asking for an empty sprite.
        int side = std::max(8, int(pl.len(r * 1.6f)));
        SpriteRequest fig{figure_key, "unit", 4, side, side};
        std::vector<uint8_t> px = paint_unit(fig, 0);
        V2 c = pl.at(corner);
        // From the badge's centre to the top left pixel of the square that the figure is copied
        // into.
        int ox = int(c.x) - side / 2, oy = int(c.y) - side / 2;
        // The loops walk over the target pixels and fetch the source pixel from row x and column
        // side - 1 - y, a quarter turn. With side 8, target (2, 0) reads row 2, column 7, so the
        // right edge of the sprite ends up on top. The index needs a square sprite, which is why
        // width and height are both side.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Turned to face up, like on a card.
                const uint8_t* p = &px[(size_t(x) * side + (side - 1 - y)) * 4];
                // Empty sprite pixels are skipped so that the disc shows through, and partly
                // covered ones are blended with their alpha brought from 0..255 to 0..1.
                if (p[3]) cv.over(ox + x, oy + y, {p[0], p[1], p[2]}, p[3] / 255.0f);
            }
    } else {
        draw_symbol(cv, pl.moved(corner, 0, r * 0.75f), sym);
    }
}

// The badge of whom a modifier touches: a unit kind's figure, a family's
// sign, the enemy's skull; nothing for all friendly units or the player.
void target_badge(const AttributeModifier& m, Sym& sym, Rgb& disc, std::string& figure) {
    // The outputs are set before anything else because callers pass in variables without a value,
    // and several ways out of this function leave some or all of them as they are here. Sym::none
    // together with an empty figure tells the caller that no badge is needed.
    sym = Sym::none;
    figure.clear();
    disc = {60, 60, 70};
    // Kinds numbered above unit_kind_player are taken as single unit kinds, so this test depends
    // on the order of that enum. For such a kind the tags further down are not looked at.
    if (m.target_kind > unit_kind_player) {
        // The first definition of the kind that has a sprite key supplies the figure. If there is
        // none, figure stays empty and paint_upgrade shows no badge for the row.
        for (const UnitDefinition& u : game_content.unit_definitions)
            if (u.kind == m.target_kind && !u.sprite_key.empty()) {
                figure = u.sprite_key;
                // A key that ends in "_skin" gets a 0 added, so "x_skin" becomes "x_skin0", the
                // first of the numbered skins. The length check makes sure that there is something
                // before the suffix and that the compare starts inside the string.
                if (figure.size() > 5 && figure.compare(figure.size() - 5, 5, "_skin") == 0) figure += "0";
                break;
            }
        // A colour of its own per kind, so two kinds' badges differ at a glance.
        static const std::map<int, Rgb> kind_disc = {
            {unit_kind_orc_warrior, {210, 110, 40}}, {unit_kind_shaman, {60, 120, 225}},
            {unit_kind_witch_doctor, {150, 60, 175}}, {unit_kind_catapult, {150, 105, 55}},
            {unit_kind_dragon, {225, 40, 40}},       {unit_kind_assassin, {28, 28, 38}},
            {unit_kind_troll, {100, 200, 110}},       {unit_kind_warg_raider, {165, 165, 170}},
            {unit_kind_juggernaut, {240, 220, 60}},  {unit_kind_knight, {235, 235, 245}}};
        // A kind that is absent from the table still gets a badge, on a pale disc.
        auto it = kind_disc.find(m.target_kind);
        disc = it != kind_disc.end() ? it->second : Rgb{230, 220, 200};
        return;
    }
    if (m.target_kind == unit_kind_player) return;
    // The tags are bits and several may be set at once, but a badge has room for one sign, so the
    // first match in this chain wins. With both spellcaster and ranged set, the star is shown and
    // not the target. The comma joins the two assignments into one statement, which keeps both of
    // them under their condition. With none of these bits set the sign stays none.
    uint32_t t = m.target_tags;
    // Each family's sign on a colour of its own, apart from the kinds' colours.
    if (t & unit_tag_enemy) sym = Sym::skull, disc = {120, 0, 0};
    else if (t & unit_tag_totem) sym = Sym::totem, disc = {255, 140, 200};
    else if (t & unit_tag_machine_of_war) sym = Sym::chest, disc = {0, 80, 60};
    else if (t & unit_tag_creature) sym = Sym::flame, disc = {170, 230, 90};
    else if (t & unit_tag_spellcaster) sym = Sym::star, disc = {200, 120, 255};
    else if (t & unit_tag_fighter) sym = Sym::axes, disc = {255, 170, 120};
    else if (t & unit_tag_melee) sym = Sym::swords, disc = {255, 80, 120};
    else if (t & unit_tag_ranged) sym = Sym::target, disc = {0, 200, 120};
    else if (t & unit_tag_physical) sym = Sym::shield, disc = {40, 40, 140};
}

Rgb vendor_colour(int vendor) {
    // A row may carry a vendor number that is not an index into the table; it then gets a neutral
    // brown instead of a read outside the array.
    if (vendor < 0 || vendor >= int(game_content.vendor_definitions.size())) return {110, 100, 90};
    const float* c = game_content.vendor_definitions[size_t(vendor)].colour;
    // The definitions hold colour parts from 0 to 1 and must stay in that range, since nothing is
    // clamped here. The conversion cuts off the fraction: 0.5 becomes 127.
    return {uint8_t(c[0] * 255), uint8_t(c[1] * 255), uint8_t(c[2] * 255)};
}

// Tables have a fixed size, so slots without a key can occur; they are skipped and an empty name
// therefore finds nothing. The result points into the table itself and is null when no row has the
// key.
template <size_t N>
const ContentDefinition* find_row(const std::array<ContentDefinition, N>& rows, const std::string& key) {
    for (const ContentDefinition& d : rows)
        if (!d.key.empty() && d.key == key) return &d;
    return nullptr;
}

// Draws from back to front: plate, main symbol, corner symbols, badge, outline. The modifiers are
// first boiled down to a list of distinct looks, and the length of that list decides the layout. A
// row that starts with a unit unlock leaves early with a portrait instead.
void paint_upgrade(ArtCanvas& cv, const ContentDefinition& d) {
    Place pl = canvas_place(cv);
    // A round plate in the vendor's colour.
    Rgb plate = mixed(vendor_colour(d.vendor), {40, 36, 44}, 0.55f);
    fill_circle(cv, pl, {0, 0}, 0.95f, {30, 26, 30});
    fill_circle(cv, pl, {0, 0}, 0.88f, plate);
    fill_circle(cv, pl, {-0.2f, -0.25f}, 0.55f, scaled(plate, 1.2f), 0.5f);
    // The distinct looks of the row's modifiers, in order.
    std::vector<AttrIcon> looks;
    // Holds attribute numbers, not unit kinds; the map further down translates them.
    std::vector<int> unlock_kinds;
    for (const AttributeModifier& m : d.modifiers) {
        AttrIcon a = attribute_icon(m.attribute);
        bool seen = false;
        // Both parts must be equal for a look to count as seen. Critical chance and critical
        // damage share the burst but differ in their mark, so a row with both keeps two looks.
        for (const AttrIcon& l : looks) seen = seen || (l.main == a.main && l.mark == a.mark);
        if (!seen) looks.push_back(a);
        if (a.main == Sym::figure) unlock_kinds.push_back(m.attribute);
    }
    // A row without modifiers gets a lock. From here on looks has at least one entry, so looks[0]
    // can be read without a check; d.modifiers may still be empty.
    if (looks.empty()) looks.push_back({Sym::lock});
    // Taken when the first modifier is an unlock. looks[0] comes from the first modifier, so
    // unlock_kinds has an entry whenever this condition holds, and its first entry belongs to that
    // same modifier.
    if (looks[0].main == Sym::figure) {
        static const std::map<int, int> unlock_to_kind = {
            {attribute_witch_doctor, unit_kind_witch_doctor}, {attribute_catapult, unit_kind_catapult},
            {attribute_unit_dragon, unit_kind_dragon},        {attribute_warg_raider, unit_kind_warg_raider},
            {attribute_assassin, unit_kind_assassin},         {attribute_troll, unit_kind_troll},
            {attribute_juggernaut, unit_kind_juggernaut}};
        // target_badge already knows how to get from a unit kind to its sprite key, so a throwaway
        // modifier that carries just the kind is passed to it. Of its answers only the figure is
        // used here; the disc is the lightened plate instead.
        AttributeModifier as_target;
        as_target.target_kind = unlock_to_kind.count(unlock_kinds[0]) ? unlock_to_kind.at(unlock_kinds[0]) : 2;
        Sym s;
        Rgb disc;
        std::string figure;
        target_badge(as_target, s, disc, figure);
        draw_badge(cv, {0, 0}, 0.86f, scaled(plate, 1.3f), Sym::none, figure);
        draw_symbol(cv, pl.moved({0.6f, -0.6f}, 0, 0.3f), Sym::key);
        outline(cv);
        return;
    }
    // The main symbol fills the plate; a mark (top right) says how it acts, a
    // second and third symbol (bottom right, top left) what else the row
    // changes, a badge (bottom left) whom it touches.
    bool multi = looks.size() > 1;
    // With more than one look the main symbol shrinks from 0.78 to 0.62 and moves up and to the
    // left, which makes room for the second symbol at the bottom right.
    draw_symbol_outlined(cv, pl.moved(multi ? V2{-0.1f, -0.06f} : V2{0, 0.02f}, 0, multi ? 0.62f : 0.78f), looks[0].main);
    if (looks[0].mark != Sym::none) {
        // Centre 0.56 plus radius 0.42 comes to 0.98, so the rim just fits inside the icon. Inside
        // it the coloured disc has radius 0.36, which leaves a dark ring 0.06 wide that separates
        // the mark from the main symbol.
        fill_circle(cv, pl, {0.56f, -0.56f}, 0.42f, {30, 26, 30});
        fill_circle(cv, pl, {0.56f, -0.56f}, 0.36f, mark_disc(looks[0].mark));
        draw_symbol(cv, pl.moved({0.56f, -0.56f}, 0, 0.34f), looks[0].mark);
    }
    if (multi) {
        fill_circle(cv, pl, {0.52f, 0.52f}, 0.44f, {30, 26, 30});
        // The second look gets the same treatment as the first at a smaller size. Its mark sits
        // above it without a disc, as there is no room for one.
        draw_symbol_outlined(cv, pl.moved({0.52f, 0.52f}, 0, 0.36f), looks[1].main);
        if (looks[1].mark != Sym::none) draw_symbol(cv, pl.moved({0.8f, 0.18f}, 0, 0.18f), looks[1].mark);
    }
    // The third look shows its main symbol without its mark, and further looks are left out. A row
    // with four distinct looks thus shows three of them.
    if (looks.size() > 2) {
        fill_circle(cv, pl, {-0.6f, -0.56f}, 0.38f, {30, 26, 30});
        draw_symbol(cv, pl.moved({-0.6f, -0.56f}, 0, 0.3f), looks[2].main);
    }
    // The badge speaks for the first modifier alone, even if later ones touch other units. The
    // check is needed because a row that shows the lock has no first modifier.
    if (!d.modifiers.empty()) {
        Sym s;
        Rgb disc;
        std::string figure;
        target_badge(d.modifiers[0], s, disc, figure);
        if (s != Sym::none || !figure.empty()) draw_badge(cv, {-0.55f, 0.55f}, 0.44f, disc, s, figure);
    }
    // Done last, so that the edge follows the joint shape of the plate, corner discs and badge.
    outline(cv);
}

// --- Totems: a carved animal on a pole -------------------------------------

Rgb material_colour(const std::vector<std::string>& w) {
    // Matching is by prefix and the first hit wins, so a longer word must stand before a shorter
    // one that it begins with: "bloodstone" comes before "blood", or it would take the brighter
    // red. Materials are tried before animals, which makes a jade wolf green and not grey.
    static const std::pair<const char*, Rgb> materials[] = {
        {"jade", {60, 175, 110}},     {"iron", {150, 154, 166}},    {"amber", {235, 150, 35}},
        {"obsidian", {45, 38, 58}},   {"golden", {245, 205, 60}},   {"silver", {205, 210, 225}},
        {"ancient", {140, 118, 86}},  {"amethyst", {165, 90, 215}}, {"cobalt", {50, 90, 210}},
        {"bloodstone", {140, 25, 40}}, {"blood", {200, 30, 40}},     {"desert", {215, 185, 120}},
        {"twilight", {90, 70, 160}},  {"orange", {250, 130, 30}},   {"scalecarved", {70, 150, 150}},
        {"longtail", {215, 105, 45}},
    };
    for (const auto& [word, colour] : materials)
        if (has_word_prefix(w, word)) return colour;
    // Plain names: the animal's own colour.
    static const std::pair<const char*, Rgb> animals[] = {
        {"wolf", {140, 140, 150}}, {"jackal", {215, 170, 90}}, {"bear", {130, 80, 45}}, {"drake", {170, 45, 40}},
        {"snake", {90, 110, 30}}, {"crane", {230, 230, 225}}, {"ram", {205, 195, 160}},
    };
    for (const auto& [word, colour] : animals)
        if (has_word_prefix(w, word)) return colour;
    return {170, 120, 75};  // carved wood
}

// The first animal in this chain that the name mentions is drawn, with the carved pole at the end
// for names that mention none. Darker and lighter shades come from the one material colour m, so a
// new material needs no further colours. The time t moves just the beacon's flame.
void draw_totem_animal(ArtCanvas& cv, const Place& pl, const std::vector<std::string>& w, Rgb m, float t) {
    Rgb dark = scaled(m, 0.6f), light = mixed(m, {255, 255, 255}, 0.35f);
    Rgb eye{255, 235, 120};
    // A pair of eyes mirrored about the middle, at height y and dx to either side. Call it after
    // the head has been filled, or the head covers them.
    auto eyes = [&](float y, float dx) {
        for (int s : {-1, 1}) fill_circle(cv, pl, {dx * s, y}, 0.07f, eye);
    };
    if (has_word_prefix(w, "wolf") || has_word_prefix(w, "jackal") || has_word_prefix(w, "fox")) {
        bool fox = has_word_prefix(w, "fox"), jackal = has_word_prefix(w, "jackal");
        // The ear length is what sets a jackal apart from a wolf: the tips reach y = -1.1 instead
        // of -0.9.
        float ear = jackal ? 0.75f : 0.55f;
        for (int s : {-1, 1}) fill_polygon(cv, pl, {{0.15f * s, -0.35f}, {0.45f * s, -0.35f - ear}, {0.5f * s, -0.2f}}, m);
        fill_polygon(cv, pl, {{-0.55f, -0.35f}, {0.55f, -0.35f}, {0.35f, 0.15f}, {0, 0.55f}, {-0.35f, 0.15f}}, m);
        fill_polygon(cv, pl, {{-0.2f, 0.05f}, {0.2f, 0.05f}, {0, 0.5f}}, fox ? Rgb{245, 240, 230} : light);
        fill_circle(cv, pl, {0, 0.45f}, 0.08f, {30, 20, 20});
        eyes(-0.12f, 0.2f);
        if (fox) fill_capsule(cv, pl, {0.4f, 0.3f}, {0.8f, -0.3f}, 0.15f, 0.08f, m);  // the long tail
    } else if (has_word_prefix(w, "snake")) {
        fill_arc(cv, pl, {0, 0.25f}, 0.35f, 0.2f, 0.3f, pi * 1.6f, m);
        fill_ellipse(cv, pl, {0.2f, -0.35f}, 0.3f, 0.2f, -0.3f, m);
        eyes(-0.4f, 0.12f);
        fill_capsule(cv, pl, {0.45f, -0.45f}, {0.65f, -0.5f}, 0.03f, 0.02f, {220, 40, 40});
        // The spots use the same centre and radius as the body arc, so they lie on the coil. Their
        // angles of 0.6, 1.5, 2.4 and 3.3 radians fall inside the arc's own range of 0.3 to about
        // 5.0.
        for (int k = 0; k < 4; ++k) fill_circle(cv, pl, V2{std::cos(0.6f + k * 0.9f), std::sin(0.6f + k * 0.9f)} * 0.35f + V2{0, 0.25f}, 0.05f, dark);
    } else if (has_word_prefix(w, "drake")) {
        // The wings come first so that the body covers the place where they join it.
        for (int s : {-1, 1})
            fill_polygon(cv, pl, {{0.2f * s, -0.1f}, {0.9f * s, -0.6f}, {0.75f * s, 0.0f}, {0.85f * s, 0.25f}, {0.3f * s, 0.2f}},
                         dark);
        fill_ellipse(cv, pl, {0, 0}, 0.3f, 0.45f, 0, m);
        fill_polygon(cv, pl, {{-0.2f, -0.35f}, {0.2f, -0.35f}, {0, 0.2f}}, light);
        for (int s : {-1, 1}) fill_polygon(cv, pl, {{0.1f * s, -0.35f}, {0.3f * s, -0.75f}, {0.25f * s, -0.3f}}, light);
        eyes(-0.15f, 0.14f);
    } else if (has_word_prefix(w, "bear")) {
        for (int s : {-1, 1}) fill_circle(cv, pl, {0.42f * s, -0.4f}, 0.2f, m);
        fill_circle(cv, pl, {0, 0}, 0.55f, m);
        fill_ellipse(cv, pl, {0, 0.22f}, 0.25f, 0.18f, 0, light);
        fill_circle(cv, pl, {0, 0.15f}, 0.08f, {30, 20, 20});
        eyes(-0.12f, 0.22f);
    } else if (has_word_prefix(w, "eagle") || has_word_prefix(w, "crane") || has_word_prefix(w, "feather")) {
        // Three shapes share this branch: a lone feather, or a bird that is either a crane, with a
        // pale head, long beak and red crown, or an eagle in the material's colour.
        bool crane = has_word_prefix(w, "crane"), feather = has_word_prefix(w, "feather") || has_word_prefix(w, "bloodfeather");
        if (feather) {
            fill_ellipse(cv, pl, {0, -0.1f}, 0.25f, 0.7f, 0.3f, m);
            fill_capsule(cv, pl, {-0.15f, 0.55f}, {0.2f, -0.7f}, 0.03f, 0.03f, light);
            for (int k = 0; k < 4; ++k) fill_capsule(cv, pl, {0.0f, -0.4f + 0.25f * k}, {0.25f, -0.5f + 0.25f * k}, 0.025f, 0.02f, dark);
        } else {
            for (int s : {-1, 1})
                fill_polygon(cv, pl, {{0.15f * s, -0.1f}, {0.9f * s, -0.45f}, {0.8f * s, 0.1f}, {0.2f * s, 0.25f}}, dark);
            fill_circle(cv, pl, {0, -0.2f}, 0.33f, crane ? Rgb{240, 240, 235} : m);
            fill_polygon(cv, pl, {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0, crane ? 0.55f : 0.25f}}, {240, 190, 50});
            if (crane) fill_circle(cv, pl, {0, -0.45f}, 0.1f, {220, 40, 40});
            eyes(-0.25f, 0.14f);
        }
    } else if (has_word_prefix(w, "idol")) {
        fill_polygon(cv, pl, {{-0.45f, -0.7f}, {0.45f, -0.7f}, {0.5f, 0.6f}, {-0.5f, 0.6f}}, m);
        fill_capsule(cv, pl, {-0.3f, -0.25f}, {0.3f, -0.25f}, 0.08f, 0.08f, dark);
        eyes(-0.25f, 0.18f);
        fill_capsule(cv, pl, {-0.2f, 0.2f}, {0.2f, 0.2f}, 0.07f, 0.07f, dark);
        fill_star(cv, pl, {0, -0.8f}, 0.25f, 0.1f, 5, -pi / 2, light);
    } else if (has_word_prefix(w, "catcher")) {
        fill_ring(cv, pl, {0, -0.15f}, 0.5f, 0.08f, m);
        // Three threads through the middle at 0, 60 and 120 degrees. They end at 0.45, just inside
        // the ring's radius of 0.5, and are shifted up by the same 0.15 as the ring.
        for (int i = 0; i < 3; ++i) {
            float a = pi / 3 * float(i);
            fill_capsule(cv, pl, V2{std::cos(a), std::sin(a)} * 0.45f + V2{0, -0.15f},
                         V2{std::cos(a), std::sin(a)} * -0.45f + V2{0, -0.15f}, 0.02f, 0.02f, light);
        }
        for (float x : {-0.35f, 0.0f, 0.35f}) fill_capsule(cv, pl, {x, 0.3f}, {x, 0.8f}, 0.05f, 0.09f, dark);
    } else if (has_word_prefix(w, "beacon")) {
        fill_polygon(cv, pl, {{-0.55f, -0.1f}, {0.55f, -0.1f}, {0.35f, 0.4f}, {-0.35f, 0.4f}}, m);
        // The flame's size follows one full sine wave per animation, so the last frame leads back
        // into the first. The factor is 1 at t = 0.25 and 0.7 at t = 0.75, which makes the drawn
        // scale swing between 0.45 and 0.315.
        float f = 0.85f + 0.15f * std::sin(2 * pi * t);
        draw_symbol(cv, pl.moved({0, -0.5f}, 0, 0.45f * f), Sym::flame);
    } else if (has_word_prefix(w, "fish")) {
        fill_ellipse(cv, pl, {0.1f, 0}, 0.55f, 0.32f, 0, m);
        fill_polygon(cv, pl, {{-0.35f, 0}, {-0.8f, -0.35f}, {-0.8f, 0.35f}}, dark);
        fill_circle(cv, pl, {0.4f, -0.08f}, 0.07f, {20, 20, 20});
        fill_arc(cv, pl, {0.0f, 0}, 0.25f, 0.05f, -0.8f, 0.8f, light);
    } else if (has_word_prefix(w, "ram")) {
        fill_ellipse(cv, pl, {0, 0.1f}, 0.3f, 0.5f, 0, m);
        for (int s : {-1, 1}) fill_arc(cv, pl, {0.4f * s, -0.25f}, 0.25f, 0.14f, s > 0 ? -pi : 0, s > 0 ? pi * 0.5f : pi * 1.5f, dark);
        eyes(-0.05f, 0.15f);
    } else {
        // A carved pole with scales.
        fill_polygon(cv, pl, {{-0.4f, -0.8f}, {0.4f, -0.8f}, {0.4f, 0.6f}, {-0.4f, 0.6f}}, m);
        // Four rows of two half rings, at y = -0.6, -0.25, 0.1 and 0.45. The lowest ends near y =
        // 0.61, about where the pole's face ends, so another row would hang over the edge.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c) fill_arc(cv, pl, {-0.2f + 0.4f * c, -0.6f + 0.35f * r}, 0.16f, 0.05f, 0, pi, dark);
        eyes(-0.65f, 0.18f);
    }
}

void paint_totem(ArtCanvas& cv, const std::string& key, float t) {
    // The same list of words picks both the colour and the animal, so one key such as "jade-wolf"
    // settles the whole look.
    std::vector<std::string> w = name_words(key);
    Place pl = canvas_place(cv);
    Rgb m = material_colour(w);
    // Pole, base stones and a band in the material's colour.
    fill_polygon(cv, pl, {{-0.5f, 0.95f}, {0.5f, 0.95f}, {0.35f, 0.75f}, {-0.35f, 0.75f}}, {110, 104, 96});
    fill_capsule(cv, pl, {0, -0.2f}, {0, 0.85f}, 0.12f, 0.14f, {120, 82, 46});
    fill_capsule(cv, pl, {-0.13f, 0.35f}, {0.13f, 0.35f}, 0.06f, 0.06f, m);
    // Drawn after the pole so that the carving hides its upper end. With the centre at -0.34 and a
    // scale of 0.66, a point at y = 0.6 of the animal lands at about 0.06, well above the coloured
    // band at 0.35.
    draw_totem_animal(cv, pl.moved({0, -0.34f}, 0, 0.66f), w, m, t);
    outline(cv);
}

// Card frames by rarity ("card-unit-rare", "card-totem-epic", "card-hero").
void paint_card_frame(ArtCanvas& cv, const std::vector<std::string>& w) {
    static const std::pair<const char*, Rgb> rarities[] = {
        {"common", {128, 128, 128}}, {"rare", {235, 155, 52}}, {"epic", {95, 128, 227}},
        {"legendary", {232, 56, 91}}, {"curse", {220, 88, 237}}, {"cursed", {220, 88, 237}}, {"hero", {240, 200, 80}},
    };
    Rgb c{128, 128, 128};
    // The loop does not stop at a hit, so the last matching entry wins: a name with both "rare"
    // and "hero" gets the hero's gold. Without a match the grey set above remains.
    for (const auto& [word, colour] : rarities)
        if (has_word(w, word)) c = colour;
    bool totem = has_word(w, "totem");
    int W = cv.w, H = cv.h;
    // The border is a fourteenth of the shorter side, but at least 3 pixels: 140 gives 10, while
    // 28 would give 2 and is raised to 3.
    int border = std::max(3, std::min(W, H) / 14);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The distance to the nearest edge, 0 on the outermost pixels, decides the colour.
            // With a border of 10, distance 0 is a dark line, 1 to 4 the lightened rarity colour,
            // 5 to 9 the darkened one, which looks like a raised rim. Further in lies a ground
            // that gets lighter towards the bottom, violet for totems and brown for the rest.
            int d = std::min({x, y, W - 1 - x, H - 1 - y});
            Rgb col = d < 1 ? Rgb{24, 18, 14} : d < border ? scaled(c, d < border / 2 ? 1.2f : 0.8f)
                      : totem ? mixed({46, 40, 60}, {70, 60, 90}, float(y) / H) : mixed({60, 48, 40}, {90, 72, 58}, float(y) / H);
            cv.over(x, y, col, 1);
        }
    Place pl = canvas_place(cv);
    // The height of the upper edge depends on the card's shape, since a unit is measured on the
    // shorter side. A card of 100 by 150 has its upper edge at y = -1.5, which puts the small star
    // at -1.38, in the middle of the rim's upper side.
    fill_star(cv, pl, {0, -float(H) / float(std::min(W, H)) + 0.12f}, 0.1f, 0.04f, 4, 0, scaled(c, 1.3f));
}

}  // namespace

// The tests run from special to general and the first that fits paints the icon and returns: card,
// totem, upgrade row, trial, opening chest, cut stone, and at last a symbol chosen by the words of
// the name. Their order matters, because a name may fit several of them.
std::vector<uint8_t> paint_icon(const SpriteRequest& s, int frame) {
    ArtCanvas cv(s.width, s.height);
    // The part of the cycle that has passed. Four frames give 0, 0.25, 0.5 and 0.75; 1 is left out
    // because it would repeat frame 0 in a loop. A still image uses 0.
    float t = s.frames > 1 ? float(frame) / float(s.frames) : 0.0f;
    std::vector<std::string> w = name_words(s.name);
    if (s.family == "card") {
        paint_card_frame(cv, w);
        return cv.rgba8();
    }
    if (s.family == "totem" || has_word(w, "avatar")) {
        std::string key = s.name;
        // Removes the seven characters of "-avatar", so that a totem's portrait is painted from
        // the same key as the totem itself. The length check leaves a name alone that consists of
        // nothing else.
        if (key.size() > 7 && key.compare(key.size() - 7, 7, "-avatar") == 0) key.resize(key.size() - 7);
        paint_totem(cv, key, t);
        return cv.rgba8();
    }
    // Needs both the family and a row with that key. An upgrade name without a row goes on to the
    // tests below and ends up with a symbol chosen by its words.
    if (const ContentDefinition* d = find_row(game_content.upgrade_definitions, s.name); d && s.family == "upgrade") {
        paint_upgrade(cv, *d);
        return cv.rgba8();
    }
    Place pl = canvas_place(cv);
    if (s.family == "trial") {
        fill_polygon(cv, pl, {{-0.8f, -0.85f}, {0.8f, -0.85f}, {0.75f, 0.2f}, {0, 0.9f}, {-0.75f, 0.2f}}, {120, 160, 220});
        draw_symbol(cv, pl.moved({0, -0.05f}, 0, 0.62f), Sym::axes);
        draw_symbol(cv, pl.moved({0, 0.1f}, 0, 0.32f), Sym::skull);
        outline(cv);
        return cv.rgba8();
    }
    if (s.name == "chest-open") {
        // The lid swings up behind the box and the gold inside shows.
        const float open = float(frame + 1) / float(std::max(s.frames, 1));
        const Rgb lid{170, 120, 70}, dark{45, 25, 15};
        // The share open counts from frame + 1, so the first frame already shows a gap and the
        // last one is fully open. With four frames the lid's edge goes from about -0.39 to -0.95,
        // higher on the canvas each time.
        const float top = -0.2f - 0.75f * open;
        fill_polygon(cv, pl, {{-0.8f, -0.2f}, {0.8f, -0.2f}, {0.7f, top}, {-0.7f, top}}, lid);
        fill_polygon(cv, pl, {{-0.7f, -0.25f}, {0.7f, -0.25f}, {0.62f, top + 0.1f}, {-0.62f, top + 0.1f}}, dark);
        // Five coins in a row; the second and fourth rise with the lid, by up to 0.12, so that the
        // heap seems to swell as the chest opens.
        for (int c = 0; c < 5; ++c)
            fill_circle(cv, pl, {-0.5f + 0.25f * float(c), -0.22f - 0.12f * open * float(c % 2)}, 0.17f, gold);
        // The front of the box has to come after the coins. They reach down to about y = -0.05
        // while the box begins at -0.2, so it hides their lower parts and they seem to lie inside.
        fill_polygon(cv, pl, {{-0.8f, -0.2f}, {0.8f, -0.2f}, {0.8f, 0.65f}, {-0.8f, 0.65f}}, wood);
        fill_capsule(cv, pl, {-0.8f, -0.15f}, {0.8f, -0.15f}, 0.06f, 0.06f, gold);
        fill_circle(cv, pl, {0, 0.1f}, 0.14f, gold);
        outline(cv);
        return cv.rgba8();
    }
    if (has_word(w, "drop")) {
        // The coins worth more than gold are cut stones, one colour each.
        struct Stone {
            const char* word;
            Rgb body, light;
        };
        static const Stone stones[] = {{"emerald", {30, 170, 70}, {160, 245, 180}},
                                       {"sapphire", {40, 80, 225}, {150, 190, 255}},
                                       {"ruby", {205, 25, 45}, {255, 150, 160}},
                                       {"diamond", {195, 230, 250}, {255, 255, 255}}};
        // A drop whose name has none of these words leaves the loop without a picture and is drawn
        // by the general symbol code below.
        for (const Stone& stone : stones) {
            if (!has_word(w, stone.word)) continue;
            fill_polygon(cv, pl, {{-0.8f, 0.25f}, {-0.4f, 0.75f}, {0.4f, 0.75f}, {0.8f, 0.25f}, {0, -0.85f}}, stone.body);
            fill_polygon(cv, pl, {{-0.4f, 0.25f}, {0, 0.65f}, {0.4f, 0.25f}, {0, -0.5f}}, stone.light);
            outline(cv);
            return cv.rgba8();
        }
    }
    Sym sym = symbol_for_words(w);
    // An unknown name still gets a visible icon instead of an empty canvas.
    if (sym == Sym::none) sym = Sym::star;
    if (has_word(w, "blight")) {
        // The curse currency: a skull in a violet flame that flickers.
        float f = 0.9f + 0.1f * std::sin(2 * pi * t), sway = 0.15f * std::cos(2 * pi * t);
        // Only the tip moves while the base stays put, so the flame flickers in place. Its height
        // follows the sine, -0.95 at t = 0.25 and -0.76 at t = 0.75, and its sideways sway follows
        // the cosine, from 0.15 at t = 0 to -0.15 at t = 0.5. Both complete one full wave, so the
        // loop closes without a jump.
        fill_polygon(cv, pl, {{sway, -0.95f * f}, {0.5f, -0.3f}, {0.75f, 0.35f}, {0, 0.9f}, {-0.75f, 0.35f}, {-0.5f, -0.3f}},
                     {150, 70, 210}, 0.9f);
        draw_symbol(cv, pl.moved({0, 0.12f}, 0, 0.6f), Sym::skull);
    } else {
        // The one call that passes t on to draw_symbol, so a coin spins when it is the icon itself
        // but stands still as part of an upgrade icon. The scale of 0.95 leaves a little room at
        // the border for the outline.
        draw_symbol(cv, pl.moved({0, 0}, 0, 0.95f), sym, t);
    }
    outline(cv);
    return cv.rgba8();
}
