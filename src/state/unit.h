// The unit record: one fighter, totem or camp walker, held by value in a unit
// map of the game state under its 64-bit id. Code refers to units across
// ticks only by id; a pointer into a map lasts until the next erasure.
#pragma once
#include <cfloat>
#include <cstdint>
#include <set>
#include <vector>

#include "content/attributes.h"
#include "content/content_definition.h"
#include "physics/physics.h"
#include "render/effects.h"
#include "state/card_records.h"

// The last unit id and card id handed out. A new id is the counter plus one,
// advanced before use, so ids start at 1; never reset while the process runs.
extern int64_t unit_id_counter;
extern int64_t card_id_counter;

// One of the three phases of a wizard boss.
// How a wizard boss shoots in a phase: one shot on a wavy path, a ring of
// ten, or a fan of three.
enum class BossPhaseKind : int32_t { wave = 0, ring = 1, fan = 2 };

struct BossPhase {
    float threshold = 0;  // health fraction at which the phase starts
    BossPhaseKind kind = BossPhaseKind::wave;
    float colours[2][4] = {};  // RGBA
};

// Which attack a unit's next strike is. A witch doctor throws its damaging
// flask (plain), one potion flask (numbered as the potion kinds) or all of
// them at once; a healer heals or enrages; a cryomancer throws its slowing
// bolt or, rarely, a fan of shards. Every other unit attacks plainly.
enum AttackVariant : int32_t {
    attack_plain = 0,
    attack_heal_flask = 1,
    attack_haste_flask = 2,
    attack_slow_flask = 3,
    attack_midas_flask = 4,
    attack_every_flask = 5,
    attack_heal = 6,
    attack_rage = 7,
    attack_slowing_bolt = 8,
    attack_shard_fan = 9,
};

// What a warg raider's hook is doing.
enum class HookState : int32_t { idle = 0, extending = 1, retracting = 2 };

// A warg raider's hook.
struct UnitHook {
    HookState state = HookState::idle;
    float max_length = 0;  // px
    float length = 0;      // px
    int64_t target_id = 0;
};

// What a body's user data belongs to.
enum class BodyOwner : int32_t { none = 0, battle_unit = 1 };

// The user data of every unit body (and of the birds' bodies, which set only
// the two flags). No owner or an id missing from the map means "no unit".
struct UnitBodyUserData {
    BodyOwner kind = BodyOwner::none;
    int64_t unit_id = 0;
    uint8_t bird = 0;
    uint8_t struck = 0;
};

// One moving hit zone of a golem boss strike, in world pixels.
struct GolemSweep {
    float start[2] = {0, 0};
    float end[2] = {0, 0};
    float push[2] = {0, 0};  // knock-back given to every unit it hits
    float radius = 0;
    float remaining = 0;  // s
    float duration = 0;   // s
    std::set<int64_t> hit_ids;
};

struct StatusEffect {
    uint32_t code = 0;
    uint8_t stackable = 0;  // each addition is one more instance instead of a replacement
    std::vector<AttributeModifier> modifiers;
    float remaining = 0;    // seconds; +infinity for a permanent effect
    uint32_t removal_keys = 0;
    uint8_t density_override = 0;  // takes part in the body density of the unit
    float density = 0;
};

// Countdowns that each count only while above 0; the unit is removed in the
// tick in which one of them runs out.
struct DespawnTimers {
    float leave = 0;  // a unit leaving the fight (dying) is gone by then at the latest
    float death = 0;  // a dead unit's body lies until then, playing its death
    float fade = 0;   // a totem or hidden unit fades out over it (alpha twice the time left)
};

