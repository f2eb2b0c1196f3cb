// The upgrade table against the row tables it was transcribed from: a digest
// of each row computed from those tables, per-vendor counts, the grouping lists
// stated beside them, a sample of whole rows, and the rules the rows carry
// (per-level values, description texts). What the rows cost and what their
// values become in a game are progression's (upgrades, blight_row_values).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "platform/localisation.h"
#include "row_fields.h"
#include "shipped_languages.h"

namespace {

// A reference to the live table, so its contents change with each build. Tests that need a
// snapshot take one with "const auto first = rows()", which copies all the rows.
const auto& rows() { return game_content.upgrade_definitions; }

// "0-12, 14" style lists as the grouping tables write them.
std::set<int> row_set(std::initializer_list<std::pair<int, int>> ranges) {
    // Both ends of a range are included: {0, 12} and {14, 16} give 13 + 3 = 16 rows and leave out
    // 13, while a single row is written {18, 18}. Ranges that overlap merge without notice, as in
    // any set.
    std::set<int> out;
    for (auto [first, last] : ranges)
        for (int row = first; row <= last; ++row) out.insert(row);
    return out;
}

// Takes a plain function pointer, so the lambdas passed in can't capture anything. Comparing the
// whole result with a set states both that the named rows satisfy the condition and that no other
// row does.
std::set<int> rows_where(bool (*predicate)(const ContentDefinition&)) {
    std::set<int> out;
    for (int row = 0; row < upgrade_definition_count; ++row)
        if (predicate(rows()[row])) out.insert(row);
    return out;
}

// The rows that each unlock one unit type. They sit with a gold vendor but have no price, so the
// price and prerequisite checks have to set them apart from the vendor's other rows.
const std::set<int> unit_unlock_rows = {168, 169, 170, 179, 180, 181, 182};
// Rows without a key, kept in the table so that the rows after them keep their indices.
// Prerequisites and the tests address rows by index, so removing one would shift the rest.
const std::set<int> blank_rows = {13, 45, 58, 59, 67, 74};

// What a row costs and what its modifiers do, as named texts (the
// modifiers' transforms are functions, checked where they sit).
RowFields cost_and_modifier_fields(const ContentDefinition& d) {
    // The row digests cover just these fields. Vendor, display order, flags, prerequisites and
    // placeholders are outside them and are held by the other tests, so a new field of a row needs
    // a check in one place or the other.
    RowFields f;
    f.add("gold_costs", d.gold_costs);
    f.add("blight_costs", d.blight_costs);
    f.add("max_level", d.max_level);
    f.add("cost_growth", d.cost_growth);
    for (size_t i = 0; i < d.modifiers.size(); ++i) {
        const AttributeModifier& m = d.modifiers[i];
        // The index is part of each name, for example "modifiers[1].values", so that a message
        // points at the modifier concerned when a row has several.
        const std::string at = "modifiers[" + std::to_string(i) + "].";
        f.add(at + "target_tags", m.target_tags);
        f.add(at + "target_kind", m.target_kind);
        f.add(at + "attribute", m.attribute);
        f.add(at + "operation", m.operation);
        f.add(at + "inverted", m.inverted);
        f.add(at + "show_when_zero", m.show_when_zero);
        f.add(at + "values", m.values);
        f.add(at + "roll_offset", m.roll_offset);
    }
    return f;
}

class UpgradeTable : public ::testing::Test {
protected:
    // Runs before each test, unlike a suite-wide set-up, because some of these tests scribble on
    // the table or blank rows in it. Each test therefore starts from a fresh build whatever the
    // one before it left behind.
    void SetUp() override { init_upgrade_definitions(); }
};

std::set<int> vendor_rows(int vendor) {
    std::set<int> out;
    for (int row = 0; row < upgrade_definition_count; ++row)
        if (rows()[row].vendor == vendor) out.insert(row);
    return out;
}

TEST_F(UpgradeTable, EveryVendorHoldsExactlyItsRows) {
    // The position in this list is the vendor number, with the blank rows last under vendor_none.
    // A set per vendor shows a misplaced row twice, as missing from one vendor and as extra in
    // another.
    const std::vector<std::set<int>> expected = {
        row_set({{0, 12}, {14, 16}, {18, 18}, {34, 34}, {168, 170}, {179, 182}}),
        row_set({{17, 17}, {19, 29}, {76, 77}, {98, 99}, {178, 178}, {184, 184}}),
        row_set({{30, 33}, {35, 38}, {40, 43}, {93, 93}, {174, 175}, {188, 190}}),
        row_set({{39, 39}, {44, 44}, {46, 51}, {56, 57}, {86, 87}, {91, 91}, {171, 173}}),
        row_set({{52, 55}, {78, 78}, {92, 92}, {176, 177}, {183, 183}, {185, 187}, {191, 193}}),
        row_set({{60, 66}, {68, 73}, {75, 75}, {79, 85}, {88, 90}, {94, 97}, {100, 167}, {194, 200}}),
        blank_rows,
    };
    // A second statement of the sizes, which catches a mistyped range in the lists above. Together
    // they make 201, the number of rows, so no row is left without a place.
    const size_t counts[] = {25, 18, 18, 16, 15, 103, 6};
    for (int vendor = vendor_high_shaman; vendor <= vendor_none; ++vendor) {
        EXPECT_EQ(vendor_rows(vendor), expected[vendor]) << "vendor " << vendor;
        EXPECT_EQ(expected[vendor].size(), counts[vendor]) << "vendor " << vendor;
    }
}

// One digest a row of what it costs and what its modifiers do, worked out
// from the row tables: a dropped or mistyped cell names its row and prints
// what the row now holds.
TEST_F(UpgradeTable, EachRowsCostsAndModifiersMatchTheRowTables) {
    // The key is stored beside the digest, so a row that was moved or renamed is reported
    // separately from one whose costs changed.
    struct RowDigest {
        const char* key;
        uint64_t costs_and_modifiers;
    };
    // The position is the row index, and the trailing numbers mark each tenth row to help with
    // counting. The array takes no more than upgrade_definition_count entries; a missing one would
    // leave a null key at the end, so a new row needs its entry here. The six blank rows share one
    // digest because they have the same costs and no modifiers.
    const RowDigest expected[upgrade_definition_count] = {
        {"portal-plateau", 0x5747e8e20d8735b5},  // 0
        {"demonic-exactors", 0xbc677634a5bcb670},
        {"feral-resilience", 0x2ed2869e11bbffb2},
        {"ravaging-shade", 0xa5b708a7c57af1fd},
        {"feral-might", 0x8dde8faa348771ff},
        {"berserk-wrath", 0x19b394990c99b8d7},
        {"bloodspite", 0xa490bc4c8daacef7},
        {"iron-will", 0x0b40811970085a8e},
        {"vitality-infusion", 0x84f93ec42082f4a7},
        {"glyph-of-fortitude", 0x59b99e5719f768e6},
        {"unbound-fury", 0x85f1d86d6f799605},  // 10
        {"skyfire-totem", 0x609e3eb7e628919f},
        {"obsidian-arrowheads", 0x7100ab63611dd85d},
        {"", 0x75dda528179b6963},
        {"eternal-sorrow", 0xf47a1a00e8213b70},
        {"meet-the-dealer", 0x68e31e8cb990ca15},
        {"inferno", 0x764a8080775bc642},
        {"enhanced-chow", 0xc69040b27813ac37},
        {"gold-seeking-rods", 0x61c9a5eae6e02f28},
        {"toxic-resilience", 0x42e193ee44493a9d},
        {"toxic-might", 0x2b4773ff19370b67},  // 20
        {"experimental-boosters", 0x158b4c5633edb88f},
        {"road-rage-fuel", 0x8e829bdf2ff1ca87},
        {"corrosive-brew", 0x47d080cf8a1b0896},
        {"superconductive-staffs", 0x03461c55bb5d1dd5},
        {"triton-juice", 0x53d7a9915d25286d},
        {"age-of-metal", 0x4ed92ad6aa7bb45e},
        {"celerity-flasks", 0xe2a0e3ba5412697f},
        {"concentrated-essence", 0xb5f5eb3c8f06c0bd},
        {"frosty-flasks", 0xdbaa78cd536e24a5},
        {"manbreaker-bracers", 0xc11ed43125deffd8},  // 30
        {"hellfire-payload", 0xc793d83900d89e7f},
        {"reinforced-joints", 0x4416ec56f7664bbc},
        {"dragonfire-furnaces", 0xde79b857a45a9699},
        {"wyvernscale-bags", 0xbc69d0a1aea0c667},
        {"fullmetal-resilience", 0x000a348ce30be4e7},
        {"behemoth-ivory", 0x82e57a0665aa39eb},
        {"mauling-plate-shoulders", 0xfe2ea2c4c691b213},
        {"dominion-helms", 0x30ff8e3cc2e60c16},
        {"vampiric-claws", 0x9d24a6b3c6635a2e},
        {"fullmetal-might", 0x95d8c398c632d04c},  // 40
        {"imbued-insignia", 0x97b2abdc66536a6a},
        {"hardened-hides", 0x22b9b312c78a2218},
        {"shady-referral", 0x64f35deb0cb5c2d6},
        {"clandestine-might", 0x36f88cc34e6919f1},
        {"", 0x75dda528179b6963},
        {"clandestine-resilience", 0x764c89ef39dcc8f7},
        {"buccaneering-contract", 0xf8cd0d194df93740},
        {"alacrity", 0x410ec5e83ea599d9},
        {"abyssal-runes", 0xa59c7cd82012546b},
        {"binding-oath", 0x176153dff3d6926d},  // 50
        {"frostspire-extract", 0x11970837ef09ecf8},
        {"unholy-might", 0x96fc8a9c2eb93bb6},
        {"zealous-fervor", 0xb7de5257fdcb79c2},
        {"unholy-resilience", 0x4996b5153907e385},
        {"iconoclasm", 0x8eec24a23be4f4c8},
        {"astral-projection", 0x2c0b85f94eebb245},
        {"blizzard", 0x202c4bf063f2a26c},
        {"", 0x75dda528179b6963},
        {"", 0x75dda528179b6963},
        {"blighted-lotus", 0x56195257a46c1d67},  // 60
        {"blighted-might", 0xc21bf8d63cbd9f0a},
        {"jackpot", 0xbcca31fd9fe10d2c},
        {"legendary-greed", 0x5522a5f649b9c415},
        {"goldcaller", 0x45bbd9b7a0253b9e},
        {"blighted-resilience", 0x880bfbaa01184cf6},
        {"crimson-singularity", 0xd41d8b44e5443781},
        {"", 0x75dda528179b6963},
        {"amber-singularity", 0x1101242bea55c19d},
        {"plunder-advance", 0xa40be64e70db374d},
        {"superposition", 0x6ed2629d96598b16},  // 70
        {"continuum", 0xe61002d74aba8d91},
        {"memento-of-power", 0x5e6d30e6e890491e},
        {"lucky-pull", 0x56068d69abf6c69d},
        {"", 0x75dda528179b6963},
        {"ae-unlock-trials", 0xced50e7fd75d87db},
        {"chemical-flurry", 0x677e1e21f07e40fb},
        {"side-effects", 0xa7e3de49d4b7df6a},
        {"way-of-the-iron", 0x397109e9417f3b8c},
        {"tyrants-life-force", 0x931e11a24bf488cb},
        {"offering", 0xbfc5b7f8426cf8ca},  // 80
        {"hateful-worship", 0x448558c51772805a},
        {"thorny-bonds", 0xc89c3e2836f913b1},
        {"time-walker", 0x71007cf8f1972531},
        {"fortunate-soul", 0x336bd6efbc9f8976},
        {"deal-master", 0xf3e2ee29137bd77c},
        {"frigid-core", 0x4efcbc7ffbe69fbf},
        {"well-of-despair", 0x1340416d083b9de3},
        {"indigo-singularity", 0xba9d54a475e80050},
        {"fireball-bounce", 0xc9670585a380c5fc},
        {"fireball-pierce", 0xcd0d368013e35da0},  // 90
        {"temple", 0x6316eb6bab1afa8f},
        {"scorched-amulet", 0x0d20d132787534af},
        {"moonrock-anvils", 0xdcdffd5a6c41cc90},
        {"warpath", 0x50da021fb51afbba},
        {"cursor-gold-pickup-range", 0xc321ae3fe5de39f8},
        {"missions", 0x0ef52de928bb8fa6},
        {"rage-stacking", 0xc9501990802e5dd3},
        {"troll-abyssal-runes", 0xef0ea58d2722ac9d},
        {"projection", 0xf930400110b07fad},
        {"ae-tree-rarities", 0x393095dc57a6d7e2},  // 100
        {"ae-player-projectile-damage-25", 0x6870df68be8f2ce9},
        {"ae-player-projectile-damage-10", 0xae39663fbd79a858},
        {"ae-player-projectile-firerate-10", 0x31eba54fc13f309f},
        {"ae-card-draw-cost-discount-efficiency-5", 0x58405b1a0e6636ec},
        {"ae-card-draw-cost-discount-efficiency-15", 0x8d86404764d4bbae},
        {"ae-card-draw-cost-discount-efficiency-25", 0x02736c546b8418c8},
        {"ae-each-kill-card-draw-discount", 0x8d4ea6f57c293a65},
        {"ae-global-gold-drop-25", 0x167a1598a4d44511},
        {"ae-global-gold-drop-50", 0x6420f32a4937ac1e},
        {"ae-enemy-gold-drop-10", 0x2436d01c8c7d7cd8},  // 110
        {"ae-chest-gold-drop-10", 0x623b084ebfa3ec3a},
        {"ae-bird-gold-drop-20", 0xc356b5d329388769},
        {"ae-bird-spawn-frequency-10", 0x8027224cd6bb3bb3},
        {"ae-warpath-gold-gain-10", 0x2701d1d674719ca1},
        {"ae-warpath-gold-gain-50", 0x0da290d668a8a720},
        {"ae-warpath-unit-move-speed-10", 0x90a98cf1a548cfb4},
        {"ae-warpath-gold-catcher-speed-15", 0xb2d9067d0e197381},
        {"ae-warpath-gold-catcher-pickup-15", 0x599e6336fa933f93},
        {"ae-orc-warrior-damage-10", 0x2123c41d68a5dbe6},
        {"ae-orc-warrior-health-10", 0xf286a2fb569eece3},  // 120
        {"ae-orc-warrior-attack-speed-5", 0x9838d149806eaed8},
        {"ae-orc-warrior-damage-reduction-10", 0xf97a8f58d2c7cf8b},
        {"ae-shaman-damage-10", 0xdea63b7ecc928287},
        {"ae-shaman-health-10", 0x3bee843c2b2cc343},
        {"ae-shaman-attack-speed-5", 0x1e7d4621dcaafd60},
        {"ae-shaman-range-5", 0x796e4b059dd53eae},
        {"ae-shaman-elite", 0x76a6a026f68e187c},
        {"ae-witch-doctor-damage-healing-10", 0xee30a7d9b86bd5e5},
        {"ae-witch-doctor-health-10", 0xd74b7e8d52166faf},
        {"ae-witch-doctor-attack-speed-5", 0x0c94294ad111eed9},  // 130
        {"ae-witch-doctor-area-5", 0xe4729616c5ac864f},
        {"ae-witch-doctor-elite", 0x68f87d52afbc69af},
        {"ae-catapult-damage-10", 0x490b30face397b1b},
        {"ae-catapult-health-10", 0x28ce426df858ec00},
        {"ae-catapult-attack-speed-5", 0x66eda417ab0a8b0a},
        {"ae-catapult-area-5", 0xaeeebe8b03f9a94d},
        {"ae-catapult-elite", 0x468e8f1906090032},
        {"ae-assassin-damage-10", 0x9483fdc2f3700f88},
        {"ae-assassin-health-10", 0x8149aed418a245ea},
        {"ae-assassin-attack-speed-5", 0xbb0c3487a22fc69d},  // 140
        {"ae-assassin-crit-chance-10", 0x06d2be31eefe58df},
        {"ae-assassin-crit-damage-10", 0x41de982af575dd83},
        {"ae-assassin-critical-gold-drop-50", 0xaf1a2afd47cb4021},
        {"ae-creatures-damage-10", 0x2df3b14447403838},
        {"ae-creatures-health-10", 0xeb7cab876f061003},
        {"ae-spellcasters-damage-10", 0x1907952d1c7ce86e},
        {"ae-spellcasters-health-10", 0xa8d595aceb141909},
        {"ae-spellcasters-elite", 0x77f9ea6006773938},
        {"ae-machine-of-war-damage-10", 0xeb4174b07994b595},
        {"ae-machine-of-war-health-10", 0x19730167062ab19a},  // 150
        {"ae-inferno-firerate-10", 0xa010ed62763cbb53},
        {"ae-totem-cooldown-efficiency-5", 0x874578c73c8c5447},
        {"ae-totem-radius-range-5", 0x2b40417f0bf8726d},
        {"ae-unit-crit-chance-10", 0x736473015992f93d},
        {"ae-unit-crit-damage-10", 0x07cb43db72ce818e},
        {"ae-player-projectile-crit-chance-15", 0xd484b72c8d5eb8c4},
        {"ae-player-projectile-last-hit-gold-25", 0x371e72d96439a648},
        {"ae-player-projectile-last-hit-gold-100", 0x675cc64a3e3f8639},
        {"ae-player-spell-cooldown-efficiency-10", 0x05c6d0b22503b51a},
        {"ae-player-spell-duration-10", 0x99d911ef4c17ee38},  // 160
        {"ae-chieftain-perk-power-20", 0x2a30abf822802366},
        {"ae-chieftain-perk-power-50", 0xc762fb118186bb83},
        {"ae-chieftain-second-perk", 0xf677e5a4e6812d64},
        {"ae-blight-gain-10", 0x7f6f3a7f54deae2d},
        {"ae-blight-gain-25", 0xa352526355f97b86},
        {"ae-all-units-health-20", 0x1a42b7df9891d340},
        {"ae-all-units-health-25", 0xec9171a4c163d6e3},
        {"witch-doctor", 0x0a4e76cf4165c876},
        {"catapult", 0x072d024c933072cd},
        {"dragon", 0x342550eb6b962d78},  // 170
        {"first-blood", 0xee49bf2bb6fd341f},
        {"collateral", 0xc6f426f7aa785a15},
        {"maligned-mantle", 0xde0e47b4f83faf3c},
        {"wyvernscale-saddles", 0x135236951e2ce0d2},
        {"comet-stone", 0x11efd93d1ae89b08},
        {"demolition", 0x313b5a26472ec67c},
        {"refined-powder", 0xa313513a2d9727dd},
        {"trollish-vigor", 0x9817a0e8d618c3bc},
        {"warg-raider", 0xd6144863f5f807a6},
        {"assassin", 0x95f428faa499ffdb},  // 180
        {"troll", 0x86112a77dcb4d3f4},
        {"juggernaut", 0xe218f4c4d392fa79},
        {"wildfire", 0xb4042603536a3371},
        {"dragonrage-essence", 0xdbefcd2ab3206e0b},
        {"battering-flames", 0x31b5624e72662609},
        {"stonehide", 0xf4aceecf01a56d34},
        {"clubstorm", 0xb495c94aab9d496c},
        {"metallurgical-research", 0xbe458cb958703a6a},
        {"advanced-hooking", 0xc806c273b02036c1},
        {"longshot", 0x3caae63400414857},  // 190
        {"expedited-delivery", 0x582cc2c6a97fa6cc},
        {"lucky-boom", 0x774f734479e0bf71},
        {"juggernaut-hellfire-payload", 0x15928b133a4397df},
        {"card-reroll-add", 0x1fd1f0fada99d229},
        {"ae-fighters-damage-10", 0xfe5b7799cc89bd8f},
        {"ae-fighters-health-10", 0x7d8f36c1dc17c848},
        {"ae-chieftain-perk-power-10", 0xce3e6aac8558216f},
        {"wayback-elixir", 0x53bfada26ff3e083},
        {"deployment-ritual", 0x05cdd60db9b432a6},
        {"oversurge", 0x31fb7a1dff204506},  // 200
    };
    for (int r = 0; r < upgrade_definition_count; ++r) {
        const std::string name = "row " + std::to_string(r) + " (" + expected[r].key + ")";
        EXPECT_EQ(rows()[r].key, expected[r].key) << name;
        const RowFields fields = cost_and_modifier_fields(rows()[r]);
        // Compared as hex text so that a failure shows the new digest in the notation of the list.
        // The message also prints the row's current fields, which is what to hold against the row
        // tables before a digest is replaced.
        EXPECT_EQ(hex_digest(fields.digest()), hex_digest(expected[r].costs_and_modifiers))
            << name << ": its costs or modifiers changed; it now holds: " << fields.differing();
    }
}

TEST_F(UpgradeTable, DisplayOrderGroupsOfTheGoldVendors) {
    // The position in this list is the display order. Entry 0 is a placeholder so that
    // groups[order] needs no offset: the loop starts at 1, and the rows that sort at 0 are checked
    // after it.
    const std::vector<std::set<int>> groups = {
        {},
        {0, 91},
        {2, 19, 35, 46, 54},
        {4, 20, 40, 44, 52},
        {3, 6, 7, 12, 32, 33, 36, 41, 53, 55, 92, 172, 175, 177, 184, 192},
        {5, 11, 21, 23, 30, 31, 37, 48, 49, 183, 187},
        {8, 9, 38, 42, 178, 186},
        {17},
        {10, 22, 24, 25, 27, 28, 29, 39, 47, 51, 56, 76, 77, 86, 93, 98, 99, 171, 173, 174, 176, 185, 188,
         189, 190, 191, 193},
        {16, 57, 87},
        {1, 18, 34},
        {14, 15, 26, 43, 50, 78},
    };
    // Gathers the rows actually found with orders 1 to 11, not the expected ones. A row that moved
    // between two groups is then reported by the group comparison and not a second time below.
    std::set<int> grouped;
    for (int order = 1; order <= 11; ++order) {
        std::set<int> got;
        for (int row = 0; row < upgrade_definition_count; ++row)
            if (rows()[row].display_order == order) got.insert(row);
        EXPECT_EQ(got, groups[order]) << "display order " << order;
        grouped.insert(got.begin(), got.end());
    }
    // Everything else (unit unlocks, blank rows, the blight rows) sorts at 0.
    for (int row = 0; row < upgrade_definition_count; ++row)
        if (!grouped.count(row)) {
            // Also catches an order outside the known range: a row with order 12 isn't gathered by
            // the loop above, so it arrives here and fails.
            EXPECT_EQ(rows()[row].display_order, 0) << "row " << row;
        }
}

TEST_F(UpgradeTable, FlagsSitOnExactlyTheirRows) {
    // Two kinds of row are switched off: the seven unit unlocks, and rows 45 and 78. Row 45 is
    // blank as well, which is why the blank row test makes an exception for it.
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.enabled == 0; }),
              (std::set<int>{45, 78, 168, 169, 170, 179, 180, 181, 182}));
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.work_in_progress != 0; }),
              (std::set<int>{95, 96}));
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.excluded_in_trials != 0; }),
              (std::set<int>{14}));

    // The rows kept over a prestige are the blight vendor's, row 14 and the unit unlocks. The
    // first group is read from the table itself and not written out again.
    std::set<int> kept = vendor_rows(5);
    kept.insert(14);
    kept.insert(unit_unlock_rows.begin(), unit_unlock_rows.end());
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.kept_over_prestige != 0; }), kept);
    // 103 blight rows, row 14 and 7 unlocks make 111. The fixed number is needed because part of
    // the expected set comes from the table: a row that changed vendor and flag together would
    // otherwise pass here.
    EXPECT_EQ(kept.size(), 111u);

    // Open-ended rows: the stat rows of the gold vendors, four blight rows.
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.max_level == 0; }),
              (std::set<int>{2, 3, 4, 6, 8, 12, 19, 20, 32, 33, 35, 36, 40, 41, 42, 44, 46, 52, 53, 54, 55, 175,
                             177, 184, 63, 69, 81, 83}));
    // The vendor condition leaves out the blight rows, which have growths of their own, and the
    // blank rows, whose vendor_none sorts after the blight vendor. Row 17 is the one gold row with
    // a different growth, 1.6.
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.vendor < vendor_accursed_elf && d.cost_growth != 3.0; }),
              (std::set<int>{17}));
    // rfind with start position 0 can match only at the beginning of the key, so this is a prefix
    // test. A key with "ae-" further in isn't counted.
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.key.rfind("ae-", 0) == 0; }),
              row_set({{75, 75}, {100, 167}, {195, 197}}));

    // Placeholders and transforms only where the descriptions and effects
    // read the game state; the hidden-at-zero line only on row 16.
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return !d.description_placeholders.empty(); }),
              (std::set<int>{64, 69, 79, 80}));
    for (int row = 0; row < upgrade_definition_count; ++row) {
        const ContentDefinition& d = rows()[row];
        EXPECT_TRUE(d.card_placeholders.empty());
        for (size_t i = 0; i < d.modifiers.size(); ++i) {
            const AttributeModifier& m = d.modifiers[i];
            // Just the first modifier of rows 79 and 80 computes its value through a function. The
            // digests leave transforms out, so this check is what notices one that was dropped or
            // added.
            const bool transformed = i == 0 && (row == 79 || row == 80);
            EXPECT_EQ(m.transform != nullptr, transformed) << "row " << row;
            // The second modifier of row 16 contributes 0 at level 1, and its effect line is
            // hidden while it does. PerLevelValuesAddUp follows the same modifier through its
            // levels.
            EXPECT_EQ(m.show_when_zero, (row == 16 && i == 1) ? 0 : 1) << "row " << row;
            EXPECT_EQ(m.inverted, 0);
            EXPECT_EQ(m.roll_offset, 0.0);
        }
        // Table-wide fields that no upgrade row uses.
        EXPECT_EQ(d.tier, 0);
        EXPECT_EQ(d.roll_cost, 1);
        EXPECT_EQ(d.required_tags, 0u);
    }
}

