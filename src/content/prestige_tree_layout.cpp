/*
 * Turns two constant tables, one of nodes and one of links, into the prestige tree graph in
 * game_content. A node has no stored number: its position in kNodes becomes its index in
 * prestige_tree_nodes, and kLinks names nodes by that index. build_prestige_tree_layout therefore
 * empties both lists, adds every node, and only then makes the links. Each link is recorded in
 * three places, in the link lists of both its nodes and in prestige_tree_links, and these must
 * stay in step.
 */
#include "content/prestige_tree_layout.h"

#include <iterator>
#include <utility>

#include "content/game_content.h"

namespace {

// One row of the node table, written as a plain aggregate so that the table can be constexpr. The
// fields run row, variant, tier, size, x, y, while add_prestige_node takes x and y before tier and
// size. Since numbers convert implicitly between float and int32_t in a call, passing them in this
// struct's order would still compile, but would put coordinates into tier and size.
struct NodeRecord {
    // Does not identify a node, because many nodes share a row: nodes 2, 21 and 23 all have row
    // 84. Code that needs one particular node has to use its index in the table.
    uint32_t upgrade_row;
    // Tells apart nodes that repeat row 100: nodes 0, 33, 80 and 159 carry variants 0, 1, 2 and 3.
    // The other records have 0 here, even where they share a row with one another.
    int32_t variant;
    // Runs from 0 to 5 and has to be stored, as neither position nor index gives it. Node 80 has
    // tier 3 at y 1502 while node 97 has tier 4 at y 1250.125, and node 272 has tier 1 although it
    // follows tier 5 nodes in the table.
    int32_t tier;
    // Runs from 0 to 3 and is chosen per node, not per upgrade row: row 131 has size 1 at node 72
    // but size 0 at node 149.
    int32_t size;
    // Two 48-unit squares stay apart when their positions differ by more than 48 on at least one
    // axis. Nodes 1 and 2 are only 44 apart in x but 55.5 apart in y, so they do not touch. Check
    // a moved node against its neighbours in this way, since nothing in the code tests for
    // overlap. The values are multiples of an eighth, which a float holds exactly at this scale.
    float x, y;
};

// In node-number order. The positions keep linked nodes close, each tier
// within its band of y, and no two node buttons (48 units square) touching.
constexpr NodeRecord kNodes[] = {
    {100, 0, 0, 2, 0.125f, 77.0f},  // 0 ae-tree-rarities
    {108, 0, 0, 1, 0.0f, 158.5f},  // 1 ae-global-gold-drop-25
    {84, 0, 0, 0, -44.0f, 214.0f},  // 2 fortunate-soul
    {61, 0, 0, 0, 44.0f, 214.0f},  // 3 blighted-might
    {101, 0, 0, 1, -44.0f, 273.25f},  // 4 ae-player-projectile-damage-25
    {167, 0, 0, 1, 44.0f, 273.25f},  // 5 ae-all-units-health-25
    {103, 0, 0, 0, -44.0f, 332.5f},  // 6 ae-player-projectile-firerate-10
    {104, 0, 0, 0, 44.0f, 332.5f},  // 7 ae-card-draw-cost-discount-efficiency-5
    {94, 0, 1, 2, -0.875f, 430.75f},  // 8 warpath
    {123, 0, 1, 0, 115.0f, 361.875f},  // 9 ae-shaman-damage-10
    {119, 0, 1, 0, 187.25f, 332.5f},  // 10 ae-orc-warrior-damage-10
    {65, 0, 1, 0, 262.375f, 472.375f},  // 11 blighted-resilience
    {104, 0, 1, 0, 374.25f, 451.0f},  // 12 ae-card-draw-cost-discount-efficiency-5
    {124, 0, 1, 0, 239.75f, 393.125f},  // 13 ae-shaman-health-10
    {120, 0, 1, 0, 295.125f, 332.5f},  // 14 ae-orc-warrior-health-10
    {61, 0, 1, 0, 395.0f, 529.0f},  // 15 blighted-might
    {62, 0, 1, 0, 454.125f, 468.25f},  // 16 jackpot
    {103, 0, 1, 0, 534.375f, 490.625f},  // 17 ae-player-projectile-firerate-10
    {114, 0, 1, 0, 643.0f, 425.0f},  // 18 ae-warpath-gold-gain-10
    {60, 0, 1, 1, 353.0f, 379.625f},  // 19 blighted-lotus
    {97, 0, 1, 1, 420.625f, 333.375f},  // 20 rage-stacking
    {84, 0, 1, 0, 338.875f, 588.5f},  // 21 fortunate-soul
    {61, 0, 1, 0, 523.625f, 571.625f},  // 22 blighted-might
    {84, 0, 1, 0, 618.375f, 504.375f},  // 23 fortunate-soul
    {84, 0, 1, 0, 823.875f, 508.625f},  // 24 fortunate-soul
    {104, 0, 1, 0, 889.375f, 455.75f},  // 25 ae-card-draw-cost-discount-efficiency-5
    {60, 0, 1, 1, 155.125f, 701.5f},  // 26 blighted-lotus
    {102, 0, 1, 0, 578.5f, 635.25f},  // 27 ae-player-projectile-damage-10
    {129, 0, 1, 0, 647.375f, 588.625f},  // 28 ae-witch-doctor-health-10
    {164, 0, 1, 0, 765.75f, 567.125f},  // 29 ae-blight-gain-10
    {133, 0, 1, 0, 949.5f, 575.5f},  // 30 ae-catapult-damage-10
    {152, 0, 1, 0, 1015.625f, 529.375f},  // 31 ae-totem-cooldown-efficiency-5
    {164, 0, 1, 0, 1114.375f, 514.0f},  // 32 ae-blight-gain-10
    {100, 1, 2, 2, 0.0f, 914.0f},  // 33 ae-tree-rarities
    {103, 0, 2, 0, 656.625f, 693.125f},  // 34 ae-player-projectile-firerate-10
    {128, 0, 2, 0, 743.625f, 647.375f},  // 35 ae-witch-doctor-damage-healing-10
    {109, 0, 2, 1, 901.375f, 656.75f},  // 36 ae-global-gold-drop-50
    {134, 0, 2, 0, 1077.75f, 645.625f},  // 37 ae-catapult-health-10
    {153, 0, 2, 0, 1153.875f, 598.625f},  // 38 ae-totem-radius-range-5
    {73, 0, 2, 1, 1302.75f, 592.125f},  // 39 lucky-pull
    {108, 0, 2, 1, 98.0f, 780.375f},  // 40 ae-global-gold-drop-25
    {102, 0, 2, 0, 739.375f, 753.0f},  // 41 ae-player-projectile-damage-10
    {129, 0, 2, 0, 817.625f, 712.875f},  // 42 ae-witch-doctor-health-10
    {102, 0, 2, 0, 1013.0f, 751.625f},  // 43 ae-player-projectile-damage-10
    {133, 0, 2, 0, 1183.0f, 715.25f},  // 44 ae-catapult-damage-10
    {152, 0, 2, 0, 1254.0f, 671.5f},  // 45 ae-totem-cooldown-efficiency-5
    {120, 0, 2, 0, 1445.0f, 678.125f},  // 46 ae-orc-warrior-health-10
    {128, 0, 2, 0, -83.25f, 756.75f},  // 47 ae-witch-doctor-damage-healing-10
    {119, 0, 2, 0, 157.875f, 827.5f},  // 48 ae-orc-warrior-damage-10
    {123, 0, 2, 0, 235.125f, 794.625f},  // 49 ae-shaman-damage-10
    {133, 0, 2, 0, 331.375f, 786.5f},  // 50 ae-catapult-damage-10
    {158, 0, 2, 2, 824.125f, 795.5f},  // 51 ae-player-projectile-last-hit-gold-100
    {102, 0, 2, 0, 1108.125f, 834.875f},  // 52 ae-player-projectile-damage-10
    {106, 0, 2, 2, 1274.125f, 755.125f},  // 53 ae-card-draw-cost-discount-efficiency-25
    {121, 0, 2, 0, 1551.5f, 756.5f},  // 54 ae-orc-warrior-attack-speed-5
    {129, 0, 2, 0, -192.125f, 856.375f},  // 55 ae-witch-doctor-health-10
    {120, 0, 2, 0, 99.875f, 900.25f},  // 56 ae-orc-warrior-health-10
    {124, 0, 2, 0, 360.5f, 860.875f},  // 57 ae-shaman-health-10
    {134, 0, 2, 0, 570.125f, 865.5f},  // 58 ae-catapult-health-10
    {62, 0, 2, 0, 1188.75f, 905.625f},  // 59 jackpot
    {119, 0, 2, 0, 1624.75f, 831.5f},  // 60 ae-orc-warrior-damage-10
    {61, 0, 2, 0, -98.125f, 988.875f},  // 61 blighted-might
    {130, 0, 2, 0, -323.875f, 861.5f},  // 62 ae-witch-doctor-attack-speed-5
    {61, 0, 2, 0, 127.375f, 1027.125f},  // 63 blighted-might
    {121, 0, 2, 0, 180.0f, 907.0f},  // 64 ae-orc-warrior-attack-speed-5
    {111, 0, 2, 0, 351.75f, 942.75f},  // 65 ae-chest-gold-drop-10
    {125, 0, 2, 0, 462.5f, 914.875f},  // 66 ae-shaman-attack-speed-5
    {102, 0, 2, 0, 652.5f, 933.875f},  // 67 ae-player-projectile-damage-10
    {135, 0, 2, 0, 755.0f, 946.625f},  // 68 ae-catapult-attack-speed-5
    {107, 0, 2, 3, 1257.625f, 964.875f},  // 69 ae-each-kill-card-draw-discount
    {162, 0, 2, 3, 1643.5f, 913.25f},  // 70 ae-chieftain-perk-power-50
    {161, 0, 2, 1, -21.25f, 1153.625f},  // 71 ae-chieftain-perk-power-20
    {131, 0, 2, 1, -419.5f, 888.125f},  // 72 ae-witch-doctor-area-5
    {97, 0, 2, 1, 236.75f, 964.375f},  // 73 rage-stacking
    {62, 0, 2, 0, 304.75f, 1012.125f},  // 74 jackpot
    {159, 0, 2, 0, 484.875f, 999.625f},  // 75 ae-player-spell-cooldown-efficiency-10
    {126, 0, 2, 1, 551.75f, 950.625f},  // 76 ae-shaman-range-5
    {103, 0, 2, 0, 677.5f, 1027.75f},  // 77 ae-player-projectile-firerate-10
    {136, 0, 2, 1, 811.625f, 1010.75f},  // 78 ae-catapult-area-5
    {159, 0, 2, 0, 894.125f, 1013.0f},  // 79 ae-player-spell-cooldown-efficiency-10
    {100, 2, 3, 2, 0.0f, 1502.0f},  // 80 ae-tree-rarities
    {65, 0, 3, 0, -144.875f, 1096.0f},  // 81 blighted-resilience
    {111, 0, 3, 0, 221.75f, 1073.375f},  // 82 ae-chest-gold-drop-10
    {165, 0, 3, 2, 535.25f, 1065.875f},  // 83 ae-blight-gain-25
    {102, 0, 3, 0, 610.875f, 1101.375f},  // 84 ae-player-projectile-damage-10
    {165, 0, 3, 2, 981.625f, 1070.0f},  // 85 ae-blight-gain-25
    {61, 0, 3, 0, -312.875f, 1258.125f},  // 86 blighted-might
    {85, 0, 3, 3, -67.75f, 1084.125f},  // 87 deal-master
    {104, 0, 3, 0, 127.375f, 1109.625f},  // 88 ae-card-draw-cost-discount-efficiency-5
    {104, 0, 3, 0, 487.0f, 1133.5f},  // 89 ae-card-draw-cost-discount-efficiency-5
    {105, 0, 3, 1, -573.625f, 1191.875f},  // 90 ae-card-draw-cost-discount-efficiency-15
    {147, 0, 3, 0, -421.5f, 1183.25f},  // 91 ae-spellcasters-health-10
    {145, 0, 3, 0, -281.625f, 1180.125f},  // 92 ae-creatures-health-10
    {110, 0, 3, 0, 8.0f, 1048.5f},  // 93 ae-enemy-gold-drop-10
    {110, 0, 3, 0, 210.75f, 1190.125f},  // 94 ae-enemy-gold-drop-10
    {152, 0, 3, 0, 318.375f, 1093.5f},  // 95 ae-totem-cooldown-efficiency-5
    {152, 0, 3, 0, 591.0f, 1202.375f},  // 96 ae-totem-cooldown-efficiency-5
    {64, 0, 4, 2, -789.375f, 1250.125f},  // 97 goldcaller
    {146, 0, 4, 0, -517.0f, 1250.125f},  // 98 ae-spellcasters-damage-10
    {144, 0, 4, 0, -209.375f, 1250.125f},  // 99 ae-creatures-damage-10
    {84, 0, 4, 0, 289.625f, 1277.125f},  // 100 fortunate-soul
    {84, 0, 4, 0, 673.375f, 1284.0f},  // 101 fortunate-soul
    {155, 0, 4, 0, -971.375f, 1250.125f},  // 102 ae-unit-crit-damage-10
    {102, 0, 4, 0, -717.5f, 1250.125f},  // 103 ae-player-projectile-damage-10
    {146, 0, 4, 0, -440.25f, 1265.25f},  // 104 ae-spellcasters-damage-10
    {144, 0, 4, 0, -120.25f, 1291.25f},  // 105 ae-creatures-damage-10
    {90, 0, 4, 2, 375.0f, 1311.25f},  // 106 fireball-pierce
    {89, 0, 4, 2, 755.625f, 1316.5f},  // 107 fireball-bounce
    {154, 0, 4, 0, -1136.125f, 1263.125f},  // 108 ae-unit-crit-chance-10
    {156, 0, 4, 0, -857.875f, 1285.75f},  // 109 ae-player-projectile-crit-chance-15
    {147, 0, 4, 0, -498.875f, 1329.25f},  // 110 ae-spellcasters-health-10
    {145, 0, 4, 0, -29.25f, 1336.875f},  // 111 ae-creatures-health-10
    {124, 0, 4, 0, -1284.375f, 1317.125f},  // 112 ae-shaman-health-10
    {103, 0, 4, 0, -938.75f, 1343.625f},  // 113 ae-player-projectile-firerate-10
    {147, 0, 4, 0, -426.0f, 1366.25f},  // 114 ae-spellcasters-health-10
    {145, 0, 4, 0, 51.75f, 1393.125f},  // 115 ae-creatures-health-10
    {128, 0, 4, 0, -1321.25f, 1392.75f},  // 116 ae-witch-doctor-damage-healing-10
    {123, 0, 4, 0, -1406.875f, 1390.5f},  // 117 ae-shaman-damage-10
    {166, 0, 4, 1, -1240.5f, 1385.875f},  // 118 ae-all-units-health-20
    {156, 0, 4, 0, -1041.875f, 1384.875f},  // 119 ae-player-projectile-crit-chance-15
    {109, 0, 4, 1, -967.125f, 1419.875f},  // 120 ae-global-gold-drop-50
    {154, 0, 4, 0, -869.125f, 1402.375f},  // 121 ae-unit-crit-chance-10
    {146, 0, 4, 0, -389.125f, 1440.25f},  // 122 ae-spellcasters-damage-10
    {144, 0, 4, 0, 99.25f, 1481.0f},  // 123 ae-creatures-damage-10
    {128, 0, 4, 0, -1218.5f, 1476.25f},  // 124 ae-witch-doctor-damage-healing-10
    {124, 0, 4, 0, -1495.25f, 1455.75f},  // 125 ae-shaman-health-10
    {102, 0, 4, 0, -1088.875f, 1467.75f},  // 126 ae-player-projectile-damage-10
    {119, 0, 4, 0, -804.375f, 1462.25f},  // 127 ae-orc-warrior-damage-10
    {138, 0, 4, 0, -474.75f, 1467.5f},  // 128 ae-assassin-damage-10
    {84, 0, 4, 0, -300.25f, 1477.25f},  // 129 fortunate-soul
    {156, 0, 4, 0, -9.875f, 1573.0f},  // 130 ae-player-projectile-crit-chance-15
    {84, 0, 4, 0, 228.375f, 1506.875f},  // 131 fortunate-soul
    {65, 0, 4, 0, -1076.0f, 1568.125f},  // 132 blighted-resilience
    {138, 0, 4, 0, -1537.5f, 1548.25f},  // 133 ae-assassin-damage-10
    {120, 0, 4, 0, -766.5f, 1544.5f},  // 134 ae-orc-warrior-health-10
    {142, 0, 4, 0, -445.125f, 1544.5f},  // 135 ae-assassin-crit-damage-10
    {65, 0, 4, 0, -223.875f, 1531.5f},  // 136 blighted-resilience
    {157, 0, 4, 0, 70.5f, 1584.625f},  // 137 ae-player-projectile-last-hit-gold-25
    {65, 0, 4, 0, 337.875f, 1560.375f},  // 138 blighted-resilience
    {97, 0, 4, 1, -912.5f, 1743.25f},  // 139 rage-stacking
    {128, 0, 4, 0, -1644.875f, 1595.875f},  // 140 ae-witch-doctor-damage-healing-10
    {140, 0, 4, 0, -1414.75f, 1619.75f},  // 141 ae-assassin-attack-speed-5
    {152, 0, 4, 0, -865.625f, 1583.5f},  // 142 ae-totem-cooldown-efficiency-5
    {121, 0, 4, 0, -667.75f, 1615.5f},  // 143 ae-orc-warrior-attack-speed-5
    {138, 0, 4, 0, -373.875f, 1606.0f},  // 144 ae-assassin-damage-10
    {111, 0, 4, 0, -167.875f, 1605.125f},  // 145 ae-chest-gold-drop-10
    {102, 0, 4, 0, 151.0f, 1633.25f},  // 146 ae-player-projectile-damage-10
    {104, 0, 4, 0, 419.0f, 1635.5f},  // 147 ae-card-draw-cost-discount-efficiency-5
    {60, 0, 4, 1, -754.625f, 2040.75f},  // 148 blighted-lotus
    {131, 0, 4, 0, -1651.375f, 1699.625f},  // 149 ae-witch-doctor-area-5
    {139, 0, 4, 0, -1380.0f, 1720.625f},  // 150 ae-assassin-health-10
    {123, 0, 4, 0, -1276.25f, 1686.0f},  // 151 ae-shaman-damage-10
    {153, 0, 4, 0, -935.25f, 1665.125f},  // 152 ae-totem-radius-range-5
    {120, 0, 4, 0, -716.875f, 1714.75f},  // 153 ae-orc-warrior-health-10
    {120, 0, 4, 0, -543.125f, 1682.0f},  // 154 ae-orc-warrior-health-10
    {110, 0, 4, 0, -310.375f, 1694.5f},  // 155 ae-enemy-gold-drop-10
    {111, 0, 4, 0, -160.75f, 1704.0f},  // 156 ae-chest-gold-drop-10
    {103, 0, 4, 0, 214.5f, 1715.0f},  // 157 ae-player-projectile-firerate-10
    {110, 0, 4, 0, 435.375f, 1742.25f},  // 158 ae-enemy-gold-drop-10
    {100, 3, 5, 2, 0.0f, 2568.5f},  // 159 ae-tree-rarities
    {150, 0, 5, 0, -1104.75f, 1980.5f},  // 160 ae-machine-of-war-health-10
    {130, 0, 5, 0, -1651.375f, 1833.0f},  // 161 ae-witch-doctor-attack-speed-5
    {153, 0, 5, 0, -1373.0f, 1833.0f},  // 162 ae-totem-radius-range-5
    {138, 0, 5, 0, -1289.5f, 1833.0f},  // 163 ae-assassin-damage-10
    {125, 0, 5, 0, -1142.875f, 1833.0f},  // 164 ae-shaman-attack-speed-5
    {152, 0, 5, 0, -957.0f, 1833.0f},  // 165 ae-totem-cooldown-efficiency-5
    {111, 0, 5, 0, -800.625f, 1833.0f},  // 166 ae-chest-gold-drop-10
    {119, 0, 5, 0, -653.5f, 1833.0f},  // 167 ae-orc-warrior-damage-10
    {119, 0, 5, 0, -435.25f, 1833.0f},  // 168 ae-orc-warrior-damage-10
    {141, 0, 5, 0, -274.875f, 1833.0f},  // 169 ae-assassin-crit-chance-10
    {161, 0, 5, 1, -195.625f, 1834.25f},  // 170 ae-chieftain-perk-power-20
    {156, 0, 5, 0, 237.5f, 1833.0f},  // 171 ae-player-projectile-crit-chance-15
    {148, 0, 5, 1, 395.125f, 1874.125f},  // 172 ae-spellcasters-elite
    {149, 0, 5, 0, -1383.5f, 1916.25f},  // 173 ae-machine-of-war-damage-10
    {132, 0, 5, 1, -1577.375f, 1833.0f},  // 174 ae-witch-doctor-elite
    {152, 0, 5, 0, -1249.25f, 1904.5f},  // 175 ae-totem-cooldown-efficiency-5
    {104, 0, 5, 0, -1167.5f, 1902.125f},  // 176 ae-card-draw-cost-discount-efficiency-5
    {141, 0, 5, 0, -1213.125f, 1833.0f},  // 177 ae-assassin-crit-chance-10
    {123, 0, 5, 0, -1065.125f, 1833.0f},  // 178 ae-shaman-damage-10
    {137, 0, 5, 1, -881.25f, 1833.0f},  // 179 ae-catapult-elite
    {117, 0, 5, 0, -766.75f, 1902.5f},  // 180 ae-warpath-gold-catcher-speed-15
    {102, 0, 5, 0, -722.625f, 1833.0f},  // 181 ae-player-projectile-damage-10
    {62, 0, 5, 0, -581.875f, 1833.0f},  // 182 jackpot
    {121, 0, 5, 0, -506.5f, 1833.0f},  // 183 ae-orc-warrior-attack-speed-5
    {110, 0, 5, 0, -354.125f, 1833.0f},  // 184 ae-enemy-gold-drop-10
    {61, 0, 5, 0, -340.625f, 1911.0f},  // 185 blighted-might
    {157, 0, 5, 0, 153.875f, 1837.5f},  // 186 ae-player-projectile-last-hit-gold-25
    {65, 0, 5, 0, 682.375f, 1873.875f},  // 187 blighted-resilience
    {149, 0, 5, 0, -1533.875f, 1933.625f},  // 188 ae-machine-of-war-damage-10
    {153, 0, 5, 0, -1321.375f, 1966.125f},  // 189 ae-totem-radius-range-5
    {151, 0, 5, 0, -928.25f, 1906.75f},  // 190 ae-inferno-firerate-10
    {142, 0, 5, 0, -1094.375f, 1901.75f},  // 191 ae-assassin-crit-damage-10
    {127, 0, 5, 1, -1009.625f, 1880.75f},  // 192 ae-shaman-elite
    {111, 0, 5, 0, -845.625f, 1904.625f},  // 193 ae-chest-gold-drop-10
    {102, 0, 5, 0, -602.375f, 1902.75f},  // 194 ae-player-projectile-damage-10
    {111, 0, 5, 0, -654.5f, 1968.125f},  // 195 ae-chest-gold-drop-10
    {122, 0, 5, 1, -518.25f, 1908.25f},  // 196 ae-orc-warrior-damage-reduction-10
    {142, 0, 5, 0, -420.5f, 1906.75f},  // 197 ae-assassin-crit-damage-10
    {104, 0, 5, 0, -581.75f, 1978.0f},  // 198 ae-card-draw-cost-discount-efficiency-5
    {112, 0, 5, 0, -355.0f, 2049.875f},  // 199 ae-bird-gold-drop-20
    {102, 0, 5, 0, 81.25f, 1904.0f},  // 200 ae-player-projectile-damage-10
    {116, 0, 5, 0, 823.375f, 1907.25f},  // 201 ae-warpath-unit-move-speed-10
    {159, 0, 5, 0, 895.25f, 1869.75f},  // 202 ae-player-spell-cooldown-efficiency-10
    {150, 0, 5, 0, -1456.5f, 2038.875f},  // 203 ae-machine-of-war-health-10
    {68, 0, 5, 1, -1457.875f, 1955.0f},  // 204 amber-singularity
    {151, 0, 5, 0, -684.75f, 1905.875f},  // 205 ae-inferno-firerate-10
    {141, 0, 5, 0, -1016.5f, 2024.25f},  // 206 ae-assassin-crit-chance-10
    {97, 0, 5, 1, -836.25f, 1985.625f},  // 207 rage-stacking
    {102, 0, 5, 0, -463.375f, 1968.0f},  // 208 ae-player-projectile-damage-10
    {117, 0, 5, 0, -677.25f, 2048.0f},  // 209 ae-warpath-gold-catcher-speed-15
    {110, 0, 5, 0, -505.5f, 2038.5f},  // 210 ae-enemy-gold-drop-10
    {157, 0, 5, 0, -935.375f, 2002.375f},  // 211 ae-player-projectile-last-hit-gold-25
    {113, 0, 5, 0, -529.125f, 2113.5f},  // 212 ae-bird-spawn-frequency-10
    {103, 0, 5, 0, 108.0f, 1997.625f},  // 213 ae-player-projectile-firerate-10
    {118, 0, 5, 0, 1005.25f, 1946.0f},  // 214 ae-warpath-gold-catcher-pickup-15
    {160, 0, 5, 0, 1093.25f, 1908.0f},  // 215 ae-player-spell-duration-10
    {150, 0, 5, 0, -1242.875f, 2108.75f},  // 216 ae-machine-of-war-health-10
    {163, 0, 5, 2, -376.25f, 1972.75f},  // 217 ae-chieftain-second-perk
    {143, 0, 5, 1, -947.5f, 2083.625f},  // 218 ae-assassin-critical-gold-drop-50
    {88, 0, 5, 2, -292.25f, 1993.125f},  // 219 indigo-singularity
    {115, 0, 5, 1, -722.375f, 2122.125f},  // 220 ae-warpath-gold-gain-50
    {60, 0, 5, 1, -563.125f, 2179.25f},  // 221 blighted-lotus
    {102, 0, 5, 0, -1310.875f, 2057.125f},  // 222 ae-player-projectile-damage-10
    {117, 0, 5, 0, -789.125f, 2173.125f},  // 223 ae-warpath-gold-catcher-speed-15
    {60, 0, 5, 1, 138.0f, 2075.75f},  // 224 blighted-lotus
    {117, 0, 5, 0, 1203.125f, 1991.75f},  // 225 ae-warpath-gold-catcher-speed-15
    {159, 0, 5, 0, 1292.25f, 1955.75f},  // 226 ae-player-spell-cooldown-efficiency-10
    {149, 0, 5, 0, -993.75f, 2153.125f},  // 227 ae-machine-of-war-damage-10
    {152, 0, 5, 0, -91.125f, 1945.625f},  // 228 ae-totem-cooldown-efficiency-5
    {152, 0, 5, 0, -174.5f, 1938.0f},  // 229 ae-totem-cooldown-efficiency-5
    {151, 0, 5, 0, -1651.375f, 2115.75f},  // 230 ae-inferno-firerate-10
    {112, 0, 5, 0, -1064.5f, 2188.625f},  // 231 ae-bird-gold-drop-20
    {116, 0, 5, 0, 1411.75f, 2033.375f},  // 232 ae-warpath-unit-move-speed-10
    {160, 0, 5, 0, 1486.5f, 2001.625f},  // 233 ae-player-spell-duration-10
    {84, 0, 5, 0, -641.25f, 2142.875f},  // 234 fortunate-soul
    {157, 0, 5, 0, -1217.125f, 2192.75f},  // 235 ae-player-projectile-last-hit-gold-25
    {152, 0, 5, 0, 159.375f, 1918.5f},  // 236 ae-totem-cooldown-efficiency-5
    {152, 0, 5, 0, -113.25f, 1861.125f},  // 237 ae-totem-cooldown-efficiency-5
    {85, 0, 5, 3, -1376.25f, 2157.125f},  // 238 deal-master
    {85, 0, 5, 3, 1643.5f, 2046.0f},  // 239 deal-master
    {61, 0, 5, 0, -282.25f, 2083.125f},  // 240 blighted-might
    {62, 0, 5, 0, -1401.625f, 2236.25f},  // 241 jackpot
    {104, 0, 5, 0, -13.25f, 1995.25f},  // 242 ae-card-draw-cost-discount-efficiency-5
    {104, 0, 5, 0, -1542.5f, 2250.625f},  // 243 ae-card-draw-cost-discount-efficiency-5
    {110, 0, 5, 0, 235.5f, 1937.125f},  // 244 ae-enemy-gold-drop-10
    {84, 0, 5, 0, -1651.375f, 2254.75f},  // 245 fortunate-soul
    {157, 0, 5, 0, -1651.375f, 2334.75f},  // 246 ae-player-projectile-last-hit-gold-25
    {62, 0, 5, 0, -1651.375f, 2413.25f},  // 247 jackpot
    {104, 0, 5, 0, -1651.375f, 2490.875f},  // 248 ae-card-draw-cost-discount-efficiency-5
    {84, 0, 5, 0, -1651.375f, 2568.5f},  // 249 fortunate-soul
    {60, 0, 5, 1, -1569.125f, 2568.5f},  // 250 blighted-lotus
    {75, 0, 2, 0, -108.0f, 832.25f},  // 251 ae-unlock-trials
    {194, 0, 2, 0, -16.375f, 802.125f},  // 252 card-reroll-add
    {60, 0, 5, 1, -1155.375f, 2568.5f},  // 253 blighted-lotus
    {111, 0, 5, 0, -426.5f, 2035.25f},  // 254 ae-chest-gold-drop-10
    {111, 0, 5, 0, -260.75f, 1919.5f},  // 255 ae-chest-gold-drop-10
    {133, 0, 5, 0, -1108.125f, 2500.125f},  // 256 ae-catapult-damage-10
    {135, 0, 5, 0, -1043.875f, 2449.125f},  // 257 ae-catapult-attack-speed-5
    {197, 0, 5, 0, -1067.375f, 2568.5f},  // 258 ae-chieftain-perk-power-10
    {133, 0, 5, 0, -1130.625f, 2416.5f},  // 259 ae-catapult-damage-10
    {135, 0, 5, 0, -1219.375f, 2392.25f},  // 260 ae-catapult-attack-speed-5
    {133, 0, 5, 0, -1269.5f, 2326.125f},  // 261 ae-catapult-damage-10
    {135, 0, 5, 0, -1196.25f, 2280.25f},  // 262 ae-catapult-attack-speed-5
    {197, 0, 5, 0, -1138.0f, 2212.0f},  // 263 ae-chieftain-perk-power-10
    {196, 0, 5, 0, -1031.0f, 1950.5f},  // 264 ae-fighters-health-10
    {195, 0, 5, 0, -1450.375f, 1873.25f},  // 265 ae-fighters-damage-10
    {196, 0, 5, 0, -1389.625f, 1996.25f},  // 266 ae-fighters-health-10
    {195, 0, 5, 0, -1063.125f, 2107.25f},  // 267 ae-fighters-damage-10
    {84, 0, 5, 0, -834.875f, 2103.625f},  // 268 fortunate-soul
    {61, 0, 5, 0, -601.5f, 2070.875f},  // 269 blighted-might
    {195, 0, 5, 0, -1313.875f, 1892.25f},  // 270 ae-fighters-damage-10
    {196, 0, 5, 0, -1226.125f, 2030.875f},  // 271 ae-fighters-health-10
    {198, 0, 1, 2, -77.625f, 430.75f},  // 272 wayback-elixir
    {199, 0, 1, 2, 75.875f, 430.75f},  // 273 deployment-ritual
    {200, 0, 1, 2, -154.375f, 430.75f},  // 274 oversurge
};
// Stops the build when a record is added or removed without changing prestige_tree_node_count, but
// it cannot see a changed order. Order matters because kLinks refers to positions: a record
// inserted at position 33 would push the old node 39 to 40, and the pair {33, 40} would then join
// the new record to the old node 39. Adding at the end keeps existing numbers valid, whatever the
// tier of the new node. The numbers in the trailing comments are not checked either.
static_assert(std::size(kNodes) == prestige_tree_node_count);

// In the order they are made: the links of a node keep this order.
constexpr PrestigeLinkPair kLinks[] = {
    {0, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {6, 9}, {7, 8}, {7, 10}, {8, 11}, {8, 12},
    {9, 13}, {10, 14}, {11, 15}, {11, 16}, {12, 17}, {12, 18}, {13, 19}, {14, 20}, {15, 21}, {15, 22}, {16, 23},
    {17, 21}, {17, 24}, {18, 25}, {21, 26}, {22, 27}, {22, 28}, {23, 29}, {24, 30}, {24, 31}, {25, 32}, {26, 33},
    {27, 34}, {28, 35}, {29, 36}, {30, 37}, {31, 38}, {32, 39}, {33, 40}, {34, 41}, {35, 42}, {36, 43}, {37, 44},
    {38, 45}, {39, 46}, {40, 47}, {40, 48}, {40, 49}, {40, 50}, {41, 51}, {42, 51}, {43, 52}, {44, 53}, {45, 53},
    {46, 54}, {47, 55}, {48, 56}, {49, 57}, {50, 58}, {52, 59}, {54, 60}, {55, 61}, {55, 62}, {56, 63}, {56, 64},
    {57, 65}, {57, 66}, {58, 67}, {58, 68}, {59, 69}, {60, 70}, {61, 71}, {62, 72}, {63, 71}, {64, 73}, {65, 74},
    {66, 75}, {66, 76}, {67, 77}, {68, 78}, {68, 79}, {71, 80}, {71, 81}, {74, 82}, {75, 83}, {77, 84}, {79, 85},
    {80, 86}, {81, 87}, {82, 88}, {84, 89}, {86, 90}, {86, 91}, {86, 92}, {88, 93}, {88, 94}, {89, 95}, {89, 96},
    {90, 97}, {91, 98}, {92, 99}, {93, 61}, {94, 100}, {95, 63}, {96, 101}, {97, 102}, {97, 103}, {98, 104},
    {99, 105}, {100, 106}, {101, 107}, {102, 108}, {103, 109}, {104, 110}, {105, 111}, {108, 112}, {109, 113},
    {110, 114}, {111, 115}, {112, 116}, {112, 117}, {112, 118}, {113, 119}, {113, 120}, {113, 121}, {114, 122},
    {115, 123}, {116, 124}, {117, 125}, {119, 126}, {121, 127}, {122, 128}, {122, 129}, {123, 130}, {123, 131},
    {124, 132}, {125, 133}, {126, 132}, {127, 134}, {128, 135}, {129, 136}, {130, 137}, {131, 138}, {132, 139},
    {133, 140}, {133, 141}, {134, 142}, {134, 143}, {135, 144}, {136, 145}, {137, 146}, {138, 147}, {139, 148},
    {140, 149}, {141, 150}, {141, 151}, {142, 152}, {143, 153}, {143, 154}, {144, 155}, {145, 156}, {146, 157},
    {147, 158}, {148, 159}, {148, 160}, {149, 161}, {150, 162}, {150, 163}, {151, 164}, {152, 165}, {153, 166},
    {153, 167}, {154, 168}, {155, 169}, {156, 170}, {157, 171}, {158, 172}, {160, 173}, {161, 174}, {162, 175},
    {163, 176}, {163, 177}, {164, 178}, {165, 179}, {166, 180}, {167, 181}, {167, 182}, {168, 183}, {169, 184},
    {170, 185}, {171, 186}, {172, 187}, {173, 188}, {175, 189}, {176, 190}, {177, 191}, {178, 192}, {180, 193},
    {181, 194}, {182, 195}, {183, 196}, {184, 197}, {185, 198}, {185, 199}, {186, 200}, {187, 201}, {187, 202},
    {188, 203}, {189, 204}, {190, 205}, {191, 206}, {193, 207}, {194, 208}, {195, 209}, {197, 210}, {198, 211},
    {199, 212}, {200, 213}, {201, 214}, {202, 215}, {203, 216}, {205, 217}, {206, 218}, {208, 219}, {209, 220},
    {210, 221}, {211, 222}, {212, 223}, {213, 224}, {214, 225}, {215, 226}, {216, 227}, {217, 228}, {219, 229},
    {222, 230}, {223, 231}, {225, 232}, {226, 233}, {227, 234}, {227, 235}, {228, 236}, {229, 237}, {230, 238},
    {231, 238}, {232, 239}, {233, 239}, {234, 240}, {235, 241}, {236, 172}, {237, 170}, {240, 242}, {241, 243},
    {242, 244}, {243, 245}, {244, 172}, {245, 246}, {246, 247}, {247, 248}, {248, 249}, {249, 250}, {33, 251},
    {33, 252}, {253, 258}, {258, 256}, {256, 257}, {257, 259}, {259, 260}, {260, 261}, {261, 262}, {262, 263},
    {263, 267}, {267, 271}, {271, 266}, {266, 265}, {265, 270}, {270, 264}, {264, 148}, {267, 268}, {268, 269},
    {269, 254}, {254, 255}, {255, 170}, {8, 272}, {8, 273}, {272, 274},
};
// Must be changed by hand together with the table. It counts pairs only, so a wrong or repeated
// pair passes. The pairs form a graph with loops, not a strict tree: 1, 2, 4, 6, 8, 7, 5, 3 and
// back to 1 is one of them, so a walk along the links has to remember the nodes it has visited.
// The first number of a pair is not always the smaller, as {93, 61} shows, so no parent or
// direction can be read from it.
static_assert(std::size(kLinks) == 288);

}  // namespace

// Appends one node, whose number is the length of the list before the call: the first call after a
// clear makes node 0, and a call after the full build would make node 275. Nothing is returned and
// no argument is checked, so a caller that wants to link the new node must work out that number
// itself. The node gets no links here; link_prestige_nodes adds them afterwards.
void add_prestige_node(uint32_t upgrade_row, int32_t variant, float x, float y, int32_t tier, int32_t size) {
    PrestigeTreeNode node;
    node.upgrade_row = upgrade_row;
    node.variant = variant;
    node.tier = tier;
    node.size = size;
    node.x = x;
    node.y = y;
    // Growing the vector can move its elements, so a pointer or reference to a node must not be
    // kept across this call. Node numbers stay valid, which is why links are stored as numbers.
    game_content.prestige_tree_nodes.push_back(std::move(node));
}

// Joins two existing nodes in both directions, so either end can find the other from its own list.
// Both must have been added before the call, as a link made too early is dropped and not
// remembered for later. Repeats are not filtered: joining the same pair twice lists each neighbour
// twice, and passing the same number for a and b puts the node into its own list twice.
void link_prestige_nodes(uint32_t a, uint32_t b) {
    auto& nodes = game_content.prestige_tree_nodes;
    // The last valid number is one less than the size: with 275 nodes, 274 is accepted and 275 is
    // refused. Testing both ends before the first push_back means a refused link changes nothing,
    // so no node is left pointing at a neighbour that does not point back. The refusal gives no
    // error, so a mistyped number in kLinks shows only as a missing link and a prestige_tree_links
    // shorter than 288.
    if (a >= nodes.size() || b >= nodes.size()) return;
    // Neighbours are kept in the order the links are made, not sorted. Node 8 appears in {6, 8},
    // {7, 8}, {8, 11}, {8, 12}, {8, 272} and {8, 273}, so its list becomes 6, 7, 11, 12, 272, 273.
    // Reordering kLinks would reorder such lists even though the same nodes stay joined.
    nodes[a].links.push_back(b);
    nodes[b].links.push_back(a);
    // Holds each connection once, with its ends as given, for code that wants every link without
    // meeting it from both sides. The node lists together hold twice as many entries: 288 pairs
    // give 576.
    game_content.prestige_tree_links.push_back({a, b});
}

// Builds the whole layout from the constant tables and can be called again with the same result.
// Whatever was added to either list by other calls is lost, and pointers or references to earlier
// nodes and links become invalid.
void build_prestige_tree_layout() {
    // Both lists have to be emptied together. If old nodes stayed, a second build would append
    // copies as nodes 275 to 549, while the links, which name 0 to 274, would be added to the old
    // nodes a second time.
    game_content.prestige_tree_nodes.clear();
    game_content.prestige_tree_links.clear();
    // Reserving the exact table sizes lets both loops run without reallocating. It sets no limit,
    // and the lists can still grow later.
    game_content.prestige_tree_nodes.reserve(std::size(kNodes));
    game_content.prestige_tree_links.reserve(std::size(kLinks));
    // Table order is what gives the nodes their numbers, so this loop must keep it. The arguments
    // are rearranged here to suit add_prestige_node, with the position ahead of tier and size.
    for (const NodeRecord& n : kNodes) add_prestige_node(n.upgrade_row, n.variant, n.x, n.y, n.tier, n.size);
    // Has to follow the complete node loop, since a pair may name any node in the table: {33, 251}
    // near the end joins an early node to a late one. Run before it, with the list still empty,
    // every pair would fail the range check and the tree would have no links.
    for (const PrestigeLinkPair& link : kLinks) link_prestige_nodes(link.a, link.b);
}
