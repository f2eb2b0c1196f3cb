#include "abilities/coins.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/battle_clock.h"
#include "battle/collision_categories.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/floating_texts.h"
#include "battle/units/unit_movement.h"
#include "physics/wall_body.h"
#include "platform/frame_driver.h"
#include "platform/log.h"
#include "platform/mouse_state.h"
#include "platform/random.h"
#include "render/current_sprite.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"

const char* const coin_kind_names[coin_list_count] = {"gold", "emerald", "sapphire", "ruby", "diamond"};
const float coin_tint_table[7][4] = {{1, 1, 1, 1},       {1, 1, 1, 1},   {1, 1, 1, 1},         {1.2f, 1.2f, 1.2f, 1},
                                     {1, 1, 1.2f, 1},    {1, 0.9f, 1, 1}, {0.9f, 0.9f, 1.1f, 1}};
uint32_t coin_tint_counter = 0;
double (*gold_break_up_draw)() = game_random_tempered;

namespace {

constexpr int32_t digit_count = 19;  // int64 holds up to 9.2 x 10^18
constexpr float landing_seconds = 0.15f;
constexpr float coin_radius_m = 0.2f;
constexpr double coin_sound_gap = 0.035;

double power_of_ten(int32_t d) {
    // Exact for every denomination a drop can make (10^22 is the last exact
    // power of ten in a double).
    static const double table[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (d >= 0 && d < 23) return table[d];
    return std::pow(10.0, double(d));
}

double world_pixels_width() { return battlefield_view_width(); }
double world_pixels_height() { return battlefield_view_height(); }

void destroy_coin_body(Coin& coin) {
    if (b2World_IsValid(game_state.coin_world) && b2Body_IsValid(coin.body)) b2DestroyBody(coin.body);
    coin.body = b2_nullBodyId;
}

// Removal moves the list's last coin into the slot, so list order is not stable.
void remove_coin(std::vector<Coin>& list, size_t index) {
    destroy_coin_body(list[index]);
    if (index + 1 != list.size()) list[index] = list.back();
    list.pop_back();
}

void create_coin_body(Coin& coin) {
    const double u = game_random_tempered();
    const double u2 = game_random_tempered();
    b2BodyDef def = b2DefaultBodyDef();
    def.type = b2_dynamicBody;
    def.position = {coin.position[0] / pixels_per_metre, coin.position[1] / pixels_per_metre};
    def.linearDamping = float(3 + 3 * u);
    def.angularDamping = 1;
    coin.body = b2CreateBody(game_state.coin_world, &def);
    b2ShapeDef shape = b2DefaultShapeDef();
    shape.material.friction = 0.3f;
    shape.material.restitution = float(0.1 + 0.2 * u2);
    shape.density = 3;
    shape.filter.categoryBits = collision_coin;
    // From the third won level on a coin no longer touches the walls.
    shape.filter.maskBits = coin.levels_survived > 2 ? collision_coin : collision_coin | collision_coin_arena;
    const b2Circle circle{{0, 0}, coin_radius_m};
    b2CreateCircleShape(coin.body, &shape, &circle);
}

// At most one coin sound per 35 ms, however many coins move together.
void play_coin_sound(float x) {
    GameState& g = game_state;
    if (battle_seconds < double(g.coin_sound_time) + coin_sound_gap) return;
    play_sound(sound_id_of("coins_collect", 0), sound_group_battlefield, 1.0, stereo_pan_for_x(x));
    g.coin_sound_time = float(battle_seconds);
}

// Pick-ups close together in place and time add up in one gold text.
void show_picked_gold(const Coin& coin, double gold) {
    for (FloatingText& text : game_state.floating_texts) {
        if (text.kind != FloatingTextKind::gold || text.age > 0.15f) continue;
        const float dx = text.x - coin.position[0], dy = text.y - coin.position[1], dz = text.depth - 12;
        if (dx * dx + dy * dy + dz * dz > 1600) continue;
        text.age = 0;
        text.amount += double(float(gold));
        return;
    }
    FloatingText text;
    text.kind = FloatingTextKind::gold;
    text.variant = NumberStyle::plain;
    text.amount = double(float(gold));
    text.age = 0;
    text.life = 1.0f;
    text.rise = 40;
    text.layer_mask = floating_text_battlefield;
    text.x = coin.position[0];
    text.y = coin.position[1];
    text.depth = 12;
    text.push = 0;
    add_floating_text(text);
}

// A unit vector, (0, 0) for a zero vector.
void normalise(float& x, float& y) {
    const float length = std::sqrt(x * x + y * y);
    if (length > 0) {
        x /= length;
        y /= length;
    } else {
        x = y = 0;
    }
}

// Where a coin is in the merge: a coin in flight never merges.
bool mergeable(const Coin& coin) { return coin.state == coin_landing || coin.state == coin_resting; }

// Bodies woken by this tick's merges that slept before them, and a coin's
// contacts; kept between ticks so that a merge allocates nothing once they
// have grown.
std::vector<b2BodyId> sleeping_coin_bodies;
std::vector<b2ContactData> coin_contacts;

struct CoinSlot {
    size_t list = 0, index = 0;
    float distance = 0;
};

// The nine coins nearest to list[a][w] that may merge into it; fewer than
// nine when there are not so many.
size_t nearest_nine(size_t a, size_t w, CoinSlot (&slots)[9]) {
    const auto& lists = game_state.coin_lists;
    const Coin& centre = lists[a][w];
    size_t found = 0;
    // The farthest kept slot (the first of equals), found again only when a
    // slot changes.
    size_t far = 0;
    auto find_far = [&] {
        far = 0;
        for (size_t s = 1; s < 9; ++s)
            if (slots[s].distance > slots[far].distance) far = s;
    };
    for (size_t l = 0; l < coin_list_count; ++l) {
        const std::vector<Coin>& list = lists[l];
        for (size_t i = l == a ? w + 1 : 0; i < list.size(); ++i) {
            const Coin& c = list[i];
            if (c.denomination != centre.denomination || !mergeable(c)) continue;
            const float dx = c.position[0] - centre.position[0], dy = c.position[1] - centre.position[1];
            const float d = dx * dx + dy * dy;
            if (found < 9) {
                slots[found++] = {l, i, d};
                if (found == 9) find_far();
                continue;
            }
            if (d < slots[far].distance) {
                slots[far] = {l, i, d};
                find_far();
            }
        }
    }
    return found;
}

}  // namespace

double coin_value(int32_t denomination) {
    return std::round(power_of_ten(denomination) * game_state.player_attributes[attribute_gold_gain].value);
}

size_t coin_count() {
    size_t n = 0;
    for (const std::vector<Coin>& list : game_state.coin_lists) n += list.size();
    return n;
}

void credit_gold(double amount) {
    if (!std::isfinite(amount)) {
        log_line("A gold credit of " + std::to_string(amount) + " was refused.");
        return;
    }
    GameState& g = game_state;
    g.ui.last_gold_time = battle_seconds;
    g.gold += amount;
    g.run_gold += amount;
    if (g.session_mode == SessionMode::trial) {
        g.trial_gold += amount;
        if (g.ui.trial_running) g.trial_reward_gold += amount;
    }
}

b2WorldId create_coin_world() {
    b2WorldDef definition = b2DefaultWorldDef();
    definition.gravity = {0, 0};
    definition.enableContinuous = false;
    return b2CreateWorld(&definition);
}

void create_coin_arena() {
    GameState& g = game_state;
    if (!b2World_IsValid(g.coin_world)) return;
    if (b2Body_IsValid(g.coin_arena_body)) b2DestroyBody(g.coin_arena_body);
    g.coin_arena_body = b2_nullBodyId;

    const BattlefieldOrigin origin = battlefield_origin(true);
    const float w = float(world_pixels_width() / pixels_per_metre), h = float(world_pixels_height() / pixels_per_metre);
    // Walls 25 m thick either side of their centre lines: the sides and the
    // ceiling at the view's edges, the floor 0.3 H below the centre, and a
    // block over the interface's controls in the lower left.
    const b2Polygon boxes[] = {
        b2MakeOffsetBox(25, h / 2 + 25, {-w / 2 - 25, 0}, b2Rot_identity),
        b2MakeOffsetBox(25, h / 2 + 25, {w / 2 + 25, 0}, b2Rot_identity),
        b2MakeOffsetBox(w / 2 + 25, 25, {0, h / 2 + 25}, b2Rot_identity),
        b2MakeOffsetBox(w / 2 + 25, 25, {0, -0.3f * h - 25}, b2Rot_identity),
        b2MakeOffsetBox(0.25f * w, 0.125f * h, {-0.34f * w, -0.39f * h}, b2Rot_identity),
    };
    const b2Vec2 position = {float(origin.x / pixels_per_metre), float(origin.y / pixels_per_metre)};
    g.coin_arena_body = create_wall_body(g.coin_world, position, boxes, collision_coin_arena, collision_coin);
}

void spawn_coin(float x, float y, int32_t denomination, float spread) {
    Coin coin;
    coin.depth_jitter = float(0.5 * game_random_tempered());
    game_rng_state = rng_step(game_rng_state);
    const double angle = 2 * std::numbers::pi * double(game_rng_state) / 4294967295.0;
    game_rng_state = rng_step(game_rng_state);
    // Uniform over the disc.
    const double r = std::sqrt(double(spread) * double(spread) * double(game_rng_state) / 4294967295.0);
    coin.land_from[0] = coin.position[0] = x;
    coin.land_from[1] = coin.position[1] = y;
    coin.land_to[0] = float(x + std::cos(angle) * r);
    coin.land_to[1] = float(y + std::sin(angle) * r);
    std::memcpy(coin.tint, coin_tint_table[coin_tint_counter % 7], sizeof coin.tint);
    coin_tint_counter += 1;
    coin.denomination = denomination;
    game_state.coin_lists[coin_list_of(denomination)].push_back(coin);
}

std::array<int64_t, 19> break_up_gold(int64_t amount, size_t coins_out) {
    std::array<int64_t, digit_count> c{};
    int64_t rest = std::max<int64_t>(amount, 0);
    for (int32_t i = 0; i < digit_count; ++i) {
        c[size_t(i)] = rest % 10;
        rest /= 10;
    }
    const double f = std::min(double(coins_out) / double(coin_merge_threshold), 1.0);
    // Upward, so a coin broken in one step is never broken again.
    for (size_t i = 1; i < size_t(digit_count); ++i) {
        if (c[i] == 0) continue;
        const double u = gold_break_up_draw();
        const int64_t k = std::max<int64_t>(int64_t(std::round(u * (1 - f) * double(c[i]))), 0);
        c[i] -= k;
        c[i - 1] += 10 * k;
    }
    return c;
}

void spawn_coins_for_gold(double amount, float x, float y) {
    // A negative drop would take gold away in fast simulation and has no
    // spread; NaN is no amount at all. Both count as nothing.
    int64_t a = 0;
    if (amount >= 9.2e18)
        a = std::numeric_limits<int64_t>::max();
    else if (amount >= 1)
        a = int64_t(amount);
    const std::array<int64_t, digit_count> c = break_up_gold(a, coin_count());
    if (updates_per_frame == 0) {
        if (a <= 0) return;
        const float spread = float(std::min(20 * (std::log(double(a)) / std::log(4.0) + 1), 200.0));
        for (int32_t i = 0; i < digit_count; ++i)
            for (int64_t n = 0; n < c[size_t(i)]; ++n) spawn_coin(x, y, i, spread);
        return;
    }
    double sum = 0;
    for (int32_t i = 0; i < digit_count; ++i) sum += coin_value(i) * double(c[size_t(i)]);
    credit_gold(sum);
}

void merge_coins() {
    auto& lists = game_state.coin_lists;
    size_t n = coin_count();
    if (n <= coin_merge_threshold) return;
    // Coins that may still merge, by denomination: a coin whose denomination
    // has fewer than ten of them cannot find nine partners, so it is passed
    // over without a search.
    std::vector<size_t> mergeable_count;
    auto count_of = [&](int32_t d) -> size_t& {
        const size_t k = size_t(std::max(d, 0));
        if (k >= mergeable_count.size()) mergeable_count.resize(k + 1, 0);
        return mergeable_count[k];
    };
    for (const std::vector<Coin>& list : lists)
        for (const Coin& c : list)
            if (mergeable(c)) count_of(c.denomination) += 1;

    // A coin absorbed into a merge leaves its heap as it lay. Destroying a
    // body wakes every body it touched, and a woken heap is solved again for
    // at least half a second though nothing in it moves: the sleeping bodies
    // a removed coin touched (the kinematic arena among them: awake, it wakes
    // every heap that leans on its walls) are put back to sleep after the
    // merges. A sleeping body keeps no velocity and no sleep time, so they
    // are as they were; nothing else in the world was woken.
    std::vector<b2BodyId>& sleeping = sleeping_coin_bodies;
    sleeping.clear();
    auto note_sleeping_neighbours = [&](const Coin& coin) {
        if (!b2Body_IsValid(coin.body)) return;
        coin_contacts.resize(size_t(b2Body_GetContactCapacity(coin.body)));
        const int n = b2Body_GetContactData(coin.body, coin_contacts.data(), int(coin_contacts.size()));
        for (int i = 0; i < n; ++i) {
            const b2ContactData& contact = coin_contacts[size_t(i)];
            for (b2ShapeId shape : {contact.shapeIdA, contact.shapeIdB}) {
                const b2BodyId other = b2Shape_GetBody(shape);
                if (!B2_ID_EQUALS(other, coin.body) && b2Body_IsValid(other) && !b2Body_IsAwake(other))
                    sleeping.push_back(other);
            }
        }
    };

    for (size_t a = 0; a < coin_list_count && n > coin_merge_threshold; ++a) {
        for (size_t w = 0; w < lists[a].size() && n > coin_merge_threshold;) {
            const Coin& centre = lists[a][w];
            CoinSlot slots[9];
            if (!mergeable(centre) || count_of(centre.denomination) < 10 || nearest_nine(a, w, slots) < 9) {
                ++w;
                continue;
            }
            // Highest (list, index) first, so no removal moves a coin still to be removed.
            std::sort(std::begin(slots), std::end(slots), [](const CoinSlot& p, const CoinSlot& q) {
                return p.list != q.list ? p.list > q.list : p.index > q.index;
            });
            for (const CoinSlot& s : slots) {
                note_sleeping_neighbours(lists[s.list][s.index]);
                remove_coin(lists[s.list], s.index);
            }
            n -= 9;
            Coin& merged = lists[a][w];
            count_of(merged.denomination) -= 10;
            merged.denomination += 1;
            count_of(merged.denomination) += 1;
            const size_t target = coin_list_of(merged.denomination);
            if (target != a) {
                const Coin moved = merged;
                merged = lists[a].back();
                lists[a].pop_back();
                lists[target].push_back(moved);
            }
            // The same w now holds the merged coin or the one moved into its slot.
        }
    }
    for (b2BodyId body : sleeping)
        if (b2Body_IsValid(body)) b2Body_SetAwake(body, false);
}

void update_coins(double dt) {
    GameState& g = game_state;
    merge_coins();
    const double w = world_pixels_width(), h = world_pixels_height();
    const BattlefieldOrigin origin = battlefield_origin(false);
    const float counter_x = float(origin.x - w / 16), counter_y = float(origin.y + h / 2 - 0.0278 * h);
    const float growth = float(1 + 19 * dt);
    const float fdt = float(dt);
    const bool cursor_picks = is_vendor_view(g.ui.hud_view) && mouse_in_client;
    const Vec2 cursor = world_to_screen();
    const float pickup_range = float(g.player_attributes[attribute_cursor_gold_pickup_range].value);
    const bool world_valid = b2World_IsValid(g.coin_world);

    for (size_t l = 0; l < coin_list_count; ++l) {
        std::vector<Coin>& list = g.coin_lists[l];
        for (size_t i = 0; i < list.size();) {
            Coin& coin = list[i];
            coin.age += fdt;
            bool sound = false, done = false;
            switch (coin.state) {
                case coin_landing: {
                    const float t = std::clamp(coin.age / landing_seconds, 0.0f, 1.0f);
                    coin.position[0] = coin.land_from[0] + (coin.land_to[0] - coin.land_from[0]) * t;
                    coin.position[1] = coin.land_from[1] + (coin.land_to[1] - coin.land_from[1]) * t;
                    if (coin.age / landing_seconds >= 1) {
                        coin.state = coin_resting;
                        if (world_valid && !b2Body_IsValid(coin.body)) create_coin_body(coin);
                    }
                    break;
                }
                case coin_resting: {
                    coin.rest_time += fdt;
                    const float dx = cursor.x - coin.position[0], dy = cursor.y - coin.position[1];
                    if (cursor_picks && std::sqrt(dx * dx + dy * dy) < pickup_range) {
                        float nx = dx, ny = dy;
                        normalise(nx, ny);
                        coin.velocity[0] = nx * 20;
                        coin.velocity[1] = nx == 0 && ny == 0 ? 20 : ny * 20;
                        coin.state = coin_to_cursor;
                        show_picked_gold(coin, coin_value(coin.denomination));
                        destroy_coin_body(coin);
                    }
                    // A collector's mark sends the coin straight to the counter,
                    // even one the cursor took in this tick.
                    if (coin.collected) {
                        coin.state = coin_to_counter;
                        destroy_coin_body(coin);
                        sound = true;
                    }
                    break;
                }
                case coin_to_cursor: {
                    float nx = cursor.x - coin.position[0], ny = cursor.y - coin.position[1];
                    const float d = std::sqrt(nx * nx + ny * ny);
                    normalise(nx, ny);
                    const float s = std::max(6.0f, nx * coin.velocity[0] + ny * coin.velocity[1]);
                    if (d > 1 && s * fdt < d) {
                        coin.position[0] += nx * s * fdt;
                        coin.position[1] += ny * s * fdt;
                        coin.velocity[0] = nx * s * growth;
                        coin.velocity[1] = ny * s * growth;
                    } else {
                        coin.position[0] = cursor.x;
                        coin.position[1] = cursor.y;
                        coin.velocity[0] = coin.velocity[1] = 0;
                        coin.state = coin_to_counter;
                        sound = true;
                    }
                    break;
                }
                case coin_to_counter: {
                    float nx = counter_x - coin.position[0], ny = counter_y - coin.position[1];
                    normalise(nx, ny);
                    const float s = std::max(1000.0f, nx * coin.velocity[0] + ny * coin.velocity[1]) + 400 * fdt;
                    coin.velocity[0] = nx * s;
                    coin.velocity[1] = ny * s;
                    coin.position[0] += coin.velocity[0] * fdt;
                    coin.position[1] += coin.velocity[1] * fdt;
                    const float ex = counter_x - coin.position[0], ey = counter_y - coin.position[1];
                    done = std::sqrt(ex * ex + ey * ey) < 10;
                    break;
                }
                default:
                    break;
            }
            if (b2Body_IsValid(coin.body)) {
                const b2Vec2 p = b2Body_GetPosition(coin.body);
                coin.position[0] = p.x * pixels_per_metre;
                coin.position[1] = p.y * pixels_per_metre;
            }
            if (sound) play_coin_sound(coin.position[0]);
            if (!done) {
                ++i;
                continue;
            }
            // The gold is worth what the gain says when it arrives.
            g.ui.collected_coin_kinds |= 1u << l;
            const double gold = coin_value(coin.denomination);
            remove_coin(list, i);
            credit_gold(gold);
        }
    }
}

void enable_coin_collisions() {
    for (std::vector<Coin>& list : game_state.coin_lists)
        for (Coin& coin : list) {
            coin.levels_survived += 1;
            if (coin.levels_survived <= 2 || !b2Body_IsValid(coin.body)) continue;
            b2ShapeId shapes[4];
            const int count = b2Body_GetShapes(coin.body, shapes, 4);
            for (int s = 0; s < count; ++s) b2Shape_SetFilter(shapes[s], b2Filter{collision_coin, collision_coin, 0});
        }
}

void clear_all_coins() {
    for (std::vector<Coin>& list : game_state.coin_lists) {
        for (Coin& coin : list) destroy_coin_body(coin);
        list.clear();
    }
}

void clear_offscreen_coins(int32_t level) {
    const double w = world_pixels_width(), h = world_pixels_height();
    const double left = level_slot_x(level), centre = terrain_centre_y();
    for (std::vector<Coin>& list : game_state.coin_lists)
        for (size_t i = 0; i < list.size();) {
            const double x = list[i].position[0], y = list[i].position[1];
            if (x + 100 < left || x - 100 > left + w || y + 100 < centre - h / 2 || y - 100 > centre + h / 2)
                remove_coin(list, i);
            else
                ++i;
        }
}

void move_coins_left(double distance) {
    const float d = float(distance);
    for (std::vector<Coin>& list : game_state.coin_lists)
        for (Coin& coin : list) {
            coin.position[0] -= d;
            coin.land_from[0] -= d;
            coin.land_to[0] -= d;
            if (b2Body_IsValid(coin.body)) {
                const b2Vec2 p = b2Body_GetPosition(coin.body);
                b2Body_SetTransform(coin.body, {p.x - d / pixels_per_metre, p.y}, b2Body_GetRotation(coin.body));
            }
        }
}

void draw_coins() {
    SpriteBatch* batch = current_batch;
    // The copies are placed by offset: the battlefield pass draws without a
    // clip rectangle or transform.
    if (!batch || !clip_stack.empty() || !transform_stack.empty()) return;
    // A band of light sweeps diagonally over the coins once every 8 s.
    const float sweep = std::fmod(float(battle_seconds), 8.0f) * 0.125f * 6000;
    for (size_t l = 0; l < coin_list_count; ++l) {
        const std::vector<Coin>& list = game_state.coin_lists[l];
        if (list.empty()) continue;
        const SpriteAnimation& animation = sprite_animation_named(std::string("drop-") + coin_kind_names[l]);
        reset_current_sprite();
        set_sprite_frame(animation, 0, true);
        // One quad at the origin; every coin of the list is a copy of it.
        const uint64_t start = batch->vertex_count;
        draw_sprite();
        if (batch->vertex_count != start + 6) continue;
        SpriteVertex prepared[6];
        std::memcpy(prepared, batch->vertices + start, sizeof prepared);
        const uint32_t n = uint32_t(list.size());
        // When the batch cannot grow, only the first coin is shown (in the
        // quad already there).
        const uint32_t shown = reserve_batch_vertices(*batch, start + 6 * uint64_t(n)) ? n : 1;
        for (uint32_t i = 0; i < shown; ++i) {
            const Coin& coin = list[i];
            float x = coin.position[0], y = coin.position[1];
            if (b2Body_IsValid(coin.body)) {
                const b2Vec2 p = b2Body_GetPosition(coin.body);
                x = p.x * pixels_per_metre;
                y = p.y * pixels_per_metre;
            }
            const float phase = float(double(rng_step(n + 5 * i)) / 4294967295.0);
            const float depth = (coin.state == coin_landing ? 165.0f : 167.0f) + coin.depth_jitter;
            const float* tint = l == 0 ? coin.tint : coin_tint_table[0];
            SpriteVertex* out = batch->vertices + start + 6 * uint64_t(i);
            for (int v = 0; v < 6; ++v) {
                out[v] = prepared[v];
                const float wx = prepared[v].position[0] + x, wy = prepared[v].position[1] + y;
                out[v].position[0] = wx;
                out[v].position[1] = wy;
                out[v].position[2] = depth;
                float j = std::fmod(3 * wx + wy + 300 * phase, 6000.0f);
                if (j < 0) j += 6000;
                float e = std::fabs(j - sweep);
                e = std::min(e, 6000 - e);
                float b = 0;
                if (e <= 22)
                    b = 1;
                else if (e < 220) {
                    const float t = (e - 22) / 198;
                    b = 1 - (3 - 2 * t) * t * t;
                }
                const float shine = 1 + 0.7f * b;
                out[v].colour[0] = tint[0] * shine;
                out[v].colour[1] = tint[1] * shine;
                out[v].colour[2] = tint[2] * shine;
                out[v].colour[3] = tint[3];
            }
        }
        close_draw_command();
    }
}