TEST_F(UpgradeTable, BlankAndUnlockRowsAreWhatTheyShouldBe) {
    for (int row : blank_rows) {
        const ContentDefinition& d = rows()[row];
        SCOPED_TRACE("row " + std::to_string(row));
        // Row 45 is the one blank row that is also disabled.
        EXPECT_EQ(d.enabled, row == 45 ? 0 : 1);
        EXPECT_EQ(d.vendor, vendor_none);
        EXPECT_TRUE(d.key.empty());
        EXPECT_TRUE(d.modifiers.empty());
        EXPECT_TRUE(d.gold_costs.empty());
        EXPECT_TRUE(d.blight_costs.empty());
        // Blank rows keep the starting values of one level and a growth of 3.0, the same growth as
        // that of the gold rows other than row 17. An unfilled row is therefore not the same as a
        // row of zeros, and a maximum of 0 would mark it as open-ended.
        EXPECT_EQ(d.max_level, 1);
        EXPECT_EQ(d.cost_growth, 3.0);
    }
    struct Unlock {
        int row;
        const char* key;
        int attribute;
    };
    // The attributes run from 87 to 93 in the order of this list, one for each unit type. Each
    // unlock gives its attribute to the player, not to the unit it names.
    const Unlock unlocks[] = {{168, "witch-doctor", 87}, {169, "catapult", 88}, {170, "dragon", 89},
                              {179, "warg-raider", 90},  {180, "assassin", 91}, {181, "troll", 92},
                              {182, "juggernaut", 93}};
    for (const Unlock& u : unlocks) {
        const ContentDefinition& d = rows()[u.row];
        SCOPED_TRACE(u.key);
        EXPECT_EQ(d.key, u.key);
        EXPECT_EQ(d.vendor, vendor_high_shaman);
        EXPECT_TRUE(d.gold_costs.empty());
        EXPECT_TRUE(d.blight_costs.empty());
        // Stops the test if the count is wrong, because the lines below read modifiers[0], which
        // an empty list doesn't have.
        ASSERT_EQ(d.modifiers.size(), 1u);
        EXPECT_EQ(d.modifiers[0].target_kind, unit_kind_player);
        EXPECT_EQ(d.modifiers[0].attribute, u.attribute);
        EXPECT_EQ(d.modifiers[0].operation, modifier_flat);
        // A single flat 1: buying the row raises the player's attribute by one, which works as a
        // switch. A second value or a different operation would turn it into a scale.
        EXPECT_EQ(d.modifiers[0].values, std::vector<double>{1});
    }
    // Every row that is not blank has a key, effects (row 78 aside) and a
    // price list in its own currency.
    for (int row = 0; row < upgrade_definition_count; ++row) {
        if (blank_rows.count(row)) continue;
        const ContentDefinition& d = rows()[row];
        EXPECT_FALSE(d.key.empty()) << "row " << row;
        // Compares two conditions in one line: row 78 must have no modifiers, and all other rows
        // that aren't blank must have some.
        EXPECT_EQ(d.modifiers.empty(), row == 78) << "row " << row;
        // The gold vendors are numbered below the blight vendor, so one comparison covers them
        // all. The unit unlocks belong to a gold vendor but cost nothing, so they are taken out by
        // hand.
        const bool priced_in_gold = d.vendor < vendor_accursed_elf && !unit_unlock_rows.count(row);
        EXPECT_EQ(!d.gold_costs.empty(), priced_in_gold) << "row " << row;
        // Together with the line before, this rules out a row priced in both currencies. An unlock
        // row has neither list.
        EXPECT_EQ(!d.blight_costs.empty(), d.vendor == vendor_accursed_elf) << "row " << row;
    }
}

