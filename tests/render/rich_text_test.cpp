#include <gtest/gtest.h>

#include <algorithm>

#include "render/fonts.h"
#include "render/rich_text.h"
#include "render_fixture.h"

namespace {

// Every printable ASCII glyph is 0.5 em wide with ink over its whole advance,
// from the baseline to 0.7 em: at size 20 a character is 10 units wide.
class RichTextTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        font_faces.assign(1, FontFace{0, 64, 64, {0, 0, 1, 1}});
        for (int cp = 32; cp < 127; ++cp) {
            Glyph g;
            g.code_point = cp;
            g.advance = 0.5f;
            g.plane_right = 0.5f;
            g.plane_top = 0.7f;
            font_slots[font_slot_regular][cp] = g;
        }
    }
    void TearDown() override {
        font_faces.clear();
        for (auto& s : font_slots) s.clear();
        DrawTest::TearDown();
    }
    // (left x, colour) of every drawn glyph quad with ink.
    struct Quad {
        float x, y;
        Colour c;
    };
    std::vector<Quad> quads() const {
        std::vector<Quad> out;
        for (uint64_t i = 0; i + 5 < batch.vertex_count; i += 6) {
            float x = 1e9f, y = 1e9f;
            for (int k = 0; k < 6; ++k) {
                x = std::min(x, vertex(i + k).position[0]);
                y = std::min(y, vertex(i + k).position[1]);
            }
            const float* c = vertex(i).colour;
            out.push_back({x, y, {c[0], c[1], c[2], c[3]}});
        }
        return out;
    }
};

std::vector<MarkupTokenKind> kinds(const std::vector<MarkupToken>& tokens) {
    std::vector<MarkupTokenKind> k;
    for (const MarkupToken& t : tokens) k.push_back(t.kind);
    return k;
}

using K = MarkupTokenKind;

}  // namespace

