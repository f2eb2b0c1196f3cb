// Unit and boss figures, seen from above. A unit's sprite is drawn rotated by
// its facing angle, so an ordinary figure faces +x (right); the four bosses'
// own draws turn their sprites by facing - pi, so they face -x. The figure
// comes from the unit table row whose sprite key begins the name: role and
// weapon from the kind, size from the body radius, palette from the side
// (the warband's orcs are green, the human enemies pale) and the skin number
// as the colour of armour or cloth.
#include <algorithm>
#include <cstring>

#include "art_canvas.h"
#include "content/game_content.h"
#include "sprite_art.h"

namespace {

// Paints unit and boss figures as stacks of flat shapes and returns one frame at a time as RGBA
// bytes. The sprite name drives everything: strip_pose splits off the pose suffix, make_pose turns
// that pose and the frame number into movement values, and the rest of the name picks the figure,
// first by words such as golem or snake, otherwise by the unit table. Table figures go through
// look_for_kind, whose result sets colours and gear and chooses the draw function. Shapes are laid
// down back to front in a local frame facing +x, so the order of the fill calls decides what
// covers what. The outline and tints come after the whole figure. The painters take their canvas
// size, name and frame count from a SpriteRequest, so that has to be filled in first.
constexpr float pi = 3.14159265f;

// Chooses the draw function in the switch of paint_named_figure. Values without a case there fall
// to draw_humanoid, which is how the demon gets a humanoid body; draw_humanoid then tests for the
// demon itself to add wings.
enum class Frame { humanoid, warg, dragon, griffon, demon, catapult, trebuchet, golem, grub, skeleton, snake_head,
                   snake_segment, owl, exactor };
enum class Weapon { none, sword, axe, great_axe, spear, pitchfork, bow, staff, flask, hammer, daggers, club, bomb, hook };
enum class Headgear { none, topknot, helmet, hood, wide_hat, pointed_hat, horns, crown, mask, feathers, straw_hat };

// What a figure looks like, independent of the frame being drawn; Pose holds what changes from
// frame to frame. The defaults describe a plain, unarmed humanoid, so a case in look_for_kind
// needs to name just what differs.
struct Look {
    Frame frame = Frame::humanoid;
    Weapon weapon = Weapon::none;
    Headgear head = Headgear::none;
    bool shield = false;
    float bulk = 1.0f;  // shoulder width factor
    // The four colours are read by role: armour paints shoulders, arms and most headgear, cloth
    // the cloak and chest, trim the feet. The beasts and engines reuse the same slots, for example
    // cloth for a siege engine's banner and a dragon's belly.
    Rgb skin{96, 150, 70}, cloth{120, 84, 50}, armour{140, 140, 150}, trim{90, 60, 40};
    Rgb magic{120, 200, 255};  // staff crystal, flask liquid
};

// Skin colours of the cloth or armour, by skin number; rarity variants of the
// warband take the rarity's hue so a rare orc reads as one.
Rgb skin_colour(int kind, int skin) {
    static const Rgb warband[4] = {{120, 84, 52}, {220, 140, 40}, {80, 110, 210}, {200, 40, 70}};
    static const Rgb archer[4] = {{50, 140, 50}, {170, 130, 40}, {180, 40, 40}, {60, 80, 180}};
    static const Rgb knight[4] = {{50, 80, 170}, {170, 40, 40}, {220, 220, 210}, {40, 40, 48}};
    static const Rgb priest[4] = {{240, 240, 232}, {235, 205, 80}, {235, 150, 180}, {240, 240, 232}};
    static const Rgb wizard[4] = {{120, 60, 175}, {40, 125, 205}, {175, 40, 50}, {120, 60, 175}};
    static const Rgb dragon[4] = {{190, 50, 40}, {60, 150, 60}, {60, 90, 200}, {40, 36, 44}};
    // The clamp guards the four-entry tables below, since the number can come from digits in a
    // sprite name. Skin 7 therefore gives the last colour and a negative one the first.
    skin = std::clamp(skin, 0, 3);
    switch (kind) {
    case unit_kind_archer: return archer[skin];
    case unit_kind_knight: return knight[skin];
    case unit_kind_priest: return priest[skin];
    case unit_kind_wizard: return wizard[skin];
    case unit_kind_dragon: return dragon[skin];
    // Kinds without a palette of their own share the warband colours, enemies included, unless
    // look_for_kind replaces the cloth afterwards.
    default: return warband[skin];
    }
}

const Rgb orc_skin{96, 150, 70}, human_skin{230, 188, 150}, bone{226, 218, 196}, steel{170, 176, 188},
    wood{130, 90, 50}, dark_wood{92, 62, 36}, gold{235, 190, 60};

// Builds the look in two passes: the side and skin number set general colours first, then the
// switch overwrites them by kind. The order matters, because a colour assigned in a case has to
// win over the general one.
Look look_for_kind(int kind, int skin, uint32_t tags) {
    Look l;
    bool enemy = (tags & unit_tag_enemy) != 0;
    l.skin = enemy ? human_skin : orc_skin;
    // Cases that assign their own cloth, such as the troll, paladin or warg raider, discard this
    // value, so the skin number makes no visible difference to them. A new kind that should show
    // its skins must leave cloth alone.
    l.cloth = skin_colour(kind, skin);
    l.trim = enemy ? Rgb{70, 80, 110} : Rgb{90, 60, 40};
    // Shoulders (armour) carry the kind's own colour; the skin recolours the
    // cloak and chest (cloth), so skins stay variants of one figure.
    switch (kind) {
    case unit_kind_orc_warrior: l.weapon = Weapon::axe; l.head = Headgear::topknot; l.armour = {150, 96, 56}; break;
    case unit_kind_shaman: l.weapon = Weapon::staff; l.head = Headgear::feathers; l.magic = {120, 200, 255};
        l.armour = {70, 110, 175}; break;
    case unit_kind_witch_doctor: case unit_kind_hero: l.weapon = Weapon::flask; l.head = Headgear::mask;
        l.magic = {110, 230, 90}; l.armour = {125, 64, 125}; break;
    case unit_kind_assassin: l.weapon = Weapon::daggers; l.head = Headgear::hood; l.bulk = 0.85f;
        l.cloth = {70, 50, 90}; l.armour = {46, 40, 58}; break;
    case unit_kind_troll: l.weapon = Weapon::club; l.head = Headgear::none; l.bulk = 1.25f; l.skin = {110, 140, 150};
        l.cloth = {110, 80, 60}; l.armour = {100, 130, 140}; break;
    case unit_kind_juggernaut: l.weapon = Weapon::bomb; l.head = Headgear::helmet; l.bulk = 1.2f;
        l.armour = {80, 80, 90}; l.cloth = {150, 40, 30}; break;
    case unit_kind_chieftain: l.weapon = Weapon::great_axe; l.head = Headgear::crown; l.bulk = 1.15f;
        l.cloth = {140, 110, 80}; l.armour = {160, 50, 40}; break;
    case unit_kind_peasant: l.weapon = Weapon::pitchfork; l.head = Headgear::straw_hat; l.cloth = {120, 140, 70};
        l.armour = {160, 130, 90}; l.bulk = 0.9f; break;
    case unit_kind_archer: l.weapon = Weapon::bow; l.head = Headgear::hood; l.armour = {150, 110, 70}; break;
    case unit_kind_knight: l.weapon = Weapon::sword; l.shield = true; l.head = Headgear::helmet; l.armour = steel; break;
    case unit_kind_priest: l.weapon = Weapon::staff; l.head = Headgear::hood; l.magic = {255, 240, 150};
        l.armour = {230, 200, 110}; break;
    case unit_kind_cryomancer: l.weapon = Weapon::staff; l.head = Headgear::pointed_hat; l.magic = {190, 240, 255};
        l.cloth = {150, 200, 235}; l.armour = {110, 160, 210}; break;
    case unit_kind_paladin: l.weapon = Weapon::hammer; l.shield = true; l.head = Headgear::helmet;
        l.armour = {235, 225, 190}; l.cloth = gold; l.trim = gold; break;
    case unit_kind_wizard: l.weapon = Weapon::staff; l.head = Headgear::wide_hat; l.magic = {230, 120, 255};
        l.armour = {64, 54, 76}; break;
    case unit_kind_demon: l.frame = Frame::demon; l.weapon = Weapon::none; l.head = Headgear::horns; l.bulk = 1.2f;
        l.skin = {200, 56, 44}; l.cloth = {60, 30, 30}; l.armour = {90, 30, 30}; break;
    case unit_kind_warg_raider: l.frame = Frame::warg; l.weapon = Weapon::hook; l.cloth = {120, 84, 52}; break;
    // The dragon keeps the skin's cloth colour and fixes armour, which draw_winged uses for the
    // body, so skins differ in the belly, wing bones and horns.
    case unit_kind_dragon: l.frame = Frame::dragon; l.armour = {160, 62, 46}; break;
    case unit_kind_griffon: l.frame = Frame::griffon; break;
    case unit_kind_catapult: l.frame = Frame::catapult; l.cloth = {190, 40, 30}; break;
    case unit_kind_trebuchet: l.frame = Frame::trebuchet; l.cloth = {50, 90, 190}; break;
    case unit_kind_golem: l.frame = Frame::golem; break;
    case unit_kind_grub: case unit_kind_snake: l.frame = Frame::grub; break;
    case unit_kind_skeleton_king: l.frame = Frame::skeleton; break;
    // An unlisted kind still gets a usable figure: a bareheaded swordsman with default grey
    // armour, in the colours of its side.
    default: l.weapon = Weapon::sword; break;
    }
    return l;
}

// The pose of one frame.
struct Pose {
    // Holds the last part of the pose suffix, so "-attack-up" arrives as "up". The draw functions
    // compare this text directly, and several react to "attack" alone.
    std::string name = "walk";
    float t = 0;      // 0..1 over the animation
    float stride = 0;  // feet, -1..1
    float swing = 0;   // weapon swing, radians
    float reach = 0;   // arm thrust, local units
    float bob = 1;     // body scale
    // Besides death, the entrance pose uses this in reverse, starting part way down and rising.
    // Code that tests for a fall above zero therefore runs for both.
    float fall = 0;    // death: 0 standing .. 1 down
    float flash = 0;   // hit: white
    float wing = 1;    // wing spread 0..1
};

// Turns a pose name and frame number into offsets that the draw functions add to their shapes.
// Fields a pose doesn't set keep their neutral defaults, and an unknown or empty name moves as a
// walk.
Pose make_pose(const std::string& pose_name, int frame, int frames) {
    Pose p;
    p.name = pose_name.empty() ? "walk" : pose_name;
    // Dividing by the frame count rather than by one less keeps t below 1, so a looping animation
    // doesn't show its first frame twice. Four frames give 0, 0.25, 0.5 and 0.75. A single frame
    // stays at 0, which also avoids a division by zero.
    p.t = frames > 1 ? float(frame) / float(frames) : 0.0f;
    float s = std::sin(2 * pi * p.t), c = std::cos(2 * pi * p.t);
    // Ranges from 0.55 to 1: fully spread at t = 0 and most folded at t = 0.5. It is set before
    // the pose is examined, so wings beat in every pose.
    p.wing = 0.55f + 0.45f * (0.5f + 0.5f * c);
    if (p.name == "attack" || p.name == "middle" || p.name == "up" || p.name == "down") {
        // Wind up, strike, follow through, recover.
        static const float swing[] = {-0.9f, 0.2f, 0.9f, 0.3f};
        static const float reach[] = {-0.05f, 0.15f, 0.22f, 0.05f};
        // Maps any number of frames onto the four key poses. Four frames use one each, eight hold
        // each for two frames, and two frames give 0 and 2, the wind-up and the follow-through. A
        // still image uses index 2, where the weapon is furthest forward.
        int k = frames > 1 ? std::min(3, frame * 4 / frames) : 2;
        p.swing = swing[k];
        p.reach = reach[k];
        p.stride = 0.3f * s;
    } else if (p.name == "hit") {
        // The recoil and the flash fade together as t grows. With four frames the flash goes 0.7,
        // 0.525, 0.35, 0.175, strongest at the moment of the blow.
        p.reach = -0.12f * (1 - p.t);
        p.flash = 0.7f * (1 - p.t);
        p.swing = -0.3f;
    } else if (p.name == "death") {
        // Counts from frame + 1, unlike t, so that the last frame reaches exactly 1 and the body
        // ends fully down. Four frames give 0.25, 0.5, 0.75 and 1.
        p.fall = frames > 1 ? float(frame + 1) / float(frames) : 1.0f;
    } else if (p.name == "idle" || p.name == "entrance") {
        p.bob = 1 + 0.03f * s;
        p.swing = 0.08f * s;
        p.reach = 0.03f * c;
        // Starts at 0.6 and shrinks with t; on the last of four frames it is 0.15.
        if (p.name == "entrance") p.fall = 0.6f * (1 - p.t);
    } else {  // walk
        // One full sine over the cycle, so both feet pass through the middle twice and the last
        // frame leads back into the first.
        p.stride = s;
        p.swing = 0.18f * s;
        p.bob = 1 + 0.025f * c;
    }
    return p;
}

// --- Humanoids -------------------------------------------------------------

void draw_weapon(ArtCanvas& cv, const Place& hand, const Look& l, const Pose& p) {
    // `hand`: origin at the grip, +x along the weapon.
    const Rgb shaft = wood;
    // Each weapon is drawn with its grip at the origin and its length along +x, so the caller's
    // placement alone decides where it points and how large it is. Negative x values are the part
    // of the handle behind the fist.
    switch (l.weapon) {
    case Weapon::none: break;
    case Weapon::sword:
        fill_capsule(cv, hand, {-0.12f, 0}, {0.05f, 0}, 0.05f, 0.05f, dark_wood);
        fill_capsule(cv, hand, {0.05f, -0.16f}, {0.05f, 0.16f}, 0.04f, 0.04f, gold);
        fill_polygon(cv, hand, {{0.07f, -0.07f}, {0.72f, -0.05f}, {0.88f, 0}, {0.72f, 0.05f}, {0.07f, 0.07f}}, steel);
        fill_capsule(cv, hand, {0.1f, 0}, {0.7f, 0}, 0.015f, 0.015f, {230, 234, 240});
        break;
    case Weapon::axe:
    case Weapon::great_axe: {
        // Head size and shaft length are chosen here for both axes; the blade corners are measured
        // back from the shaft end, so a longer shaft carries its blade with it. The great axe adds
        // a mirrored second blade.
        float len = l.weapon == Weapon::great_axe ? 0.85f : 0.62f, head = l.weapon == Weapon::great_axe ? 0.34f : 0.24f;
        fill_capsule(cv, hand, {-0.15f, 0}, {len, 0}, 0.045f, 0.045f, shaft);
        fill_polygon(cv, hand, {{len - 0.2f, -0.04f}, {len - 0.28f, -head}, {len + 0.04f, -head - 0.04f},
                                {len + 0.02f, -0.04f}}, steel);
        if (l.weapon == Weapon::great_axe)
            fill_polygon(cv, hand, {{len - 0.2f, 0.04f}, {len - 0.28f, head}, {len + 0.04f, head + 0.04f},
                                    {len + 0.02f, 0.04f}}, steel);
        break;
    }
    case Weapon::spear:
    case Weapon::pitchfork:
        fill_capsule(cv, hand, {-0.35f, 0}, {0.8f, 0}, 0.035f, 0.035f, shaft);
        if (l.weapon == Weapon::spear) {
            fill_polygon(cv, hand, {{0.78f, -0.07f}, {1.0f, 0}, {0.78f, 0.07f}}, steel);
        } else {
            fill_capsule(cv, hand, {0.8f, -0.13f}, {0.8f, 0.13f}, 0.025f, 0.025f, steel);
            for (float y : {-0.13f, 0.0f, 0.13f}) fill_capsule(cv, hand, {0.8f, y}, {0.98f, y}, 0.022f, 0.012f, steel);
        }
        break;
    case Weapon::bow: {
        // Held across the body; the string is drawn back while attacking.
        // Drawn far at the wind-up, loosed at the strike, slack after.
        float draw = p.name == "attack" ? std::clamp(0.3f - 0.25f * (p.swing + 0.9f), 0.0f, 0.3f) : 0.05f;
        fill_arc(cv, hand, {-0.25f, 0}, 0.5f, 0.07f, -1.05f, 1.05f, dark_wood);
        // The string ends are computed from the same centre, radius and angles as the arc above,
        // which puts them exactly on the tips of the bow. Changing one without the other detaches
        // the string.
        V2 top = V2{-0.25f, 0} + V2{std::cos(-1.05f), std::sin(-1.05f)} * 0.5f;
        V2 bottom = V2{-0.25f, 0} + V2{std::cos(1.05f), std::sin(1.05f)} * 0.5f;
        // The string is two straight pieces meeting here, and the arrow starts at the same point,
        // so drawing the string back also moves the arrow's tail. The arrowhead stays put.
        V2 nock{-0.05f - draw, 0};
        fill_capsule(cv, hand, top, nock, 0.012f, 0.012f, {240, 240, 230});
        fill_capsule(cv, hand, nock, bottom, 0.012f, 0.012f, {240, 240, 230});
        fill_capsule(cv, hand, nock, {0.45f, 0}, 0.02f, 0.02f, wood);
        fill_polygon(cv, hand, {{0.42f, -0.05f}, {0.55f, 0}, {0.42f, 0.05f}}, steel);
        break;
    }
    case Weapon::staff: {
        fill_capsule(cv, hand, {-0.4f, 0}, {0.62f, 0}, 0.04f, 0.04f, dark_wood);
        // The glow pulses between 0.5 and 1 over the cycle, and an attack lifts it by a constant
        // 0.4. It is scaled down again where the glow is added.
        float glow = 0.75f + 0.25f * std::sin(2 * pi * p.t) + (p.name == "attack" ? 0.4f : 0.0f);
        fill_circle(cv, hand, {0.68f, 0}, 0.11f, l.magic);
        fill_circle(cv, hand, {0.66f, -0.03f}, 0.04f, mixed(l.magic, {255, 255, 255}, 0.7f));
        add_glow(cv, hand, {0.68f, 0}, 0.32f, l.magic, 0.55f * glow);
        break;
    }
    case Weapon::flask:
        fill_capsule(cv, hand, {0.0f, 0}, {0.12f, 0}, 0.04f, 0.04f, {200, 190, 170});
        fill_circle(cv, hand, {0.24f, 0}, 0.14f, {210, 235, 230});
        fill_circle(cv, hand, {0.25f, 0.02f}, 0.1f, l.magic);
        add_glow(cv, hand, {0.25f, 0}, 0.3f, l.magic, 0.35f);
        break;
    case Weapon::hammer:
        fill_capsule(cv, hand, {-0.15f, 0}, {0.6f, 0}, 0.04f, 0.04f, shaft);
        fill_polygon(cv, hand, {{0.5f, -0.2f}, {0.74f, -0.2f}, {0.74f, 0.2f}, {0.5f, 0.2f}}, gold);
        fill_polygon(cv, hand, {{0.55f, -0.14f}, {0.69f, -0.14f}, {0.69f, 0.14f}, {0.55f, 0.14f}}, {250, 230, 150});
        break;
    case Weapon::daggers:
        fill_polygon(cv, hand, {{0.0f, -0.04f}, {0.36f, -0.02f}, {0.44f, 0}, {0.36f, 0.02f}, {0.0f, 0.04f}}, steel);
        fill_capsule(cv, hand, {0.0f, -0.08f}, {0.0f, 0.08f}, 0.025f, 0.025f, {60, 50, 60});
        break;
    case Weapon::club:
        fill_capsule(cv, hand, {-0.1f, 0}, {0.5f, 0}, 0.06f, 0.15f, {120, 96, 70});
        for (float x : {0.32f, 0.47f}) fill_circle(cv, hand, {x, 0.12f}, 0.04f, {200, 200, 190});
        break;
    case Weapon::bomb: {
        fill_circle(cv, hand, {0.25f, 0}, 0.3f, {46, 46, 54});
        fill_circle(cv, hand, {0.17f, -0.1f}, 0.08f, {110, 110, 130});
        fill_capsule(cv, hand, {0.45f, -0.18f}, {0.56f, -0.3f}, 0.025f, 0.025f, {200, 180, 120});
        float spark = 0.7f + 0.3f * std::sin(2 * pi * p.t * 2);
        add_glow(cv, hand, {0.58f, -0.32f}, 0.18f, {255, 200, 80}, spark);
        fill_star(cv, hand, {0.58f, -0.32f}, 0.09f, 0.03f, 4, p.t * 2, {255, 240, 160});
        break;
    }
    case Weapon::hook:
        fill_capsule(cv, hand, {-0.1f, 0}, {0.55f, 0}, 0.03f, 0.03f, {150, 150, 160});
        fill_arc(cv, hand, {0.55f, 0.1f}, 0.1f, 0.05f, -pi / 2, pi / 2 + 0.8f, steel);
        break;
    }
}

// Draws the skin first and then covers it with the headgear, so a hat or helmet hides the head as
// it would from above. Offsets and sizes are mostly multiples of r, which lets one drawing serve
// heads of different sizes. The face is on the +x side.
void draw_head(ArtCanvas& cv, const Place& pl, V2 c, float r, const Look& l, float t) {
    fill_circle(cv, pl, c, r, l.skin);
    switch (l.head) {
    case Headgear::none:
        fill_ellipse(cv, pl, c + V2{-0.06f, 0}, r * 0.7f, r * 0.75f, 0, scaled(l.skin, 0.8f));  // brow ridge shade
        fill_circle(cv, pl, c + V2{r * 0.35f, -r * 0.75f}, r * 0.3f, l.skin);  // ears
        fill_circle(cv, pl, c + V2{r * 0.35f, r * 0.75f}, r * 0.3f, l.skin);
        break;
    case Headgear::topknot:
        fill_circle(cv, pl, c + V2{-r * 0.35f, 0}, r * 0.42f, {40, 30, 26});
        fill_circle(cv, pl, c + V2{r * 0.55f, -r * 0.45f}, r * 0.18f, {240, 235, 210});  // tusks
        fill_circle(cv, pl, c + V2{r * 0.55f, r * 0.45f}, r * 0.18f, {240, 235, 210});
        break;
    case Headgear::helmet:
        fill_circle(cv, pl, c, r * 1.02f, l.armour);
        fill_capsule(cv, pl, c + V2{-r, 0}, c + V2{r * 0.9f, 0}, r * 0.15f, r * 0.15f, scaled(l.armour, 0.75f));
        fill_capsule(cv, pl, c + V2{r * 0.55f, -r * 0.5f}, c + V2{r * 0.55f, r * 0.5f}, r * 0.1f, r * 0.1f,
                     {30, 30, 36});  // visor slit
        break;
    case Headgear::hood:
        // The cowl sits slightly behind the head and is a little larger than it, then a patch of
        // skin is painted back at the front as the face. Without that patch the hood would cover
        // the head entirely.
        fill_circle(cv, pl, c + V2{-r * 0.15f, 0}, r * 1.08f, mixed(l.armour, l.cloth, 0.3f));
        fill_circle(cv, pl, c + V2{-r * 0.3f, 0}, r * 0.55f, scaled(mixed(l.armour, l.cloth, 0.3f), 1.15f));
        fill_ellipse(cv, pl, c + V2{r * 0.55f, 0}, r * 0.38f, r * 0.55f, 0, l.skin);
        break;
    case Headgear::wide_hat:
        fill_circle(cv, pl, c, r * 1.45f, scaled(l.armour, 1.2f));
        fill_circle(cv, pl, c, r * 0.85f, l.cloth);
        fill_star(cv, pl, c, r * 0.5f, r * 0.2f, 5, t * 0.5f, {250, 230, 120});
        break;
    case Headgear::pointed_hat:
        fill_circle(cv, pl, c, r * 1.3f, scaled(l.armour, 0.9f));
        fill_circle(cv, pl, c + V2{-r * 0.2f, 0}, r * 0.7f, l.cloth);
        fill_circle(cv, pl, c + V2{-r * 0.35f, 0}, r * 0.3f, {240, 250, 255});
        break;
    case Headgear::horns:
        fill_polygon(cv, pl, {c + V2{0, -r * 0.6f}, c + V2{r * 1.3f, -r * 1.4f}, c + V2{r * 0.4f, -r * 0.95f}},
                     {230, 220, 190});
        fill_polygon(cv, pl, {c + V2{0, r * 0.6f}, c + V2{r * 1.3f, r * 1.4f}, c + V2{r * 0.4f, r * 0.95f}},
                     {230, 220, 190});
        fill_circle(cv, pl, c + V2{r * 0.55f, -r * 0.3f}, r * 0.16f, {255, 230, 80});
        fill_circle(cv, pl, c + V2{r * 0.55f, r * 0.3f}, r * 0.16f, {255, 230, 80});
        break;
    case Headgear::crown:
        fill_polygon(cv, pl, {c + V2{-r * 0.1f, -r * 0.55f}, c + V2{r * 1.25f, -r * 1.35f}, c + V2{r * 0.35f, -r * 0.9f}},
                     {240, 235, 215});
        fill_polygon(cv, pl, {c + V2{-r * 0.1f, r * 0.55f}, c + V2{r * 1.25f, r * 1.35f}, c + V2{r * 0.35f, r * 0.9f}},
                     {240, 235, 215});
        fill_star(cv, pl, c, r * 0.85f, r * 0.55f, 6, 0, gold);
        fill_circle(cv, pl, c, r * 0.35f, {200, 40, 50});
        break;
    case Headgear::mask:
        fill_ellipse(cv, pl, c + V2{r * 0.15f, 0}, r * 0.9f, r * 1.05f, 0, {235, 225, 200});
        fill_capsule(cv, pl, c + V2{r * 0.25f, -r * 0.6f}, c + V2{r * 0.25f, r * 0.6f}, r * 0.12f, r * 0.12f,
                     {190, 40, 40});
        for (float s : {-1.0f, 1.0f}) fill_capsule(cv, pl, c + V2{-r * 0.4f, s * r * 0.5f}, c + V2{-r * 1.3f, s * r * 1.1f},
                                                 r * 0.14f, r * 0.05f, {40, 160, 170});
        break;
    case Headgear::feathers:
        for (int i = 0; i < 5; ++i) {
            // Spreads five feathers from 0.6 pi to 1.4 pi, that is 108 to 252 degrees, centred on
            // the back of the head at 180. They start at the middle of the head, so the skin
            // circle after the loop is needed to hide their roots.
            float a = pi * (0.6f + 0.2f * i);
            Rgb fc = i % 2 ? Rgb{230, 230, 240} : Rgb{60, 130, 200};
            fill_capsule(cv, pl, c, c + V2{std::cos(a), std::sin(a)} * r * 1.6f, r * 0.2f, r * 0.08f, fc);
        }
        fill_circle(cv, pl, c, r * 0.8f, l.skin);
        fill_capsule(cv, pl, c + V2{r * 0.1f, -r * 0.7f}, c + V2{r * 0.1f, r * 0.7f}, r * 0.12f, r * 0.12f,
                     {230, 200, 80});
        break;
    case Headgear::straw_hat:
        fill_circle(cv, pl, c, r * 1.5f, {220, 190, 110});
        fill_ring(cv, pl, c, r * 1.1f, r * 0.12f, {180, 150, 80});
        fill_circle(cv, pl, c, r * 0.7f, {235, 205, 125});
        break;
    }
}

// Builds the body from the ground up: feet, wings, cloak, arms, torso, shield, weapon, hands,
// head. Moving a step changes what covers it. Widths across the shoulders scale with bulk, while
// the feet and weapons keep their size, so a troll looks broad rather than merely enlarged.
void draw_humanoid(ArtCanvas& cv, const Place& pl, const Look& l, const Pose& p) {
    const float b = l.bulk;
    // Feet step forward and back under the body.
    for (int side : {-1, 1}) {
        // Multiplying by the side gives the feet opposite signs, so at full stride one is 0.3
        // ahead and the other 0.3 behind.
        float f = 0.3f * p.stride * float(side);
        fill_ellipse(cv, pl, {f, 0.2f * side * b}, 0.13f, 0.08f, 0, scaled(l.trim, 0.7f));
    }
    if (l.frame == Frame::demon) {  // folded bat wings behind the shoulders
        for (int side : {-1, 1}) {
            // The opening runs from about 0.93 to 1, so folded wings stir slightly with the shared
            // wing beat instead of flapping.
            float s = float(side), open = 0.85f + 0.15f * p.wing;
            fill_polygon(cv, pl, {{-0.05f, 0.3f * s}, {-0.55f, 0.95f * s * open}, {-0.7f, 0.55f * s * open},
                                  {-0.9f, 0.7f * s * open}, {-0.75f, 0.2f * s}}, {120, 30, 36});
            fill_capsule(cv, pl, {-0.05f, 0.3f * s}, {-0.55f, 0.95f * s * open}, 0.03f, 0.02f, {60, 16, 20});
        }
    }
    // Cloak or robe behind.
    fill_ellipse(cv, pl, {-0.2f, 0}, 0.3f * b, 0.5f * b, 0, scaled(l.cloth, 0.85f));
    // Arms: the weapon hand (+y, the figure's right) swings; the other holds a shield or steadies.
    V2 shoulder_r{0.0f, 0.42f * b}, shoulder_l{0.0f, -0.42f * b};
    float sw = p.swing;
    V2 hand_r = shoulder_r + V2{0.36f + p.reach, -0.05f + 0.12f * std::sin(sw)};
    // The free hand moves against the weapon arm: a thrust of 0.22 pulls it back by 0.088.
    V2 hand_l = shoulder_l + V2{0.3f - 0.4f * p.reach - 0.05f * p.stride, 0.08f};
    // The bow is held in front of the body, so both hands leave their usual places. The left goes
    // to (0.45, 0), the same point where the bow is placed further down; the two must stay equal.
    // The right hand moves back on a negative swing alone, from x = 0.15 to about 0.04 at the
    // wind-up.
    if (l.weapon == Weapon::bow) hand_l = {0.45f, 0.0f}, hand_r = {0.15f - 0.4f * std::max(0.0f, -sw) * 0.3f, 0.1f};
    // Both hands are busy with these weapons, so the left follows the thrust forward instead of
    // counterbalancing it.
    if (l.weapon == Weapon::daggers || l.weapon == Weapon::bomb) hand_l = shoulder_l + V2{0.36f + p.reach, 0.05f};
    fill_capsule(cv, pl, shoulder_r, hand_r, 0.1f * b, 0.08f, scaled(l.armour, 0.9f));
    fill_capsule(cv, pl, shoulder_l, hand_l, 0.1f * b, 0.08f, scaled(l.armour, 0.9f));
    // Torso: shoulders seen from above, armour over cloth.
    fill_ellipse(cv, pl, {0, 0}, 0.22f * b, 0.46f * b, 0, l.armour);
    fill_ellipse(cv, pl, {0.02f, 0}, 0.15f * b, 0.3f * b, 0, l.cloth);
    for (int side : {-1, 1})
        fill_circle(cv, pl, {-0.02f, 0.38f * b * side}, 0.14f * b, scaled(l.armour, 1.18f));
    if (l.shield) {
        // The shield hangs on the left hand's position, so it moves with the arm without needing a
        // pose of its own.
        Place sh = pl.moved(hand_l + V2{0.1f, 0.02f}, 0.0f, 1.15f);
        fill_ellipse(cv, sh, {0, 0}, 0.12f, 0.34f, 0, scaled(l.cloth, 0.9f));
        fill_ellipse(cv, sh, {0.01f, 0}, 0.07f, 0.25f, 0, l.cloth);
        fill_circle(cv, sh, {0.02f, 0}, 0.06f, gold);
    }
    // Weapon in the right hand, turned by the swing.
    float weapon_turn = l.weapon == Weapon::bow ? 0.0f : 0.25f * b - sw * 0.9f;
    if (l.weapon == Weapon::bow)
        draw_weapon(cv, pl.moved({0.45f, 0.0f}, 0, 1.2f), l, p);
    else
        draw_weapon(cv, pl.moved(hand_r, weapon_turn, 1.25f), l, p);
    // The second dagger turns with the opposite sign to the first, so the two blades cross and
    // part instead of swinging in parallel.
    if (l.weapon == Weapon::daggers) draw_weapon(cv, pl.moved(hand_l, -0.25f + sw * 0.6f, 1.25f), l, p);
    if (l.weapon == Weapon::bomb) {
        Look bomb = l;
        draw_weapon(cv, pl.moved((hand_l + hand_r) * 0.5f + V2{0.05f, 0}, 0), bomb, p);
    }
    // Hands are painted after the weapon so that the fists close over the grip.
    for (V2 hnd : {hand_r, hand_l}) fill_circle(cv, pl, hnd, 0.075f, l.skin);
    // The head grows with the square root of bulk: a troll at 1.25 gets a radius of about 0.28
    // rather than 0.31, which keeps big figures heavy in the shoulders.
    draw_head(cv, pl, {0.05f, 0}, 0.25f * std::sqrt(b), l, p.t);
}

// --- Beasts and flyers ------------------------------------------------------

void draw_warg(ArtCanvas& cv, const Place& pl, const Look& l, const Pose& p) {
    const Rgb fur{110, 104, 100}, dark{70, 64, 62};
    // Legs in a trot: diagonal pairs move together.
    for (int i = 0; i < 4; ++i) {
        float x = i < 2 ? 0.32f : -0.38f, y = (i % 2 ? 0.26f : -0.26f);
        // Legs 0 and 1 are the front pair, 2 and 3 the rear, and odd ones lie on the +y side. Legs
        // 0 and 3 are thus diagonal and share a sign; 1 and 2 take the other.
        float phase = ((i == 0 || i == 3) ? 1.0f : -1.0f) * p.stride;
        fill_capsule(cv, pl, {x, y * 0.8f}, {x + 0.16f * phase, y * 1.35f}, 0.07f, 0.055f, dark);
    }
    float wag = 0.25f * std::sin(2 * pi * p.t * 2);
    fill_capsule(cv, pl, {-0.55f, 0}, {-0.95f, wag}, 0.09f, 0.04f, fur);
    fill_ellipse(cv, pl, {-0.05f, 0}, 0.58f, 0.3f, 0, fur);
    fill_ellipse(cv, pl, {-0.1f, 0}, 0.4f, 0.14f, 0, scaled(fur, 1.25f));
    // Head with snout and ears.
    float bite = p.name == "attack" ? 0.08f * (1 + p.swing) : 0.0f;
    fill_circle(cv, pl, {0.55f + bite, 0}, 0.19f, fur);
    fill_ellipse(cv, pl, {0.78f + bite, 0}, 0.14f, 0.09f, 0, scaled(fur, 1.2f));
    fill_circle(cv, pl, {0.9f + bite, 0}, 0.04f, {30, 26, 26});
    for (int s : {-1, 1})
        fill_polygon(cv, pl, {{0.5f + bite, 0.08f * s}, {0.38f + bite, 0.28f * s}, {0.56f + bite, 0.17f * s}}, dark);
    // The orc rider with his hook.
    Look rider = l;
    rider.bulk = 0.8f;
    // The raider's cloth colour becomes the rider's armour, so his arms and shoulders match his
    // clothes rather than showing the default grey.
    rider.armour = l.cloth;
    rider.frame = Frame::humanoid;
    Pose rp = p;
    // The mount does the walking, so the rider's feet are held still; his weapon and arms still
    // take the swing and reach of the original pose.
    rp.stride = 0;
    Place rpl = pl.moved({-0.12f, 0}, 0, 0.78f);
    draw_humanoid(cv, rpl, rider, rp);
    // Saddle straps.
    fill_capsule(cv, pl, {-0.1f, -0.3f}, {-0.1f, 0.3f}, 0.035f, 0.035f, {150, 40, 30});
}

// Shared by dragons and feathered flyers. The flag picks the colours, wing outline, tail and head,
// while the beat, the sway and the order of drawing are common to both.
void draw_winged(ArtCanvas& cv, const Place& pl, const Look& l, const Pose& p, bool feathered) {
    // A dragon's rarity shows on its belly, wing bones and horns.
    Rgb body = l.armour, belly = l.cloth, membrane = mixed(l.armour, {255, 200, 160}, 0.3f), bones = l.cloth;
    // Feathered figures replace all the colours taken from the look, so cloth and armour settings
    // affect dragons alone.
    if (feathered) body = {190, 150, 90}, belly = {220, 190, 130}, membrane = {150, 110, 70}, bones = membrane;
    // Maps the wing value to a width factor. As make_pose keeps that value between 0.55 and 1, the
    // span runs from about 0.71 to 1. It scales just the outer points; the joints at the body stay
    // fixed, so the wings don't come loose.
    float span = 0.35f + 0.65f * p.wing;
    // Wings, spread across the flight direction; the beat opens and closes them.
    for (int side : {-1, 1}) {
        float s = float(side);
        std::vector<V2> wing;
        if (feathered) {
            wing = {{0.15f, 0.12f * s}, {0.05f, 0.95f * s * span}, {-0.2f, 1.0f * s * span}, {-0.35f, 0.8f * s * span},
                    {-0.42f, 0.5f * s * span}, {-0.3f, 0.15f * s}};
        } else {
            wing = {{0.15f, 0.12f * s}, {0.25f, 0.98f * s * span}, {-0.05f, 0.75f * s * span}, {-0.2f, 0.92f * s * span},
                    {-0.33f, 0.6f * s * span}, {-0.5f, 0.62f * s * span}, {-0.3f, 0.15f * s}};
        }
        fill_polygon(cv, pl, wing, membrane);
        if (feathered) {
            for (int k = 0; k < 4; ++k) {
                float y = (0.35f + 0.18f * k) * s * span;
                fill_capsule(cv, pl, {0.0f, y}, {-0.38f, y * 1.05f}, 0.03f, 0.02f, scaled(membrane, 0.75f));
            }
        } else {
            // The three bones end on corners of the wing outline and use the same span factor, so
            // they stay on the membrane through the beat. If an outline point moves, the matching
            // bone end has to move too.
            fill_capsule(cv, pl, {0.15f, 0.12f * s}, {0.25f, 0.98f * s * span}, 0.06f, 0.03f, bones);
            fill_capsule(cv, pl, {0.1f, 0.2f * s}, {-0.2f, 0.92f * s * span}, 0.05f, 0.025f, bones);
            fill_capsule(cv, pl, {0.05f, 0.2f * s}, {-0.33f, 0.6f * s * span}, 0.04f, 0.02f, bones);
        }
    }
    // Tail and body.
    float sway = 0.15f * std::sin(2 * pi * p.t);
    fill_capsule(cv, pl, {-0.3f, 0}, {-0.75f, sway}, 0.12f, 0.05f, body);
    if (!feathered)
        fill_polygon(cv, pl, {{-0.72f, sway - 0.1f}, {-0.95f, sway}, {-0.72f, sway + 0.1f}}, scaled(body, 0.7f));
    else
        fill_ellipse(cv, pl, {-0.82f, sway}, 0.12f, 0.07f, 0, {120, 80, 40});
    fill_ellipse(cv, pl, {-0.02f, 0}, 0.36f, 0.2f, 0, body);
    fill_ellipse(cv, pl, {0.0f, 0}, 0.26f, 0.11f, 0, belly);
    // Neck and head.
    float lunge = p.name == "attack" ? 0.1f * (1 + p.swing) : 0.0f;
    if (feathered) {
        fill_circle(cv, pl, {0.38f + lunge, 0}, 0.17f, {240, 240, 235});
        fill_polygon(cv, pl, {{0.5f + lunge, -0.07f}, {0.68f + lunge, 0}, {0.5f + lunge, 0.07f}}, {240, 190, 40});
        for (int s : {-1, 1}) fill_circle(cv, pl, {0.45f + lunge, 0.08f * s}, 0.03f, {20, 20, 20});
    } else {
        fill_capsule(cv, pl, {0.2f, 0}, {0.5f + lunge, 0}, 0.12f, 0.09f, body);
        fill_ellipse(cv, pl, {0.6f + lunge, 0}, 0.16f, 0.11f, 0, body);
        for (int s : {-1, 1}) {
            fill_polygon(cv, pl, {{0.52f + lunge, 0.05f * s}, {0.36f + lunge, 0.22f * s}, {0.5f + lunge, 0.1f * s}},
                         bones);
            fill_circle(cv, pl, {0.64f + lunge, 0.06f * s}, 0.03f, {255, 220, 60});
        }
        if (p.name == "attack") add_glow(cv, pl, {0.85f + lunge, 0}, 0.25f, {255, 150, 40}, 0.8f);
    }
}

// --- Siege engines -----------------------------------------------------------

void draw_siege(ArtCanvas& cv, const Place& pl, const Look& l, const Pose& p, bool trebuchet) {
    float len = trebuchet ? 0.9f : 0.72f, half_w = trebuchet ? 0.34f : 0.38f;
    // Wheels with turning spokes.
    for (float x : {-len * 0.7f, len * 0.6f})
        for (int s : {-1, 1}) {
            V2 c{x, (half_w + 0.06f) * s};
            fill_ellipse(cv, pl, c, 0.17f, 0.07f, 0, {60, 44, 30});
            // The sine slides the ends of one spoke back and forth, which reads as rolling from
            // above. Adding x as a phase keeps front and rear wheels from moving in step.
            float k = std::sin(2 * pi * p.t * 2 + x);
            fill_capsule(cv, pl, c + V2{-0.14f * k, -0.05f}, c + V2{0.14f * k, 0.05f}, 0.015f, 0.015f, {150, 120, 80});
        }
    // Frame.
    for (int s : {-1, 1})
        fill_capsule(cv, pl, {-len, half_w * s}, {len, half_w * s}, 0.06f, 0.06f, wood);
    for (float x : {-len, -len * 0.2f, len})
        fill_capsule(cv, pl, {x, -half_w}, {x, half_w}, 0.05f, 0.05f, dark_wood);
    // The throwing arm: back at rest, forward after the throw.
    float arm = p.name == "attack" ? std::clamp(0.5f + p.swing * 0.6f, 0.0f, 1.0f) : 0.0f;
    V2 pivot{-0.05f, 0};
    float reach = trebuchet ? 0.95f : 0.75f;
    // The arm turns over its pivot, which from above looks like its tip sliding through it. At 0
    // the tip is a full reach behind, at 0.5 on the pivot, and at 1 a full reach ahead.
    V2 tip = pivot + V2{-reach * (1 - 2 * arm), 0.0f};
    if (trebuchet) {
        fill_capsule(cv, pl, {-0.05f, -half_w}, {-0.05f, half_w}, 0.08f, 0.08f, dark_wood);
        // The weight lies opposite the tip at 0.35 of the arm's reach. At rest the trebuchet's tip
        // is at x = -1 and the weight at about 0.28; they swap sides as the arm goes over.
        V2 weight = pivot + (pivot - tip) * 0.35f;
        fill_polygon(cv, pl, {weight + V2{-0.13f, -0.16f}, weight + V2{0.13f, -0.16f}, weight + V2{0.13f, 0.16f},
                              weight + V2{-0.13f, 0.16f}}, {90, 90, 100});
    }
    fill_capsule(cv, pl, pivot, tip, 0.07f, 0.05f, {160, 120, 70});
    fill_circle(cv, pl, tip, 0.12f, dark_wood);
    // The stone vanishes once the arm passes the pivot, so with the present keys it is seen in the
    // wind-up and gone from the strike on.
    if (arm < 0.5f) fill_circle(cv, pl, tip, 0.09f, {130, 130, 125});  // the stone, until thrown
    // Banner of the side.
    fill_capsule(cv, pl, {len, half_w}, {len + 0.02f, half_w + 0.02f}, 0.04f, 0.04f, dark_wood);
    float flap = 0.05f * std::sin(2 * pi * p.t);
    fill_polygon(cv, pl, {{len - 0.02f, half_w}, {len - 0.35f, half_w + 0.12f + flap}, {len - 0.3f, half_w + 0.02f},
                          {len - 0.35f, half_w - 0.1f + flap}}, l.cloth);
}

// --- Bosses (they face -x: their draws turn them by facing - pi) -------------

void draw_golem(ArtCanvas& cv, const Place& pl, const Pose& p) {
    const Rgb stone{128, 120, 110}, dark{88, 82, 76}, moss{90, 130, 60}, rune{90, 220, 255};
    float slam = p.name == "attack" || p.name == "middle" || p.name == "up" || p.name == "down" ? p.reach * 2.0f : 0.0f;
    float side_bias = p.name == "up" ? -0.25f : p.name == "down" ? 0.25f : 0.0f;
    // Legs (stepping slabs).
    for (int s : {-1, 1})
        fill_ellipse(cv, pl, {-0.1f + 0.1f * p.stride * s, 0.32f * s}, 0.24f, 0.16f, 0, dark);
    // Massive shoulders of stacked boulders.
    fill_ellipse(cv, pl, {-0.08f, 0}, 0.42f, 0.72f, 0, stone);
    for (int s : {-1, 1}) {
        fill_circle(cv, pl, {-0.05f, 0.55f * s}, 0.3f, scaled(stone, 1.08f));
        fill_circle(cv, pl, {0.0f, 0.62f * s}, 0.12f, moss, 0.8f);
        // Arms and fists.
        // Walking swings the fists in turn; attacks drive them forward.
        V2 fist{0.55f + 0.12f * p.stride * s + 3.0f * (p.bob - 1) + (s > 0 ? slam : 0.5f * slam), (0.55f + side_bias * s) * s};
        fill_capsule(cv, pl, {0.0f, 0.55f * s}, fist, 0.17f, 0.15f, dark);
        fill_circle(cv, pl, fist, 0.23f, stone);
        fill_circle(cv, pl, fist + V2{0.05f, -0.05f}, 0.09f, scaled(stone, 1.2f));
    }
    // Cracks and the glowing rune in the chest.
    fill_capsule(cv, pl, {-0.3f, -0.2f}, {-0.1f, 0.05f}, 0.02f, 0.02f, dark);
    fill_capsule(cv, pl, {-0.2f, 0.3f}, {0.05f, 0.15f}, 0.02f, 0.02f, dark);
    float pulse = 0.6f + 0.4f * std::sin(2 * pi * p.t);
    fill_star(cv, pl, {-0.12f, 0}, 0.14f, 0.06f, 4, 0.4f, rune);
    add_glow(cv, pl, {-0.12f, 0}, 0.35f, rune, 0.5f * pulse);
    // Small head sunk between the shoulders, eyes forward.
    fill_circle(cv, pl, {0.28f, 0}, 0.2f, scaled(stone, 0.95f));
    for (int s : {-1, 1}) {
        fill_circle(cv, pl, {0.4f, 0.08f * s}, 0.04f, rune);
        add_glow(cv, pl, {0.4f, 0.08f * s}, 0.1f, rune, 0.8f);
    }
}

// The body is a row of shrinking circles with a wave running through them. It reads just the
// pose's time, name and swing, so sinking or fading has to come from the caller.
void draw_grub(ArtCanvas& cv, const Place& pl, const Pose& p) {
    // A fat segmented larva lying along its length: head at +x of the local frame.
    const Rgb flesh{222, 200, 150}, band{170, 140, 100}, dark{90, 60, 50};
    const int segments = 7;
    // Runs from the tail to the head so that each segment overlaps the one behind it. Centres go
    // from x = -1.0 to 0.62 and radii from 0.168 to 0.3.
    for (int i = segments - 1; i >= 0; --i) {
        float x = 0.62f - 0.27f * float(i);
        // Each segment repeats the motion of the one ahead 0.12 of a cycle later, so the wave
        // travels toward the tail.
        float ripple = 0.06f * std::sin(2 * pi * (p.t - 0.12f * i));
        float r = 0.3f - 0.022f * float(i);
        fill_circle(cv, pl, {x, ripple}, r, i % 2 ? flesh : scaled(flesh, 0.93f));
        // The band is an arc centred on pi, the rear of the segment, because the next segment
        // drawn covers the front part.
        fill_arc(cv, pl, {x, ripple}, r * 0.82f, 0.04f, -1.2f + pi, 1.2f + pi, band);
    }
    // Head with mandibles that open to bite.
    float open = p.name == "attack" ? 0.25f + 0.25f * p.swing : 0.1f * std::sin(2 * pi * p.t);
    V2 h{0.92f, 0.0f};
    fill_circle(cv, pl, h, 0.22f, {200, 120, 90});
    for (int s : {-1, 1}) {
        // Using the side as the sign mirrors the two mandibles, so a larger opening spreads them
        // apart. In an attack the opening goes from 0.025 at the wind-up to 0.475 at the
        // follow-through.
        float a = s * (0.35f + open);
        fill_polygon(cv, pl, {h + V2{0.1f, 0.08f * s}, h + rotated({0.32f, 0.0f}, a), h + rotated({0.22f, 0.05f * s}, a),
                              h + V2{0.05f, 0.16f * s}}, dark);
        fill_circle(cv, pl, h + V2{0.0f, 0.12f * s}, 0.04f, {30, 20, 20});
    }
}

void draw_skeleton_king(ArtCanvas& cv, const Place& pl, const Pose& p) {
    const Rgb cape{70, 30, 90}, ribs_dark{50, 40, 50}, eye{255, 60, 40};
    // Tattered cape behind.
    std::vector<V2> c = {{0.1f, -0.6f}};
    for (int i = 0; i <= 8; ++i) {
        // Odd points hang 0.12 further back for the ragged edge. Using i as a phase makes
        // neighbouring points flutter at different times.
        float y = -0.7f + 1.4f * float(i) / 8, x = -0.65f - (i % 2 ? 0.12f : 0.0f) - 0.05f * std::sin(2 * pi * p.t + i);
        c.push_back({x, y});
    }
    c.push_back({0.1f, 0.6f});
    fill_polygon(cv, pl, c, cape);
    // Bony arms and a great sword.
    float sw = p.swing;
    for (int s : {-1, 1}) {
        V2 hand{0.5f + p.reach, 0.45f * s};
        fill_capsule(cv, pl, {0.0f, 0.5f * s}, hand, 0.05f, 0.04f, bone);
        fill_circle(cv, pl, hand, 0.06f, bone);
    }
    // The grip repeats the position of the +y hand from the loop above, so both must change
    // together. The blade turns against the swing, from 0.28 at the wind-up to -0.98 at the
    // follow-through.
    Place blade = pl.moved({0.5f + p.reach, 0.45f}, -0.35f - sw * 0.7f);
    fill_polygon(cv, blade, {{0.0f, -0.07f}, {0.95f, -0.05f}, {1.1f, 0}, {0.95f, 0.05f}, {0.0f, 0.07f}}, {150, 160, 175});
    fill_capsule(cv, blade, {0.0f, -0.15f}, {0.0f, 0.15f}, 0.035f, 0.035f, gold);
    // Ribcage shoulders.
    fill_ellipse(cv, pl, {-0.05f, 0}, 0.3f, 0.55f, 0, ribs_dark);
    for (int i = -3; i <= 3; ++i)
        fill_capsule(cv, pl, {-0.15f, 0.1f * i}, {0.12f, 0.13f * i}, 0.03f, 0.03f, bone);
    fill_capsule(cv, pl, {-0.25f, 0}, {0.15f, 0}, 0.04f, 0.04f, bone);  // spine
    for (int s : {-1, 1}) fill_circle(cv, pl, {0.0f, 0.52f * s}, 0.11f, bone);
    // Skull with a crown and burning eyes.
    V2 h{0.28f, 0};
    fill_circle(cv, pl, h, 0.2f, bone);
    fill_star(cv, pl, h, 0.24f, 0.15f, 7, 0.2f, gold);
    // A second, smaller skull circle covers the middle of the crown star, leaving the points
    // standing out around it.
    fill_circle(cv, pl, h, 0.15f, bone);
    float flicker = 0.7f + 0.3f * std::sin(2 * pi * p.t * 2);
    for (int s : {-1, 1}) {
        fill_circle(cv, pl, h + V2{0.08f, 0.07f * s}, 0.045f, {20, 10, 10});
        add_glow(cv, pl, h + V2{0.09f, 0.07f * s}, 0.12f, eye, flicker);
    }
}

// Draws one link of the snake, either the head or a body segment. Variant b is a darker shade, for
// telling neighbouring segments apart.
void draw_snake_part(ArtCanvas& cv, const Place& pl, const Pose& p, bool head, bool variant_b) {
    const Rgb scale_a{60, 140, 80}, scale_b{40, 110, 70}, belly{200, 210, 120};
    Rgb body = variant_b ? scale_b : scale_a;
    if (head) {
        fill_ellipse(cv, pl, {-0.05f, 0}, 0.8f, 0.55f, 0, body);
        fill_polygon(cv, pl, {{0.3f, -0.5f}, {0.95f, -0.2f}, {0.95f, 0.2f}, {0.3f, 0.5f}}, body);
        fill_ellipse(cv, pl, {0.1f, 0}, 0.55f, 0.2f, 0, scaled(body, 1.25f));
        // The tongue has two lengths and no steps between: out by 0.15 while the sine is positive,
        // roughly the first half of the cycle, and short for the rest.
        float flick = std::sin(2 * pi * p.t) > 0 ? 0.15f : 0.0f;
        fill_capsule(cv, pl, {0.9f, 0}, {1.05f + flick, 0}, 0.03f, 0.02f, {200, 40, 50});
        for (int s : {-1, 1}) {
            fill_circle(cv, pl, {0.45f, 0.3f * s}, 0.11f, {250, 220, 60});
            fill_ellipse(cv, pl, {0.45f, 0.3f * s}, 0.03f, 0.08f, 0, {20, 20, 10});
        }
    } else {
        // Wider than the spacing of the chain, with round ends, so neighbours overlap into one body.
        fill_ellipse(cv, pl, {0, 0}, 0.95f, 0.7f, 0, body);
        fill_ellipse(cv, pl, {0, 0}, 0.75f, 0.28f, 0, variant_b ? scaled(belly, 0.85f) : belly);
        for (int s : {-1, 1})
            for (float x : {-0.45f, 0.0f, 0.45f}) fill_circle(cv, pl, {x, 0.5f * s}, 0.1f, scaled(body, 0.75f));
    }
}

// Reuses the feathered flyer for wings, body and tail, then paints a brown head with large eyes
// over the one already drawn.
void draw_owl(ArtCanvas& cv, const Place& pl, const Pose& p) {
    Look l;
    l.cloth = {150, 120, 90};
    draw_winged(cv, pl, l, p, true);
    fill_circle(cv, pl, {0.3f, 0}, 0.2f, {170, 140, 100});
    for (int s : {-1, 1}) fill_circle(cv, pl, {0.36f, 0.09f * s}, 0.06f, {250, 200, 50});
}

// --- Which unit a name names --------------------------------------------------

struct UnitSubject {
    int kind = 0;
    uint32_t tags = 0;
    float radius = 1.0f;
    int skin = 0;
    bool found = false;
};

// Finds the unit whose sprite key begins the given name, which should already be without its pose
// suffix. The whole table is scanned because a short key can be the start of a longer one, and the
// longest match is the most specific.
UnitSubject find_subject(const std::string& bare) {
    UnitSubject best;
    size_t best_len = 0;
    for (const UnitDefinition& u : game_content.unit_definitions) {
        // A reverse search limited to position 0 succeeds just when the name starts with the key.
        // Empty keys are skipped since they would match any name.
        if (u.kind == unit_kind_none || u.sprite_key.empty() || bare.rfind(u.sprite_key, 0) != 0) continue;
        // On equal length the earlier row is kept.
        if (u.sprite_key.size() <= best_len) continue;
        best_len = u.sprite_key.size();
        best.kind = u.kind;
        best.tags = u.tags;
        best.radius = u.body_radius;
        best.found = true;
        std::string rest = bare.substr(u.sprite_key.size());
        // Digits directly after the key are the skin number; anything else gives 0. The cast
        // matters because isdigit must not be given a negative char. The value is rewritten for
        // each better match, so a shorter key's skin doesn't linger.
        best.skin = rest.empty() || !std::isdigit(uint8_t(rest[0])) ? 0 : std::atoi(rest.c_str());
        // A numbered key ("unit-orc_skin2") carries its own skin.
        size_t at = u.sprite_key.find("_skin");
        if (at != std::string::npos && at + 5 < u.sprite_key.size())
            best.skin = std::atoi(u.sprite_key.c_str() + at + 5);
    }
    return best;
}

// Draws one frame of whatever the name stands for. Special words are tested before the unit table,
// so a name containing "golem" or "owl" takes that branch even if a table row also matches.
// Falling and bobbing are applied to the placement per branch, while outline and tints are shared.
void paint_named_figure(ArtCanvas& cv, const std::string& name, int frame, int frames) {
    std::string pose_name;
    std::string bare = strip_pose(name, &pose_name);
    Pose p = make_pose(pose_name, frame, frames);
    std::vector<std::string> words = name_words(bare);
    Place pl = canvas_place(cv);
    pl.scale *= 0.92f;
    const float left = pi;  // bosses face -x

    if (has_word(words, "snake")) {
        bool head = has_word(words, "head");
        bool variant_b = has_word(words, "b");
        // The head alone needs turning to face left. A body segment is symmetric end to end and
        // side to side, so a half turn would change nothing.
        draw_snake_part(cv, head ? Place{pl.centre, pl.scale, left} : pl, p, head, variant_b);
    } else if (has_word(words, "golem")) {
        // Set back from the front edge: the fists punch forward.
        // Rising it stands up out of a heap; dying it topples and sinks.
        draw_golem(cv, Place{pl.centre + V2{0.12f * pl.scale, 0}, pl.scale * 0.82f * (1 - 0.3f * p.fall), left + 0.7f * p.fall}, p);
    } else if (has_word(words, "grub")) {
        Place g = pl;
        // The grub is long and thin, so its scale is bounded by width and height separately. The
        // width decides unless the canvas is more than about 2.3 times as wide as it is tall.
        g.scale = std::min(cv.w * 0.37f, cv.h * 0.85f);
        g.angle = left;
        g.centre.x += cv.w * 0.07f;
        draw_grub(cv, g, p);
    } else if (has_word(words, "skelly") || has_word(words, "skeleton")) {
        // The canvas shape alone tells the backdrop from the ordinary square sprite. On 272 by 200
        // the king stands at about (237, 81) with a scale of 38 pixels; a new wide size for the
        // king would land here as well.
        if (cv.w > cv.h) {
            // The backdrop (see unit_sprite_request): the king stands by his
            // home near the right edge, about half the view tall.
            draw_skeleton_king(cv, Place{{cv.w * 0.87f, cv.h * 0.407f}, cv.h * 0.19f, left}, p);
        } else {
            draw_skeleton_king(cv, Place{pl.centre + V2{-0.1f * pl.scale, 0}, pl.scale * 0.82f, left}, p);
        }
    } else if (has_word(words, "owl") || has_word(words, "bird")) {
        draw_owl(cv, pl, p);
    } else {
        UnitSubject u = find_subject(bare);
        // A name that matches no table row is drawn as an orc warrior, so a missing entry still
        // produces a sprite.
        int kind = u.found ? u.kind : unit_kind_orc_warrior;
        if (!u.found && has_word(words, "exactor")) kind = unit_kind_assassin;  // the gold collectors: small, hooded
        Look l = look_for_kind(kind, u.skin, u.tags);
        if (!u.found && has_word(words, "exactor")) l.cloth = l.armour = {200, 160, 50};
        if (p.fall > 0) {
            // Lying down: turned and pressed flat.
            pl.angle += 1.2f * p.fall;
            pl.scale *= 1 - 0.15f * p.fall;
        }
        pl.scale *= p.bob;
        switch (l.frame) {
        case Frame::warg: draw_warg(cv, pl.moved({0, 0}, 0, 1.1f), l, p); break;
        case Frame::dragon: draw_winged(cv, pl, l, p, false); break;
        case Frame::griffon: draw_winged(cv, pl, l, p, true); break;
        case Frame::catapult: draw_siege(cv, pl, l, p, false); break;
        case Frame::trebuchet: draw_siege(cv, pl, l, p, true); break;
        case Frame::golem: draw_golem(cv, Place{pl.centre, pl.scale, left}, p); break;
        case Frame::grub: draw_grub(cv, Place{pl.centre, pl.scale, left}, p); break;
        case Frame::skeleton: draw_skeleton_king(cv, Place{pl.centre, pl.scale, left}, p); break;
        default:
            // The shoulders sway with the step.
            draw_humanoid(cv, pl.moved({-0.14f, 0}, 0.08f * p.stride, 0.96f), l, p);
            break;
        }
    }
    // The outline is made before tinting so that it whitens or fades together with the figure.
    outline(cv);
    if (p.flash > 0) tint_all(cv, {255, 255, 255}, p.flash);
    // Runs for death and for an entrance. At a fall of 1 the arguments are 0.45 and 0.65. No pose
    // sets both a flash and a fall, so at most one of the two tints applies.
    if (p.fall > 0) tint_all(cv, {90, 80, 80}, 0.45f * p.fall, 1 - 0.35f * p.fall);
}

}  // namespace