// A row whose effects reach only one unit kind that a milestone unlocks needs
// that unlock; the few other prerequisites are named one by one.
TEST_F(UpgradeTable, PrerequisitesFollowTheUnlocks) {
    // Pairs of a unit kind and the row that unlocks it. A kind that isn't listed, such as 2 or 3,
    // needs no unlock, so rows for it are expected to have no prerequisite.
    const std::pair<int, int> unlock_of_kind[] = {{4, 168}, {5, 169}, {6, 170}, {10, 179},
                                                  {8, 180}, {9, 181}, {11, 182}};
    for (int row = 0; row < upgrade_definition_count; ++row) {
        const ContentDefinition& d = rows()[row];
        // -1 stands for no prerequisite, and it stays that way unless a branch below finds one.
        int expected = -1;
        // The named exceptions come first so that they win over the general rule: rows 51 and 86
        // need row 29, rows 18 and 34 need row 1, and row 91 needs row 0.
        if (row == 51 || row == 86) expected = 29;
        else if (row == 18 || row == 34) expected = 1;
        else if (row == 91) expected = 0;
        else if (d.vendor < vendor_accursed_elf && !d.modifiers.empty() && !unit_unlock_rows.count(row)) {
            const int kind = d.modifiers[0].target_kind;
            // True as long as all modifiers aim at the kind of the first one and none selects by
            // tags. Row 185 has two modifiers for kind 6, so it must need row 170. Row 6 starts
            // with kind 2 and goes on to others, so it needs nothing even though some of its kinds
            // are unlocked.
            bool one_kind = true;
            for (const AttributeModifier& m : d.modifiers)
                one_kind = one_kind && m.target_kind == kind && m.target_tags == 0;
            for (auto [unit_kind, unlock_row] : unlock_of_kind)
                if (one_kind && kind == unit_kind) expected = unlock_row;
        }
        SCOPED_TRACE("row " + std::to_string(row));
        if (expected < 0) {
            EXPECT_TRUE(d.prerequisites.empty());
            continue;
        }
        // Has to stop the test on a wrong count, since the checks below read the first
        // prerequisite.
        ASSERT_EQ(d.prerequisites.size(), 1u);
        EXPECT_EQ(d.prerequisites[0].upgrade_row, expected);
        EXPECT_EQ(d.prerequisites[0].level, 1);
        // Guards against a prerequisite that points at a blank row, which a player could not buy.
        EXPECT_FALSE(rows()[expected].key.empty());
    }
}