TEST_F(RichTextTest, MarkupTokensAndColours) {
    EXPECT_EQ(kinds(parse_text_markup("a {{color=FF0000FF}}red{{/color}} b")),
              (std::vector<K>{K::word, K::space, K::colour_push, K::word, K::colour_pop, K::space, K::word}));
    // Dropped tags still split a word; an unclosed "{{" is text; tabs join spaces, CR vanishes.
    auto t = parse_text_markup("ab{{colour=FF0000FF}}cd {{color=F00F}}\t x\r\n{{y");
    EXPECT_EQ(kinds(t), (std::vector<K>{K::word, K::word, K::space, K::space, K::word, K::line_break, K::word}));
    EXPECT_EQ(t[3].text, "  ");
    EXPECT_EQ(t.back().text, "{{y");

    RichTextBlock block;
    make_text_run(block, "a {{color=ff000080}}red{{/color}}{{/color}} b {{color=00FF00FF}}g", 20);
    block.paragraphs.push_back(block.paragraphs[0]);
    block.paragraphs[1].text = "c";
    block.paragraphs[1].colour = {0, 0, 1, 1};
    measure_rich_text(block);
    draw_rich_text(block, {0, 0, 0});
    std::vector<Quad> q = quads();
    std::string letters = "a red b g c";
    // Space quads are empty (no ink) but still drawn; find the glyphs by x.
    auto colour_at = [&](float x, float y) {
        for (const Quad& k : q)
            if (std::abs(k.x - x) < 1e-3 && std::abs(k.y - y) < 1e-3) return k.c;
        ADD_FAILURE() << "no quad at " << x << ", " << y;
        return Colour{};
    };
    const float base0 = block.height - 0.69f * 20 - 1, base1 = base0 - 25;
    EXPECT_FLOAT_EQ(colour_at(0, base0).r, 1);    // a: paragraph white
    EXPECT_FLOAT_EQ(colour_at(20, base0).g, 0);   // r: red
    EXPECT_NEAR(colour_at(20, base0).a, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(colour_at(60, base0).g, 1);   // b: back to white, the extra pop ignored
    EXPECT_FLOAT_EQ(colour_at(80, base0).r, 0);   // g: green to the end of its paragraph
    EXPECT_FLOAT_EQ(colour_at(0, base1).b, 1);    // next paragraph starts from its own colour
    EXPECT_FLOAT_EQ(colour_at(0, base1).r, 0);
}

TEST_F(RichTextTest, HeightBaselineAndLimits) {
    RichTextBlock block;
    make_text_run(block, "hello", 20);
    measure_rich_text(block);
    EXPECT_FLOAT_EQ(block.height, 25);
    EXPECT_FLOAT_EQ(block.paragraphs[0].baseline, 11.2f);
    EXPECT_FLOAT_EQ(block.width, 50);
    EXPECT_EQ(block.line_count, 1u);
    draw_rich_text(block, {100, 200, 0});
    EXPECT_NEAR(quads()[0].y, 210.2f, 1e-4);
    EXPECT_NEAR(quads()[0].x, 100, 1e-4);

    make_text_run(block, "one\ntwo", 20);
    block.max_height = 30;
    measure_rich_text(block);
    EXPECT_EQ(block.line_count, 1u);  // the second line would end at 50
    EXPECT_FLOAT_EQ(block.height, 25);
}

TEST_F(RichTextTest, WrappingCutsLongWordsAndCentres) {
    RichTextBlock block;
    make_text_run(block, std::string(25, 'w'), 20);  // 250 wide
    block.max_width = 100;
    measure_rich_text(block);
    EXPECT_EQ(block.line_count, 3u);
    EXPECT_FLOAT_EQ(block.width, 100);
    EXPECT_FLOAT_EQ(block.height, 75);
    draw_rich_text(block, {0, 0, 0});
    EXPECT_EQ(quads().size(), 25u);

    // Words wrap whole; a centred wrapped line centres inside the max width.
    make_text_run(block, "aaaa bbbb cc", 20);
    block.max_width = 100;
    block.paragraphs[0].alignment = 1;
    measure_rich_text(block);
    EXPECT_EQ(block.line_count, 2u);
    clear_sprite_batch(batch);
    draw_rich_text(block, {0, 0, 0});
    std::vector<Quad> q = quads();
    EXPECT_NEAR(q[0].x, 5, 1e-4);   // "aaaa bbbb" is 90 wide
    EXPECT_NEAR(q.back().x, 50, 1e-4);  // "cc" is 20 wide: starts at 40, its second c at 50

    // Unwrapped centred text centres on the position.
    make_text_run(block, "abcd", 20);
    block.paragraphs[0].alignment = 1;
    measure_rich_text(block);
    clear_sprite_batch(batch);
    draw_rich_text(block, {300, 0, 0});
    EXPECT_NEAR(quads()[0].x, 280, 1e-4);
}

TEST_F(RichTextTest, ObstaclesSplitLines) {
    RichTextBlock block;
    make_text_run(block, "aaa bbb ccc", 20);
    block.max_width = 200;
    block.obstacles.push_back({70, 0, 60, 20});  // a hole from 70 to 130 on the first line
    measure_rich_text(block);
    EXPECT_EQ(block.line_count, 1u);
    draw_rich_text(block, {0, 0, 0});
    std::vector<float> xs;
    for (const Quad& q : quads()) xs.push_back(q.x);
    // "aaa bbb" does not fit 70; "aaa" left of the hole, "bbb ccc" right of it.
    EXPECT_TRUE(std::find(xs.begin(), xs.end(), 0.0f) != xs.end());
    EXPECT_TRUE(std::find(xs.begin(), xs.end(), 130.0f) != xs.end());
    for (float x : xs) EXPECT_FALSE(x > 69 && x < 130) << x;
}

// The ink box comes from measuring's second pass, which reuses the lines the
// first pass filled; it must still cover exactly what drawing lays out anew.
TEST_F(RichTextTest, InkBoxMatchesTheDrawnGlyphs) {
    RichTextBlock block;
    make_text_run(block, "aaa bbbbbbbbbbbbbbbb cc\ndd eee", 20);
    TextRun second = block.paragraphs[0];
    second.text = "ff gggg";
    second.size = 10;
    block.paragraphs[0].spacing = 3;
    block.paragraphs.push_back(second);
    block.max_width = 90;
    block.obstacles.push_back({40, 30, 30, 20});  // a hole in the second line
    measure_rich_text(block);
    ASSERT_TRUE(block.has_ink);
    draw_rich_text(block, {0, 0, 0});
    ASSERT_GT(batch.vertex_count, 0u);
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
    for (uint64_t i = 0; i < batch.vertex_count; ++i) {
        left = std::min(left, vertex(i).position[0]);
        right = std::max(right, vertex(i).position[0]);
        bottom = std::min(bottom, vertex(i).position[1]);
        top = std::max(top, vertex(i).position[1]);
    }
    EXPECT_NEAR(block.ink_left, left, 1e-3);
    EXPECT_NEAR(block.ink_right, right, 1e-3);
    EXPECT_NEAR(block.ink_bottom, bottom, 1e-3);
    EXPECT_NEAR(block.ink_top, top, 1e-3);
}

TEST(ColourMarkup, Digits) {
    EXPECT_EQ(color_markup("x", {1, 1, 1, 0.5f}), "{{color=FFFFFF7F}}x{{/color}}");
    EXPECT_EQ(color_markup("", {2, -1, 0.999f, 0}), "{{color=FF00FE00}}{{/color}}");
    EXPECT_EQ(color_markup_amber("a", 1), "{{color=F3AC67FF}}a{{/color}}");
    EXPECT_EQ(color_markup_rose("a", 1), "{{color=D4666DFF}}a{{/color}}");
}

// Lines of plain ASCII take their width from the walk over their tokens;
// other lines are measured again once joined. With a non-ASCII glyph that
// copies an ASCII one, both ways must place every glyph alike, to the bit,
// under uneven advances that make the order of the sums matter.
TEST_F(RichTextTest, AsciiLinesMeasureLikeJoinedText) {
    for (int cp = 32; cp < 127; ++cp) {
        Glyph& g = font_slots[font_slot_regular][cp];
        g.advance = 0.31f + 0.07f * float(cp % 7);
        g.plane_right = g.advance;
    }
    Glyph e_acute = font_slots[font_slot_regular]['e'];
    e_acute.code_point = 0xE9;
    font_slots[font_slot_regular][0xE9] = e_acute;

    struct Case {
        const char* name;
        std::string text;
        float max_width;
    };
    const Case cases[] = {
        {"centred, wrapped", "the seven keen eels  met seventeen bees there   ", 97},
        {"centred, one line", "  eerie\tgreetings, tree  ", 0},
        {"coloured words", "see {{color=FF0000FF}}these{{/color}} eleven geese ", 61},
    };
    auto layout = [&](const std::string& text, float max_width) {
        RichTextBlock block;
        make_text_run(block, text, 13);
        block.max_width = max_width;
        block.paragraphs[0].alignment = 1;
        measure_rich_text(block);
        clear_sprite_batch(batch);
        draw_rich_text(block, {7, 3, 0});
        std::vector<float> out{block.width, block.height, block.ink_left, block.ink_right};
        for (uint64_t i = 0; i < batch.vertex_count; ++i) {
            out.push_back(vertex(i).position[0]);
            out.push_back(vertex(i).position[1]);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string accented;
        for (char ch : c.text) accented += ch == 'e' ? std::string("\xC3\xA9") : std::string(1, ch);
        const std::vector<float> plain = layout(c.text, c.max_width);
        EXPECT_GT(plain.size(), 4u);
        EXPECT_EQ(plain, layout(accented, c.max_width));
    }
}

// Lines break only at spaces: a colour change inside a word is no place to
// break, so a full stop after a coloured keyword stays with the keyword.
TEST_F(RichTextTest, AColourChangeInsideAWordIsNoBreak) {
    struct Case {
        const char* text;
        float max_width;
        uint64_t lines;
        float last_x;  // left edge of the last glyph: 10 units a character
    };
    const Case cases[] = {
        {"aaaa {{color=FF0000FF}}bbbb{{/color}}.", 95, 2, 40},  // "bbbb." moves down whole
        {"aaaa {{color=FF0000FF}}bbbb{{/color}}.", 100, 1, 90},  // it all fits
        {"{{color=FF0000FF}}bbbbbbbbbb{{/color}}.", 100, 2, 0},  // no space to break at
        {"aaaa {{color=FF0000FF}}bb{{/color}}b{{color=00FF00FF}}b{{/color}}. c", 95, 2, 60},
    };
    for (const Case& c : cases) {
        RichTextBlock block;
        make_text_run(block, c.text, 20);
        block.max_width = c.max_width;
        measure_rich_text(block);
        EXPECT_EQ(block.line_count, c.lines) << c.text;
        clear_sprite_batch(batch);
        draw_rich_text(block, {0, 0, 0});
        ASSERT_FALSE(quads().empty()) << c.text;
        EXPECT_NEAR(quads().back().x, c.last_x, 1e-3) << c.text;
    }
}