// Splits a sprite name into the base name, which is returned, and the pose, which is stored if the
// pointer isn't null. With no known suffix the name comes back unchanged and the pose is cleared,
// so a value left from an earlier call can't be mistaken for a result.
std::string strip_pose(const std::string& name, std::string* pose) {
    static const char* poses[] = {"-walk", "-attack-middle", "-attack-up", "-attack-down", "-attack", "-hit", "-death",
                                  "-idle", "-entrance"};
    for (const char* suffix : poses) {
        size_t n = std::strlen(suffix);
        // The strict comparison keeps a name that consists of nothing but a suffix whole, so the
        // base name is not empty after a match.
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) {
            if (pose) {
                // Adding 1 drops the leading dash. Of a two-part suffix just the last word is
                // kept: "-attack-middle" gives "middle", while "-walk" gives "walk".
                std::string s = suffix + 1;
                size_t dash = s.rfind('-');
                *pose = dash == std::string::npos ? s : s.substr(dash + 1);
            }
            return name.substr(0, name.size() - n);
        }
    }
    if (pose) pose->clear();
    return name;
}

// Decides family, frame count and canvas size from the name before anything is painted. Bosses go
// by words in the name and return early; other units are sized from their body radius.
SpriteRequest unit_sprite_request(const std::string& name) {
    SpriteRequest r;
    r.name = name;
    r.family = "unit";
    r.frames = 4;
    std::vector<std::string> words = name_words(name);
    if (has_word(words, "boss")) {
        // Two frames: the bosses' own draws use their posed names; these
        // stand for them on cards and sheets. Still far larger than any unit.
        r.family = "boss";
        r.frames = 2;
        if (has_word(words, "grub")) r.width = 224, r.height = 112;
        else if (has_word(words, "skelly")) r.width = r.height = 192;
        // The battle scales the king's posed sprites to a backdrop over the
        // whole view (and 168 px above it), centred (440, 66) px from the
        // king's home. A canvas of the view's shape (960 x 708 at 16:9) puts
        // the home at (0.958, 0.407) of it; the king stands just left of it
        // and the rest is left clear, so the battle in front stays in sight.
        std::string pose;
        strip_pose(name, &pose);
        if (has_word(words, "skelly") && !pose.empty()) r.width = 272, r.height = 200;
        else r.width = r.height = 160;
        return r;
    }
    // The pose is removed before the lookup, and the size depends on the unit alone, so a unit's
    // poses come out equally large and don't jump when the animation changes.
    UnitSubject u = find_subject(strip_pose(name));
    // Sprites are drawn at half their pixel size and bodies are 20 px per
    // metre, so a figure as wide as its body would be 80 px per metre; 52
    // keeps the atlas small (it is decoded at start-up) and the figures a
    // little inside their bodies.
    float side = 52.0f * (u.found ? u.radius : 1.0f);
    if (u.found && (u.tags & unit_tag_flying)) side *= 1.4f;  // wings reach past the body
    // Rounds to the nearest multiple of 4. A walker of radius 1 gets 52; a flyer of radius 1 has
    // 72.8, which becomes 72.
    int s = int(std::lround(side / 4.0f)) * 4;
    // Both limits are multiples of 4 as well, so clamping keeps the rounding. A radius of 0.5
    // gives 28 and is raised to 32.
    r.width = r.height = std::clamp(s, 32, 160);
    return r;
}