// The samples are written as brace lists, so the order of these members is the order of the
// numbers there. Moving or inserting a member shifts the meaning of each sample, and between two
// ints the compiler wouldn't notice.
struct ExpectedModifier {
    int target_kind;
    uint32_t target_tags;
    int attribute;
    int operation;
    std::vector<double> values;
};

// Filled by brace lists as well: the modifiers come after the key, then the gold and blight
// prices. The four numbers at the end are the maximum level, the growth, the display order and the
// required row.
struct ExpectedRow {
    int row;
    int vendor;
    const char* key;
    std::vector<ExpectedModifier> modifiers;
    std::vector<double> gold;
    std::vector<double> blight;
    int max_level;
    double growth;
    int display_order;
    int needs_row;  // -1: none
};

// Whole rows written out from the row tables with plain numbers (kinds,
// attributes and operations by number), compared field by field.
TEST_F(UpgradeTable, SampleRowsMatchFieldByField) {
    // Reading one modifier: {5, 0, 2, 2, {0, 0.08}} in row 6 means kind 5, no tags, attribute 2,
    // operation 2, with 0 for the first level and 0.08 for the second. A leading 0 lets a kind
    // start later than the others in the same row. The operation 3 lists in row 41 open with 1 for
    // the same purpose.
    const ExpectedRow sample[] = {
        {6, 0, "bloodspite",
         {{2, 0, 2, 2, {0.2, 0.15}}, {4, 0, 2, 2, {0.2, 0.15}}, {8, 0, 2, 2, {0.2, 0.15}}, {10, 0, 2, 2, {0.2, 0.15}},
          {5, 0, 2, 2, {0, 0.08}}, {6, 0, 2, 2, {0.3, 0.3, 0.45}}, {9, 0, 2, 2, {0.7, 0.5}}},
         {70, 120, 200}, {}, 0, 3.0, 4, -1},
        {16, 0, "inferno", {{1, 0, 66, 0, {1}}, {1, 0, 72, 2, {0, 0.5}}},
         {111, 1000, 5000, 8000, 17000, 36000}, {}, 6, 3.0, 9, -1},
        {17, 1, "enhanced-chow", {{1, 0, 59, 0, {2}}}, {40}, {}, 50, 1.6, 7, -1},
        {41, 2, "imbued-insignia",
         {{3, 0, 2, 3, {1.4}}, {4, 0, 2, 3, {1, 1, 1, 1, 1.4}}, {8, 0, 2, 3, {1, 1, 1, 1, 1.4}},
          {10, 0, 2, 3, {1, 1, 1, 1, 1.4}}, {5, 0, 2, 3, {1, 1, 1, 1, 1.4}}, {6, 0, 2, 3, {1, 1, 1, 1.4}},
          {9, 0, 2, 3, {1, 1, 1, 1.4}}},
         {20000}, {}, 0, 3.0, 4, -1},
        {47, 3, "buccaneering-contract", {{15, 0, 8, 2, {0.3}}, {15, 0, 9, 2, {0.3}}}, {20000, 50000}, {}, 2, 3.0, 8,
         -1},
        {185, 4, "battering-flames", {{6, 0, 28, 1, {0.15}}, {6, 0, 29, 1, {200}}}, {70000}, {}, 3, 3.0, 8, 170},
        {80, 5, "offering", {{0, 0x1, 2, 2, {0.01}}, {0, 0x1, 40, 0, {1}}}, {}, {100}, 3, 3.0, 0, -1},
        {100, 5, "ae-tree-rarities", {{1, 0, 86, 0, {1}}, {1, 0, 85, 0, {1}}, {1, 0, 84, 0, {1}}}, {},
         {1, 8, 25, 75}, 4, 2.2, 0, -1},
        {110, 5, "ae-enemy-gold-drop-10", {{0, 0x2, 8, 2, {0.1}}, {0, 0x2, 9, 2, {0.1}}}, {}, {4}, 7, 1.55, 0, -1},
        {198, 5, "wayback-elixir", {{1, 0, 118, 0, {-0.15}}}, {}, {150}, 1, 3.0, 0, -1},
    };
    for (const ExpectedRow& want : sample) {
        const ContentDefinition& d = rows()[want.row];
        SCOPED_TRACE(want.key);
        EXPECT_EQ(d.vendor, want.vendor);
        EXPECT_EQ(d.key, want.key);
        // Lists of doubles are compared exactly. This holds because the same decimal literal gives
        // the same double here and in the table; a value reached by arithmetic might miss by its
        // last digit.
        EXPECT_EQ(d.gold_costs, want.gold);
        EXPECT_EQ(d.blight_costs, want.blight);
        EXPECT_EQ(d.max_level, want.max_level);
        EXPECT_EQ(d.cost_growth, want.growth);
        EXPECT_EQ(d.display_order, want.display_order);
        EXPECT_EQ(d.prerequisites.empty(), want.needs_row < 0);
        // The check above has already reported a missing prerequisite. The second half of this
        // condition merely keeps the next line from reading an entry that isn't there.
        if (want.needs_row >= 0 && !d.prerequisites.empty()) {
            EXPECT_EQ(d.prerequisites[0].upgrade_row, want.needs_row);
        }
        // The modifiers are compared pairwise by position, so the lengths have to agree first or
        // the loop would run past the shorter list. The order is part of what is checked: the same
        // modifiers in another order fail.
        ASSERT_EQ(d.modifiers.size(), want.modifiers.size());
        for (size_t i = 0; i < want.modifiers.size(); ++i) {
            const AttributeModifier& m = d.modifiers[i];
            const ExpectedModifier& e = want.modifiers[i];
            SCOPED_TRACE("modifier " + std::to_string(i));
            EXPECT_EQ(m.target_kind, e.target_kind);
            EXPECT_EQ(m.target_tags, e.target_tags);
            EXPECT_EQ(m.attribute, e.attribute);
            EXPECT_EQ(m.operation, e.operation);
            EXPECT_EQ(m.values, e.values);
        }
    }
}