struct Unit {
    int64_t id = 0;
    UnitOrTotem kind = UnitOrTotem::unit;
    uint32_t definition = 0;  // unit_definitions row (a totem's is of unit_kind_totem)
    int32_t variant = 0;      // rarity variant; a totem: its totem kind
    int32_t group = 0;        // spawn group: the level number
    bool visible = true;
    bool selected = false;
    bool highlighted = false;
    bool dying = false;
    DespawnTimers despawn_timers;
    bool alive = true;
    bool frozen = false;
    bool killed = false;
    float detonation_timer = 0;
    bool placed = false;
    float x = 0, y = 0;  // world pixels, y up
    float angle = 0;     // radians; pi faces left
    float home_x = 0, home_y = 0, home_angle = 0;
    b2BodyId body = b2_nullBodyId;
    float radius = 0;  // metres
    int64_t source_card_id = -1;
    int32_t hand_index = -1;   // the mission hand card the unit stands for
    bool from_mission_hand = false;  // played from a mission hand
    int32_t chain_index = -1;  // chain attack bookkeeping
    bool harmless = false;
    bool invulnerable = false;
    uint64_t path_id = 0;
    double knockback[2] = {0, 0};
    bool has_destination = false;
    float destination[2] = {0, 0};
    bool settling = false;
    float settle_timer = 0;
    bool to_temple = false;
    int32_t loop_sound = 0;   // sound instance handles, 0 none
    int32_t voice_sound = 0;
    EffectSystem effects;
    int64_t forced_target_id = 0;
    int64_t target_id = 0;
    double next_retarget_time = 0;
    AttackVariant attack_variant = attack_plain;
    bool in_attack_range = false;
    double attack_period = 0;
    double attack_timer = 0;
    bool quick_attack = false;
    int32_t quick_attack_count = 0;
    float hit_reaction_timer = 0;
    float random_phase = 0;  // 0..100
    bool idle = false;
    bool advancing = true;
    float avoid_direction[2] = {0, 0};
    float avoid_time = 0;
    float avoid_age = 0;
    double health = 0;
    double damage_taken_total = 0;
    AttributeTable attributes{};
    bool attributes_dirty = false;
    std::vector<StatusEffect> status_effects;
    bool in_camp = false;
    float arrival_flash_timer = 0;
    bool enraged = false;
    float rage_grow_timer = 0;
    float stagger_timer = 0;
    float gold_drop_timer = 0;
    int32_t heal_count = 0;
    int32_t division_count = 0;
    float kind6_factors[3] = {0, 0.7f, 3.0f};
    std::vector<BossPhase> boss_phases;
    int32_t reinforcement_stage = 0;
    bool flank_pending = true;
    float reveal_timer = 0;
    int32_t attack_count = 0;
    bool retreat_requested = false;
    bool retreating = false;
    float retreat_point[2] = {0, 0};
    float alive_time = 0;
    bool nearest_only = false;
    bool entering = false;
    bool arrival_marked = false;
    float fixed_facing = 0;
    bool wandering = false;
    bool stumbling = false;
    float stumble_clock = 0;
    float wander_point[2] = {0, 0};
    bool face_target = false;
    bool low_health_rage_done = false;
    float frost_hit_timer = 0;
    float frost_hit_interval = 0;
    uint32_t frost_hits_left = 0;
    double frost_hit_damage = 0;
    std::vector<UnitHook> hooks;
    bool hooked = false;
    float hook_point[2] = {0, 0};
    float hook_distance = 0;
    float hook_cooldown = 0;
    float flame_timer = 0;
    int32_t ice_javelin_hits = 0;
    bool last_stand_used = false;
    bool empowered_attack = false;
    bool low_health_fired[4] = {false, false, false, false};
    int32_t beacon_attack_count = 0;
    int32_t caster_hit_count = 0;
    int32_t fighter_hits_taken = 0;
    bool last_stand = false;
    float last_stand_time = 0;
    int32_t attack_limit = 0;
    int32_t attacks_made = 0;
    int32_t hit_counters[2] = {0, 0};  // further counters of the hit and totem code
    float beam_clock = 0;
    bool beam_protected = false;
    int32_t gruk_strike_count = 0;
    int32_t poison_stacks = 0;
    float poison_timer = FLT_MAX;
    float forced_target_timer = 0;
    int32_t grub_attack = 2;
    float grub_idle_time = 0;
    bool king_attacking = false;
    float king_idle_time = 0;
    float implosion_timer = 0;
    float implosion_point[2] = {0, 0};
    float king_blast_timer = 0;
    float king_blast_tick = 0;
    float snake_clock = 0;
    float snake_base_pose[3] = {0, 0, 0};
    float snake_pattern_timer = 0;
    float snake_hit_cooldown = 0;
    float snake_spin_phase = 0;
    float snake_beam_points[2][2] = {};
    EffectSystem snake_eye_effects;
    float snake_head_pose[3] = {0, 0, 0};
    EffectSystem snake_rune_effects;
    float snake_laser_point[2] = {0, 0};
    float snake_laser_target[2] = {0, 0};
    float snake_laser_velocity[2] = {0, 0};
    float snake_laser_distance = 0;
    float snake_laser_timer = 0;
    float snake_laser_cooldown = 0;
    float snake_laser_tick = 0;
    float snake_laser_retarget = 0;
    int32_t snake_pattern = 3;
    int32_t golem_attack = 3;
    float golem_reach = 0;
    std::vector<GolemSweep> golem_sweeps;
    float golem_cooldown = 0.3f;
    float golem_entrance_time = 0;
    float golem_idle_time = 0;
};

// The live test of the battle code.
inline bool unit_is_live(const Unit& unit) { return unit.kind == UnitOrTotem::unit && unit.alive && !unit.dying; }

// One queued battle unit; drain_spawn_queue turns it into a unit.
struct SpawnRequest {
    UnitOrTotem kind = UnitOrTotem::unit;
    uint32_t definition = 0;
    int64_t source_card_id = -1;
    int32_t group = 0;  // 0 or below: the current level
    float x = 0, y = 0, angle = 0;
    std::vector<StatusEffect> status_effects;
    uint32_t division_count = 0;  // above 0 adds the division effect
};