// The frame count comes from the request and must be the one the frame number was counted against,
// as make_pose derives its timing from the two together.
std::vector<uint8_t> paint_unit(const SpriteRequest& s, int frame) {
    ArtCanvas cv(s.width, s.height);
    paint_named_figure(cv, s.name, frame, s.frames);
    return cv.rgba8();
}

// Paints a card in layers: gradient, ring, then a figure made on its own canvas and copied over
// turned. A name that matches no unit and lacks the word "wip" gets the backdrop and ring alone.
std::vector<uint8_t> paint_card(const SpriteRequest& s, int frame) {
    ArtCanvas cv(s.width, s.height);
    std::vector<std::string> words = name_words(s.name);
    // Unit card art: a backdrop and the unit's figure facing up the card.
    // "wip" stands for any unfinished art (the griffon's card names it too):
    // it shows the placeholder, never one unit.
    std::string key;
    // Cards are looked up by an exact base key rather than by prefix, and the first row that
    // matches supplies the sprite key.
    for (const UnitDefinition& u : game_content.unit_definitions)
        if (u.kind != unit_kind_none && u.base_key == s.name && s.name != "wip") {
            key = u.sprite_key;
            break;
        }
    Rgb back = {70, 60, 80};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Goes from 0 at the top towards 1 at the bottom, so the backdrop darkens from 1.3 to
            // 0.7 times its base colour.
            float t = float(y) / float(s.height);
            cv.over(x, y, mixed(scaled(back, 1.3f), scaled(back, 0.7f), t), 1);
        }
    Place pl = canvas_place(cv);
    fill_ring(cv, pl, {0, 0}, 0.8f, 0.04f, {200, 180, 120}, 0.6f);
    if (!key.empty() || has_word(words, "wip")) {
        // Leaves a margin of 4 pixels on the shorter side. The figure needs a canvas of its own so
        // that its outline follows the figure and not the backdrop.
        int side = std::min(s.width, s.height) - 8;
        ArtCanvas fig(side, side);
        if (key.empty()) {
            // Unfinished art: a hammer and a question mark.
            Place f = canvas_place(fig);
            fill_capsule(fig, f, {-0.5f, 0.5f}, {0.3f, -0.3f}, 0.08f, 0.08f, wood);
            fill_polygon(fig, f, {{0.1f, -0.55f}, {0.55f, -0.1f}, {0.4f, 0.05f}, {-0.05f, -0.4f}}, steel);
            draw_text(fig, side / 2 - 4, side / 2 - 2, "?", {255, 240, 200}, 3);
            outline(fig);
        } else {
            // The sprite key carries no pose of its own here unless it ends in one, so the figure
            // normally walks, timed over four frames.
            paint_named_figure(fig, key, frame, 4);
        }
        // Turned to face up the card.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // A quarter turn done by swapping indices: the target column picks the source row,
                // and the target row picks the source column counted from the right. The source's
                // right edge thus lands at the top, so a figure facing right faces up. Each pixel
                // is four floats.
                const float* p = &fig.px[(size_t(x) * side + (side - 1 - y)) * 4];
                // Empty pixels are skipped, which leaves the backdrop as it is and also protects
                // the division by alpha below.
                if (p[3] <= 0) continue;
                float a = p[3];
                // The stored colour is divided by its alpha to recover the plain colour, because
                // the alpha is passed separately and would otherwise darken soft edges twice. The
                // offsets centre the figure on the card.
                cv.over((s.width - side) / 2 + x, (s.height - side) / 2 + y,
                        {uint8_t(p[0] / a * 255), uint8_t(p[1] / a * 255), uint8_t(p[2] / a * 255)}, a);
            }
    }
    return cv.rgba8();
}