// Returns void because the ASSERT macros can be used only in functions that do. A failed ASSERT
// leaves this helper but not the test that called it, so a caller's loop goes on to the next row.
void expect_same_rows(const ContentDefinition& a, const ContentDefinition& b, int row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.vendor, b.vendor);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.work_in_progress, b.work_in_progress);
    EXPECT_EQ(a.kept_over_prestige, b.kept_over_prestige);
    EXPECT_EQ(a.excluded_in_trials, b.excluded_in_trials);
    EXPECT_EQ(a.gold_costs, b.gold_costs);
    EXPECT_EQ(a.blight_costs, b.blight_costs);
    EXPECT_EQ(a.max_level, b.max_level);
    EXPECT_EQ(a.cost_growth, b.cost_growth);
    EXPECT_EQ(a.display_order, b.display_order);
    EXPECT_EQ(a.description_placeholders, b.description_placeholders);
    // The size check comes first since the loop reads both lists by the index of the first one.
    ASSERT_EQ(a.prerequisites.size(), b.prerequisites.size());
    for (size_t i = 0; i < a.prerequisites.size(); ++i) {
        EXPECT_EQ(a.prerequisites[i].upgrade_row, b.prerequisites[i].upgrade_row);
        EXPECT_EQ(a.prerequisites[i].level, b.prerequisites[i].level);
    }
    ASSERT_EQ(a.modifiers.size(), b.modifiers.size());
    for (size_t i = 0; i < a.modifiers.size(); ++i) {
        const AttributeModifier& m = a.modifiers[i];
        const AttributeModifier& n = b.modifiers[i];
        EXPECT_EQ(m.target_tags, n.target_tags);
        EXPECT_EQ(m.target_kind, n.target_kind);
        EXPECT_EQ(m.attribute, n.attribute);
        EXPECT_EQ(m.operation, n.operation);
        EXPECT_EQ(m.show_when_zero, n.show_when_zero);
        EXPECT_EQ(m.values, n.values);
        // Transforms are compared by address: two rows agree when they name the same function. The
        // digests don't cover this field, so a rebuild that lost a transform would show here.
        EXPECT_EQ(m.transform, n.transform);
    }
}

TEST_F(UpgradeTable, RebuildingGivesTheSameTable) {
    // A copy, not a reference, so it keeps the first build while the live table is damaged below.
    const auto first = rows();
    // Leave debris a careless builder would carry over.
    auto& table = game_content.upgrade_definitions;
    // Each line leaves a different kind of leftover. Rows 13 and 45 are blank, which catches a
    // builder that fills just the rows with content; the others add to a map or a list, where a
    // builder that appends without clearing would keep the extra entry.
    table[13].key = "junk";
    table[45].gold_costs.push_back(1);
    table[64].description_placeholders["extra"] = blight_row_hooks.format_offering_sum;
    table[79].modifiers.push_back(player_modifier(attribute_health, modifier_flat, {1}));
    table[100].blight_costs.push_back(9);
    // Built twice on purpose. The first build has to clear the debris; the second runs over a
    // table that is already correct and would double its lists if entries were merely appended.
    init_upgrade_definitions();
    init_upgrade_definitions();
    for (int row = 0; row < upgrade_definition_count; ++row) expect_same_rows(rows()[row], first[row], row);
}

// The start-up option blanks the two work-in-progress blight rows and nothing
// else; the next build brings them back.
TEST_F(UpgradeTable, HidewipBlanksOnlyTheWorkInProgressRows) {
    const auto before = rows();
    // Makes sure that the two rows hold content before the option is applied. If they were blank
    // already, the checks after it would pass without showing anything.
    EXPECT_EQ(before[95].key, "cursor-gold-pickup-range");
    EXPECT_EQ(before[96].key, "missions");
    // Works on the table as built, so it must come after a build; the fixture has just run one.
    // The result says that the option was found in the arguments, and without it the checks below
    // would make no sense.
    ASSERT_TRUE(apply_hidewip_blanking({"-hidewip"}));
    for (int row = 0; row < upgrade_definition_count; ++row) {
        // The two rows must end up looking like the blank rows, with an empty key and vendor_none,
        // not merely disabled. All other rows are compared with the copy to show that they weren't
        // touched.
        if (row == 95 || row == 96) {
            EXPECT_TRUE(rows()[row].key.empty());
            EXPECT_EQ(rows()[row].vendor, vendor_none);
            EXPECT_TRUE(rows()[row].blight_costs.empty());
            EXPECT_TRUE(rows()[row].modifiers.empty());
        } else {
            expect_same_rows(rows()[row], before[row], row);
        }
    }
    // Blanking changes just the table in memory, so a build undoes it. A program that wants the
    // rows hidden has to apply the option again after each build.
    init_upgrade_definitions();
    for (int row : {95, 96}) expect_same_rows(rows()[row], before[row], row);
}

// --- Rules the rows carry ---------------------------------------------------

// The attribute a row gives one unit kind at a level: each bought level adds
// its own value to a record with the given base.
double row_effect(int row, int level, int unit_kind, uint32_t unit_tags, int attribute, double base) {
    // Rebuilds by hand what a unit's attribute record would hold if this one row were bought, then
    // has evaluate_attribute combine it. For row 7 at level 3 on an orc warrior that is a base of
    // 1000 with three contributions of x1.5, giving 3375.
    AttributeValue record;
    record.base = base;
    for (const AttributeModifier& m : rows()[row].modifiers) {
        // A modifier for another attribute or another unit adds nothing. If none matches, the
        // record has no contributions and the base comes back, which is how the tests below show
        // that a unit isn't reached.
        if (m.attribute != attribute || !modifier_matches_unit(m, unit_tags, unit_kind)) continue;
        // One contribution per level, not one sum per row, so that multiplying operations compound
        // from level to level.
        for (double v : modifier_upgrade_contributions(m, level))
            record.contributions.push_back({uint32_t(m.operation), v, source_player_upgrade, uint32_t(row), 0});
    }
    return evaluate_attribute(record, attribute);
}

TEST_F(UpgradeTable, PerLevelValuesAddUp) {
    // Iron will: x1.5 for every level on the first four kinds, the later kinds
    // start at level 2.
    EXPECT_EQ(row_effect(7, 1, unit_kind_orc_warrior, 0, attribute_damage, 1000), 1500);
    // At level 1 the catapult gets nothing yet. Its first gain comes at level 2, so at level 3 it
    // has two steps of x1.5 and not three: 1000 x 1.5 x 1.5 = 2250, as the loop below expects.
    EXPECT_EQ(row_effect(7, 1, unit_kind_catapult, 0, attribute_damage, 1000), 1000);
    EXPECT_EQ(row_effect(7, 3, unit_kind_warg_raider, 0, attribute_damage, 1000), 3375);
    for (int kind : {unit_kind_catapult, unit_kind_dragon, unit_kind_troll})
        EXPECT_EQ(row_effect(7, 3, kind, 0, attribute_damage, 1000), 2250);
    // The shaman isn't among the kinds this row names, so even at level 3 its damage stays at the
    // base.
    EXPECT_EQ(row_effect(7, 3, unit_kind_shaman, 0, attribute_damage, 1000), 1000);

    // Glyph of fortitude: 40 + 30 + 20 + 10 + 10 + 10 base health.
    EXPECT_EQ(row_effect(9, 6, unit_kind_assassin, 0, attribute_health, 0), 120);
    // Two levels give 40 + 30 = 70. The values fall from level to level, so each level has to add
    // its own entry and not the first one again.
    EXPECT_EQ(row_effect(9, 2, unit_kind_orc_warrior, 0, attribute_health, 0), 70);

    // Feral resilience reaches every friendly unit by its tag, not enemies.
    EXPECT_NEAR(row_effect(2, 2, unit_kind_shaman, 0x1 | 0x8, attribute_health, 1000), 1103, 0.5);
    // The knight's tags lack 0x1, which the shaman above has, so the modifier doesn't match and
    // the health stays at exactly 1000.
    EXPECT_EQ(row_effect(2, 2, unit_kind_knight, 0x2 | 0x4, attribute_health, 1000), 1000);

    // Inferno: level 1 unlocks the spell and adds a hidden 0 % fire rate.
    const ContentDefinition& inferno = rows()[16];
    EXPECT_EQ(modifier_upgrade_contributions(inferno.modifiers[0], 1), std::vector<double>{1});
    // The 0 is a contribution in its own right and isn't dropped. It holds the place of level 1,
    // so that the 0.5 begins at level 2.
    EXPECT_EQ(modifier_upgrade_contributions(inferno.modifiers[1], 1), std::vector<double>{0});
    EXPECT_FALSE(modifier_shows_effect_line(inferno.modifiers[1], 0.0));
    // The modifier lists two values, 0 and 0.5. Levels beyond the end of the list repeat the last
    // one, so level 3 gives 0.5 once more.
    EXPECT_EQ(modifier_upgrade_contributions(inferno.modifiers[1], 3), (std::vector<double>{0, 0.5, 0.5}));
}

// Runs one placeholder's formatter and returns the text. The starting value "unset" shows up in
// the result if the formatter writes nothing.
std::string fill(int row, const char* name) {
    std::string out = "unset";
    // at() throws when the row has no placeholder of that name, which fails the test instead of
    // adding an empty entry. The second argument is null here and in the test below, so a
    // formatter used for a description has to work without it.
    rows()[row].description_placeholders.at(name)(out, nullptr);
    return out;
}

// The shipped English texts: every row has a name and a description, and a
// description uses exactly the placeholders its row fills, so no "{name}"
// is left standing in a tooltip.
TEST_F(UpgradeTable, ShippedEnglishTextsFitTheRows) {
    // Without the texts each lookup below would fail for the same reason, so the test stops here
    // if they can't be loaded.
    ASSERT_TRUE(load_shipped_languages());

    for (int row = 0; row < upgrade_definition_count; ++row) {
        const ContentDefinition& d = rows()[row];
        if (d.key.empty()) continue;
        const std::string description = d.key + "-description";
        SCOPED_TRACE(d.key);
        EXPECT_TRUE(has_translation(d.key));
        // Stops the test when a description is missing, because its placeholder names and its
        // formatted text are both read from it below.
        ASSERT_TRUE(has_translation(description));
        // Names are gathered in a set because a text may use the same placeholder more than once.
        std::set<std::string> used;
        for (const std::string& name : placeholder_names(description)) used.insert(name);
        std::set<std::string> filled;
        std::map<std::string, std::string> values;
        for (const auto& [name, formatter] : d.description_placeholders) {
            filled.insert(name);
            // The index operator creates an empty entry for the name, and the formatter writes its
            // text straight into it.
            formatter(values[name], nullptr);
        }
        // Works in both directions. A name in the text that the row doesn't fill would be left
        // standing in braces, and a name the row fills but the text doesn't use is a leftover. For
        // the rows without placeholders, the text must not contain any.
        EXPECT_EQ(used, filled);
        // Formats the real text with the real values and looks for an opening brace followed by
        // "value", the start of names such as "value2". The comparison of names above can't show
        // that the replacement itself worked.
        EXPECT_EQ(format_named(translate(description), values).find("{value"), std::string::npos);
    }
    // This placeholder yields the name of another upgrade and not a number. The result is the
    // English name, so it has to be read while the shipped texts are still loaded.
    EXPECT_EQ(fill(upgrade_row_goldcaller, "value2"), "Plunder Advance");

    // The loaded texts are shared state, so they are dropped at the end and later tests start
    // without them.
    unload_shipped_languages();
}

}  // namespace
