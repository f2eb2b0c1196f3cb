/*
 * Turns paragraphs of marked-up text into laid-out lines, which are measured or drawn by the same
 * code so that both agree on where the glyphs go. A paragraph is parsed into word, space,
 * line-break and colour tokens, then layout walks them while one cursor runs down the whole block,
 * wrapping into the spans that obstacles leave free and splitting words too wide for their span.
 * Measuring runs that layout twice, first for the height and then for the ink box. Drawing takes
 * its origin from the stored height, so a block has to be measured before it is drawn.
 */
#include "render/rich_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/strings.h"
#include "render/fonts.h"

namespace {

// The four edges mean nothing until `has` is set, so a union with the zero defaults never drags
// the box towards the origin.
struct TextBounds {
    bool has = false;
    float left = 0, bottom = 0, right = 0, top = 0;
};

// Bytes of 0x80 and up occur in UTF-8 only inside multi-byte code points, so one of them is enough
// to fail the test. Empty text counts as ASCII.
bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

float text_width(std::string_view text, float size, FontSlot slot) { return plain_text_advance(text, size, slot); }

// The value of a hex digit in either case, or -1 for another character, which makes the markup
// parser drop the whole colour tag.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The kind of the run being collected in `chars` and not yet turned into a token. Text of the
// other kind, a tag or a line feed ends the run.
enum class PendingState { none, word, space };

// An ASCII byte that always joins a word: not a space, tab, line feed,
// carriage return or brace.
bool is_plain_word_byte(char c) {
    return static_cast<unsigned char>(c) < 0x80 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '{';
}

// A markup token as the layout uses it: its text is a view into the
// characters of its parsed paragraph.
struct LayoutToken {
    MarkupTokenKind kind = MarkupTokenKind::word;
    std::string_view text;
    Colour colour;
};

// What filling one line took and gave.
struct LineFill {
    // Tokens consumed from the start token on, including the skipped leading spaces and colours,
    // so it can be above zero while `has_text` is false.
    size_t used = 0;
    bool has_text = false;
    // Advance of the line without its trailing spaces.
    float width = 0;
};

// One paragraph's tokens. The parse writes every token's text into `chars`,
// reserved beforehand for the whole source (no token holds more bytes than
// the source gave) and on the heap, so the views never move: a paragraph
// costs two allocations rather than one string per word.
struct ParsedParagraph {
    bool parsed = false;
    std::string chars;
    std::vector<LayoutToken> tokens;
    // The lines filled by the last layout, in order, with what each was
    // filled from: both passes of measuring fill the same lines, so the
    // second takes them from here instead of measuring them again.
    struct FilledLine {
        // `start` and `max_width` are the key of the record. Size and font slot are not part of
        // it, so a ParsedParagraph must not be laid out again with another size or slot while it
        // holds filled lines.
        size_t start = 0;
        float max_width = 0;
        LineFill fill;
    };
    std::vector<FilledLine> filled;
    // Index of the record the current layout expects next. layout_text_block sets it back to 0,
    // which is how a second pass replays the lines from the first one.
    size_t next_filled = 0;
};

// Ends the pending run, the characters from `run_start` on, as a word or
// space token.
void flush_text_run(ParsedParagraph& out, size_t& run_start, PendingState& state) {
    if (out.chars.size() > run_start) {
        // Filled in place: a temporary copied in stalls on its fresh stores.
        LayoutToken& token = out.tokens.emplace_back();
        token.kind = state == PendingState::space ? MarkupTokenKind::space : MarkupTokenKind::word;
        token.text = std::string_view(out.chars).substr(run_start);
    }
    run_start = out.chars.size();
    state = PendingState::none;
}

// Byte length of the longest prefix whose advance is not above `width`, cut
// between code points; 0 when not even one code point fits.
size_t fit_text_width(std::string_view text, float size, float width, FontSlot slot) {
    std::vector<size_t> breaks{0};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t before = pos;
        utf8_next_code_point(text, pos);
        // Forces at least one byte of progress, so the loop ends whatever the decoder does with a
        // malformed sequence.
        if (pos <= before) pos = before + 1;
        breaks.push_back(std::min(pos, text.size()));
    }
    // Starts at boundary 1 because the empty prefix is already the answer in `best`. For empty
    // text `hi` is 0 and the loop does not run.
    size_t lo = 1, hi = breaks.size() - 1, best = 0;
    while (lo <= hi) {
        size_t mid = (lo + hi) / 2;
        if (text_width(text.substr(0, breaks[mid]), size, slot) <= width) {
            best = breaks[mid];
            lo = mid + 1;
        } else {
            if (mid == 0) break;
            hi = mid - 1;
        }
    }
    return best;
}

// A horizontal stretch of a line, measured from the left edge of the block.
struct Span {
    float x = 0, w = 0;
};

// What one step of filling put into a span: either `count` tokens from `first` on, or, with
// `fragment` set, a piece of a split word. A fragment keeps its own copy of the text and a count
// of 0, so walking its token range does nothing.
struct LineItem {
    size_t first = 0, count = 0;
    float span_x = 0, span_w = 0, width = 0;
    bool fragment = false;
    bool has_text = false;  // false for items that only consume spaces and colours
    std::string fragment_text;
};

// Buffers one layout call reuses from line to line, so that laying out a
// block allocates once rather than once per line.
struct LayoutScratch {
    std::vector<Span> spans, cut;
    std::vector<LineItem> items;
    std::string line_text;
};

// The free spans of a line into scratch.spans.
void free_line_spans(LayoutScratch& scratch, float line_width, float cursor, float line_height,
                     const std::vector<TextObstacle>& obstacles) {
    std::vector<Span>& spans = scratch.spans;
    spans.clear();
    // Written as a negation so that a NaN width also gives no spans.
    if (!(line_width > 0)) return;
    spans.push_back({0, line_width});
    for (const TextObstacle& o : obstacles) {
        if (!(o.w > 0 && o.h > 0)) continue;
        // Obstacle y runs down from the top of the block, as the cursor does. Touching edges do
        // not count as overlap: a line from 25 to 50 keeps its full width below an obstacle that
        // ends at 25.
        if (!(o.y < cursor + line_height && cursor < o.y + o.h)) continue;
        float a = std::max(0.0f, o.x), b = std::min(line_width, o.x + o.w);
        if (!(a < b)) continue;
        std::vector<Span>& cut = scratch.cut;
        cut.clear();
        for (const Span& s : spans) {
            float s0 = s.x, s1 = s.x + s.w;
            if (s1 <= a || s0 >= b) {
                cut.push_back(s);
                continue;
            }
            if (s0 < a) cut.push_back({s0, a - s0});
            if (s1 > b) cut.push_back({b, s1 - b});
        }
        // Swapping hands the old vector back to scratch.cut, so both keep their storage for the
        // next obstacle and line.
        std::swap(spans, cut);
    }
    std::erase_if(spans, [](const Span& s) { return !(s.w > 0); });
    std::sort(spans.begin(), spans.end(), [](const Span& l, const Span& r) { return l.x < r.x; });
}

// Fills a line into scratch.line_text.
LineFill layout_text_line(LayoutScratch& scratch, const std::vector<LayoutToken>& tokens, size_t start, float size,
                          FontSlot slot, float max_width) {
    LineFill r;
    std::string& text = scratch.line_text;
    text.clear();
    size_t i = start;
    // Spaces at the start of a line take no width. They and the colour tokens among them still
    // count as used, so the caller has to apply those colours itself.
    while (i < tokens.size() && (tokens[i].kind == MarkupTokenKind::space ||
                                 tokens[i].kind == MarkupTokenKind::colour_push ||
                                 tokens[i].kind == MarkupTokenKind::colour_pop))
        ++i;
    float width = 0;
    // The line's own measure, walked along with the tokens: for ASCII every
    // byte is a code point, so the pen continued token by token up to the
    // last word is the advance of the joined, trimmed text. Other text is
    // measured again once joined, since a code point could span two tokens.
    float line_pen = 0, last_word_pen = 0;
    bool ascii = true;
    // The line as it stood before its last space: words glued together by a
    // colour change (a keyword and its full stop) break there as one.
    struct BreakPoint {
        size_t token = 0, length = 0;
        float width = 0, last_word_pen = 0;
        bool ascii = true;
    };
    BreakPoint last_space;
    bool after_word = false;
    for (; i < tokens.size(); ++i) {
        const LayoutToken& t = tokens[i];
        if (t.kind == MarkupTokenKind::line_break) break;
        if (t.kind == MarkupTokenKind::colour_push || t.kind == MarkupTokenKind::colour_pop) continue;
        // Recorded before the space is added, so going back to it leaves neither the space nor
        // anything after it on the line. The next line then starts at that space and skips it.
        if (t.kind == MarkupTokenKind::space) last_space = {i, text.size(), width, last_word_pen, ascii};
        // The pen is advanced on a copy and kept only once the token is known to fit, so a
        // rejected token leaves `line_pen` unchanged.
        float continued = line_pen;
        float tentative = width + plain_text_advance(t.text, size, slot, continued);
        // A limit of zero or less means the line is unbounded. A first word that is too wide also
        // stops here, giving no text, and layout_text_block then splits it.
        if (max_width > 0 && tentative > max_width) {
            // Applies when the overflowing word directly follows another word. In "press Enter."
            // with Enter coloured, the tokens are press, space, push, Enter, pop and the full
            // stop. If only the full stop overflows, the line goes back to "press" and "Enter."
            // moves down whole, together with its colour tokens. Without an earlier space the
            // break falls between the glued words instead.
            if (t.kind == MarkupTokenKind::word && after_word && last_space.length > 0) {
                i = last_space.token;
                text.resize(last_space.length);
                width = last_space.width;
                last_word_pen = last_space.last_word_pen;
                ascii = last_space.ascii;
            }
            break;
        }
        after_word = t.kind == MarkupTokenKind::word;
        text += t.text;
        width = tentative;
        line_pen = continued;
        if (t.kind == MarkupTokenKind::word) last_word_pen = line_pen;
        ascii = ascii && is_ascii(t.text);
    }
    // `i` is the first token not taken: the one that did not fit, a line break, or the end. The
    // line break itself is left for the caller to consume.
    r.used = i - start;
    size_t keep = text.find_last_not_of(' ');
    text.resize(keep == std::string::npos ? 0 : keep + 1);
    r.has_text = !text.empty();
    r.width = text.empty() ? 0 : ascii ? last_word_pen : text_width(text, size, slot);
    return r;
}

// layout_text_line through the paragraph's record of filled lines: a line
// filled before from the same token and width is taken from the record.
LineFill fill_line(ParsedParagraph& parsed, LayoutScratch& scratch, size_t start, float size, FontSlot slot,
                   float max_width) {
    if (parsed.next_filled < parsed.filled.size()) {
        const ParsedParagraph::FilledLine& line = parsed.filled[parsed.next_filled];
        // Exact float comparison is right here, because a repeated pass computes the same spans
        // from the same inputs.
        if (line.start == start && line.max_width == max_width) {
            ++parsed.next_filled;
            return line.fill;
        }
        // Everything from here on followed from a different line, so it is dropped. That also
        // keeps `next_filled` equal to the size of the record, which the append below needs.
        parsed.filled.resize(parsed.next_filled);  // this layout went another way
    }
    const LineFill fill = layout_text_line(scratch, parsed.tokens, start, size, slot, max_width);
    parsed.filled.push_back({start, max_width, fill});
    ++parsed.next_filled;
    return fill;
}

// Adds a text's glyph box, measured with the pen at 0, moved to the pen.
void extend_text_bounds(TextBounds& bounds, const TextExtent& e, float pen_x, float baseline) {
    float l = pen_x + e.left, b = baseline + e.bottom, r = pen_x + e.right, t = baseline + e.top;
    if (!bounds.has) {
        bounds = {true, l, b, r, t};
        return;
    }
    bounds.left = std::min(bounds.left, l);
    bounds.bottom = std::min(bounds.bottom, b);
    bounds.right = std::max(bounds.right, r);
    bounds.top = std::max(bounds.top, t);
}

// The paragraph's own colour sits at the bottom of the stack and is never popped, so
// `stack.back()` is valid even after surplus closing tags.
void apply_colour_token(const LayoutToken& t, std::vector<Colour>& stack) {
    if (t.kind == MarkupTokenKind::colour_push) stack.push_back(t.colour);
    else if (t.kind == MarkupTokenKind::colour_pop && stack.size() > 1) stack.pop_back();
}

// Places a range of tokens on one baseline, with `pen_x` relative to the origin. The cursor grows
// downwards while y grows upwards, hence the subtraction. Colours are applied in token order, so
// the stack left behind is the starting state of the next range.
void place_glyphs(const std::vector<LayoutToken>& tokens, size_t first, size_t count, const TextRun& para,
                  Vec3 origin, float cursor, float pen_x, std::vector<Colour>& stack, bool draw, TextBounds* bounds) {
    float pen = pen_x;
    const float baseline = origin.y - cursor;
    bool word_placed = false;
    const size_t end = std::min(tokens.size(), first + count);
    for (size_t i = first; i < end; ++i) {
        const LayoutToken& t = tokens[i];
        bool place = t.kind == MarkupTokenKind::word;
        // A space is placed only between two words of the same range. Leading and trailing spaces
        // move no pen and add nothing to the bounds, which matches the trimmed width from
        // layout_text_line.
        if (t.kind == MarkupTokenKind::space && word_placed) {
            for (size_t k = i + 1; k < end && tokens[k].kind != MarkupTokenKind::line_break; ++k)
                if (tokens[k].kind == MarkupTokenKind::word) {
                    place = true;
                    break;
                }
        }
        if (place) {
            // One pass over the glyphs gives the advance: the measure that
            // collects the bounds, or else the drawing itself.
            float advance = 0;
            if (bounds) {
                const TextExtent e = measure_plain_text(t.text, para.size, para.slot);
                extend_text_bounds(*bounds, e, origin.x + pen, baseline);
                advance = e.advance_width;
            }
            if (draw)
                advance = draw_text_run(Vec3{origin.x + pen, baseline, origin.z}, para.size, stack.back(), t.text,
                                        para.slot);
            pen += advance;
            if (t.kind == MarkupTokenKind::word) word_placed = true;
        }
        apply_colour_token(t, stack);
    }
}

// Length of the first code point judged by its lead byte alone, such as 3 for 0xE2, capped at the
// bytes that remain. A stray continuation byte counts as 1, so the result is never 0. `rest` must
// not be empty.
size_t lead_byte_length(std::string_view rest) {
    uint8_t c = uint8_t(rest[0]);
    size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    return std::min(n, rest.size());
}

// Lays out one paragraph from `cursor` down, and leaves the cursor below its last line for the
// next paragraph. Lines are added to `lines` rather than set, so the caller starts the count at
// zero. Without `draw` and `bounds` it only measures.
float layout_text_block(LayoutScratch& scratch, ParsedParagraph& parsed, const TextRun& para, float max_width,
                        float max_height, const std::vector<TextObstacle>& obstacles, Vec3 origin, bool draw,
                        TextBounds* bounds, float& cursor, uint64_t& lines) {
    const std::vector<LayoutToken>& tokens = parsed.tokens;
    parsed.next_filled = 0;
    // Line height is 1.25 times the text size, so size 20 advances the cursor by 25.
    const float L = 1.25f * para.size;
    const bool limited = max_height > 0;
    const bool centred = para.alignment != 0;
    const bool placing = draw || bounds;
    std::vector<Colour> stack;
    stack.reserve(8);
    stack.push_back(para.colour);
    float widest = 0;
    const size_t n = tokens.size();

    // Without a maximum width there is no wrapping and obstacles are ignored: each stretch between
    // line breaks is one line. An empty paragraph still takes one line here, and a final line
    // break opens another empty one.
    if (!(max_width > 0)) {
        size_t i = 0;
        for (;;) {
            // A line is laid out only if its full height fits. With a limit of 50 and lines of 25,
            // the second ends exactly at 50 and is kept, and the third is dropped.
            if (limited && max_height < cursor + L) break;
            size_t j = i;
            while (j < n && tokens[j].kind != MarkupTokenKind::line_break) ++j;
            size_t k = i;
            while (k < j && tokens[k].kind == MarkupTokenKind::space) ++k;
            std::string& text = scratch.line_text;
            text.clear();
            for (size_t m = k; m < j; ++m)
                if (tokens[m].kind == MarkupTokenKind::word || tokens[m].kind == MarkupTokenKind::space)
                    text += tokens[m].text;
            size_t keep = text.find_last_not_of(' ');
            text.resize(keep == std::string::npos ? 0 : keep + 1);
            float width = text.empty() ? 0 : text_width(text, para.size, para.slot);
            if (placing)
                place_glyphs(tokens, k, j - k, para, origin, cursor, centred ? -width / 2 : 0, stack, draw, bounds);
            else
                for (size_t m = k; m < j; ++m) apply_colour_token(tokens[m], stack);
            widest = std::max(widest, width);
            ++lines;
            cursor += L;
            if (j >= n) break;
            i = j + 1;
        }
        return widest;
    }

    // `ti` is the next token to place. `offset` is how many bytes of that token are already
    // placed, and is nonzero only while a split word continues on a later span or line.
    size_t ti = 0, offset = 0;
    std::vector<LineItem>& items = scratch.items;
    const std::vector<Span>& spans = scratch.spans;
    while (ti < n) {
        if (limited && max_height < cursor + L) break;
        if (offset == 0 && tokens[ti].kind == MarkupTokenKind::line_break) {
            ++ti;
            ++lines;
            cursor += L;
            continue;
        }
        // Colours in front of a line are applied at once and so belong to no item. In the middle
        // of a split word this is skipped, because `ti` is still on that word.
        while (offset == 0 && ti < n && (tokens[ti].kind == MarkupTokenKind::colour_push ||
                                         tokens[ti].kind == MarkupTokenKind::colour_pop))
            apply_colour_token(tokens[ti++], stack);
        if (ti >= n) break;
        free_line_spans(scratch, max_width, cursor, L, obstacles);
        if (spans.empty()) {
            if (!limited) break;
            cursor += L;
            continue;
        }
        items.clear();
        bool line_ended = false;
        // One line of text runs through its free spans from left to right, each span continuing at
        // the token where the last one stopped. A line break ends the line even when spans to its
        // right are still free.
        for (const Span& span : spans) {
            if (line_ended || ti >= n) break;
            for (;;) {
                if (ti >= n) break;
                if (offset == 0) {
                    LineFill fill = fill_line(parsed, scratch, ti, para.size, para.slot, span.w);
                    if (fill.has_text) {
                        items.push_back({ti, fill.used, span.x, span.w, fill.width, false, true, {}});
                        ti += fill.used;
                        if (ti < n && tokens[ti].kind == MarkupTokenKind::line_break) {
                            ++ti;
                            line_ended = true;
                        }
                        break;
                    }
                    // Only spaces and colours were consumed. They are kept as an item without text
                    // so that their colours are applied in order later, and the same span is tried
                    // again with whatever follows them.
                    if (fill.used > 0) {
                        items.push_back({ti, fill.used, span.x, span.w, 0, false, false, {}});
                        ti += fill.used;
                        continue;  // the same span again
                    }
                    if (tokens[ti].kind != MarkupTokenKind::word) {
                        if (tokens[ti].kind == MarkupTokenKind::line_break) {
                            ++ti;
                            line_ended = true;
                        }
                        break;
                    }
                }
                // Reached for a word that does not fit an empty span, or for the remainder of one
                // already split. With glyphs of 10 units and a span of 45, a ten-letter word is
                // cut into pieces of 4, 4 and 2. Each piece ends its span, so text after the last
                // piece starts in the next span or line.
                const std::string_view word = tokens[ti].text;
                std::string_view rest = word.substr(offset);
                size_t len = fit_text_width(rest, para.size, span.w, para.slot);
                // Takes one code point even if it is wider than the span. Otherwise a very narrow
                // span would never use up the word and the loop would not end.
                if (len == 0) len = lead_byte_length(rest);
                LineItem item{ti, 0, span.x, span.w, 0, true, true, std::string(rest.substr(0, len))};
                item.width = text_width(item.fragment_text, para.size, para.slot);
                items.push_back(std::move(item));
                offset += len;
                if (offset >= word.size()) {
                    offset = 0;
                    ++ti;
                }
                break;
            }
        }
        // The used width runs from the left edge of the first text to the furthest right edge,
        // gaps included: texts 40 and 30 wide in spans at 0 and 60 use 90.
        const LineItem* first_text = nullptr;
        float right = 0;
        for (const LineItem& it : items)
            if (it.has_text) {
                if (!first_text) first_text = &it;
                right = std::max(right, it.span_x + it.width);
            }
        if (!first_text) {
            for (const LineItem& it : items)
                for (size_t m = it.first; m < it.first + it.count; ++m) apply_colour_token(tokens[m], stack);
            if (!limited) break;
            cursor += L;
            continue;
        }
        const float used = right - first_text->span_x;
        const float shift = centred && used < max_width ? (max_width - used) / 2 : 0;
        for (const LineItem& it : items) {
            const float pen = it.span_x + shift;
            if (it.fragment) {
                if (!placing) continue;
                const float baseline = origin.y - cursor;
                if (bounds)
                    extend_text_bounds(*bounds, measure_plain_text(it.fragment_text, para.size, para.slot),
                                       origin.x + pen, baseline);
                if (draw)
                    draw_text_run(Vec3{origin.x + pen, baseline, origin.z}, para.size, stack.back(), it.fragment_text,
                                  para.slot);
            } else if (placing) {
                place_glyphs(tokens, it.first, it.count, para, origin, cursor, pen, stack, draw, bounds);
            } else {
                for (size_t m = it.first; m < it.first + it.count; ++m) apply_colour_token(tokens[m], stack);
            }
        }
        widest = std::max(widest, used);
        ++lines;
        cursor += L;
    }
    return widest;
}

void parse_markup_into(ParsedParagraph& out, std::string_view text);

// The paragraphs of a block, each parsed when a pass first needs it, so that
// the two passes of measuring parse it once.
using ParsedParagraphs = std::vector<ParsedParagraph>;

// Lays out every paragraph in order by the shared paragraph and spacing
// rules; returns the widest line. `cursors` receives each paragraph's cursor
// before it.
float layout_paragraphs(const RichTextBlock& block, ParsedParagraphs& parsed, Vec3 origin, bool draw,
                        TextBounds* bounds, float& cursor, uint64_t& lines, std::vector<float>* cursors) {
    float widest = 0;
    const float limit = block.max_height;
    // Shared by all paragraphs of this pass, since each line clears the buffers it fills.
    LayoutScratch scratch;
    // Sized before anything is parsed, because the tokens hold views into each paragraph's
    // characters. The second measuring pass asks for the same size, so no paragraph moves.
    parsed.resize(block.paragraphs.size());
    for (size_t p = 0; p < block.paragraphs.size(); ++p) {
        const TextRun& para = block.paragraphs[p];
        if (!parsed[p].parsed) {
            parse_markup_into(parsed[p], para.text);
            parsed[p].parsed = true;
        }
        if (cursors) (*cursors)[p] = cursor;
        widest = std::max(widest, layout_text_block(scratch, parsed[p], para, block.max_width,
                                                    block.max_height, block.obstacles, origin, draw, bounds, cursor,
                                                    lines));
        // Spacing goes between paragraphs, never after the last, and is left out when it would
        // pass the height limit.
        if (p + 1 < block.paragraphs.size() && (!(limit > 0) || limit >= cursor + para.spacing))
            cursor += para.spacing;
        // A paragraph cut short by the limit does not end the block while the cursor is still
        // above it. With a limit of 60, lines of 25 stop at 50, and a following paragraph of size
        // 8, whose lines are 10 high, still gets one line. Once the limit is reached, the
        // remaining paragraphs all take the final cursor.
        if (limit > 0 && cursor >= limit) {
            if (cursors)
                for (size_t q = p + 1; q < block.paragraphs.size(); ++q) (*cursors)[q] = cursor;
            break;
        }
    }
    return widest;
}

}  // namespace

namespace {

void parse_markup_into(ParsedParagraph& out, std::string_view text) {
    out.tokens.clear();
    out.chars.clear();
    out.chars.reserve(std::max<size_t>(text.size(), 16));
    std::vector<LayoutToken>& tokens = out.tokens;
    // A word and the space after it take at least two bytes, so one
    // reservation covers ordinary text.
    tokens.reserve(std::max<size_t>(64, text.size() / 2));
    std::string& chars = out.chars;
    size_t run_start = 0;
    PendingState state = PendingState::none;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '{' && pos + 1 < text.size() && text[pos + 1] == '{') {
            // A tag runs to the nearest closing pair. Both braces pairs and the tag text are
            // consumed even when the tag is unknown or malformed, so it is not shown, though it
            // still divides a word into two tokens.
            size_t close = text.find("}}", pos + 2);
            if (close != std::string_view::npos) {
                flush_text_run(out, run_start, state);
                std::string_view tag = text.substr(pos + 2, close - pos - 2);
                pos = close + 2;
                // Six characters of "color=" and eight hex digits, two each for red, green, blue
                // and alpha: FF7F00FF gives 1, 127/255, 0 and 1.
                if (tag.size() == 14 && tag.substr(0, 6) == "color=") {
                    int d[8];
                    bool ok = true;
                    // After the first bad digit `ok` stays false and the rest of `d` is not
                    // written, so `d` may be read only when `ok` holds.
                    for (int k = 0; k < 8; ++k) ok = ok && (d[k] = hex_digit(tag[6 + k])) >= 0;
                    if (ok)
                        tokens.push_back(LayoutToken{MarkupTokenKind::colour_push, {},
                                                     Colour{float(d[0] * 16 + d[1]) / 255.0f,
                                                            float(d[2] * 16 + d[3]) / 255.0f,
                                                            float(d[4] * 16 + d[5]) / 255.0f,
                                                            float(d[6] * 16 + d[7]) / 255.0f}});
                } else if (tag == "/color") {
                    tokens.push_back(LayoutToken{MarkupTokenKind::colour_pop, {}, {}});
                }
                continue;
            }
            // No closing pair: the brace is an ordinary word byte.
            if (state != PendingState::word) {
                flush_text_run(out, run_start, state);
                state = PendingState::word;
            }
            chars += '{';
            ++pos;
            continue;
        }
        size_t start = pos;
        // ASCII, nearly all text, needs no decoder.
        const unsigned char lead = static_cast<unsigned char>(text[pos]);
        uint32_t cp = lead;
        if (lead < 0x80) {
            ++pos;
        } else {
            cp = utf8_next_code_point(text, pos);
            if (pos <= start) pos = start + 1;
        }
        // A tab becomes one ordinary space, and neighbouring tabs and spaces share one token as
        // wide as their number.
        if (cp == 9 || cp == 32) {
            if (state != PendingState::space) {
                flush_text_run(out, run_start, state);
                state = PendingState::space;
            }
            chars += ' ';
        } else if (cp == 10) {
            flush_text_run(out, run_start, state);
            // Every line feed is a token of its own, so two in a row make an empty line.
            tokens.push_back(LayoutToken{MarkupTokenKind::line_break, {}, {}});
        } else if (cp == 13) {
            // dropped
        } else {
            if (state != PendingState::word) {
                flush_text_run(out, run_start, state);
                state = PendingState::word;
            }
            // The rest of a run of plain ASCII word bytes goes in at once;
            // a brace may open a tag and is looked at on its own.
            size_t end = pos;
            if (lead < 0x80)
                while (end < text.size() && is_plain_word_byte(text[end])) ++end;
            chars.append(text.substr(start, end - start));
            pos = end;
        }
    }
    flush_text_run(out, run_start, state);
}

}  // namespace

// Copies each token's text into its own string, because the views point into `parsed`, which is
// gone on return.
std::vector<MarkupToken> parse_text_markup(std::string_view text) {
    ParsedParagraph parsed;
    parse_markup_into(parsed, text);
    std::vector<MarkupToken> tokens;
    tokens.reserve(parsed.tokens.size());
    for (const LayoutToken& t : parsed.tokens) tokens.push_back(MarkupToken{t.kind, std::string(t.text), t.colour});
    return tokens;
}

// Replaces the whole block, so earlier paragraphs, limits and obstacles are gone and have to be
// set after this call.
void make_text_run(RichTextBlock& block, std::string_view text, float size) {
    block = RichTextBlock{};
    TextRun run;
    run.text = std::string(text);
    run.size = size;
    block.paragraphs.push_back(std::move(run));
}

// Fills in the block's size, line count, paragraph baselines and ink box. The ink needs a second
// layout, because its origin depends on the height that the first one finds. Results are cleared
// first, so an empty block measures as zero and the line count does not add up over repeated
// calls.
void measure_rich_text(RichTextBlock& block) {
    block.width = block.height = 0;
    block.line_count = 0;
    block.measured_width = block.measured_height = 0;
    block.ink_left = block.ink_bottom = block.ink_right = block.ink_top = 0;
    block.ink_width = block.ink_height = 0;
    block.has_ink = false;
    if (block.paragraphs.empty()) return;

    float cursor = 0;
    std::vector<float> cursors(block.paragraphs.size(), 0.0f);
    ParsedParagraphs parsed;
    const float widest =
        layout_paragraphs(block, parsed, Vec3{}, false, nullptr, cursor, block.line_count, &cursors);

    float obstacle_right = 0, obstacle_bottom = 0;
    for (const TextObstacle& o : block.obstacles) {
        obstacle_right = std::max(obstacle_right, o.x + o.w);
        obstacle_bottom = std::max(obstacle_bottom, o.y + o.h);
    }
    // With a maximum width set, the block is at least that wide even when its text is narrower.
    // Obstacles can widen it in both cases.
    block.width = block.max_width > 0 ? std::max(block.max_width, obstacle_right) : std::max(widest, obstacle_right);
    float h = std::max(cursor, obstacle_bottom);
    if (block.max_height > 0) h = std::min(h, block.max_height);
    const float first = block.paragraphs.front().size, last = block.paragraphs.back().size;
    // Replaces the last paragraph's 0.69 share of its size with the first one's. One line of size
    // 40 above one of size 20, without spacing or limits, moves the cursor to 75 and gives 75 +
    // 27.6 - 13.8 = 88.8. With equal sizes the two terms cancel.
    block.height = std::max(0.0f, h + 0.69f * first - 0.69f * last);
    for (size_t p = 0; p < block.paragraphs.size(); ++p)
        block.paragraphs[p].baseline = block.height - 0.69f * first - cursors[p];
    block.measured_width = block.width;
    block.measured_height = block.height;

    TextBounds bounds;
    float c2 = 0;
    uint64_t lines = 0;
    // The origin draw_rich_text uses for position zero, including its offset of -1, so the ink box
    // matches the drawn glyphs once the position is added.
    layout_paragraphs(block, parsed, Vec3{0, block.height - 0.69f * first - 1, 0}, false, &bounds, c2, lines,
                      nullptr);
    if (bounds.has) {
        block.has_ink = true;
        block.ink_left = bounds.left;
        block.ink_bottom = bounds.bottom;
        block.ink_right = bounds.right;
        block.ink_top = bounds.top;
        block.ink_width = bounds.right - bounds.left;
        block.ink_height = bounds.top - bounds.bottom;
    }
}

// Leaves the block's measured fields as they were, so measure_rich_text has to run again before
// draw_rich_text uses the height.
void add_paragraph(RichTextBlock& block, std::string text, float size, FontSlot slot, float spacing, Colour colour) {
    TextRun run;
    run.text = std::move(text);
    run.colour = colour;
    run.size = size;
    run.slot = slot;
    run.spacing = spacing;
    block.paragraphs.push_back(std::move(run));
}

// Measures on every call, so the block need not be measured beforehand. The height converts the
// top edge into the bottom position draw_rich_text takes.
void draw_rich_text_from_top(RichTextBlock& block, Vec3 top_left) {
    measure_rich_text(block);
    draw_rich_text(block, {top_left.x, top_left.y - block.height, top_left.z});
}

void draw_rich_text(const RichTextBlock& block, Vec3 position) {
    if (block.paragraphs.empty()) return;
    // The observer gets each paragraph's source text with its markup, including paragraphs that
    // the height limit keeps from being drawn.
    if (drawn_text_observer)
        for (const TextRun& run : block.paragraphs) drawn_text_observer(run.text);
    const float first = block.paragraphs.front().size;
    float cursor = 0;
    uint64_t lines = 0;
    // Parsed afresh on each draw: the block keeps only its measurements, not its tokens or lines.
    ParsedParagraphs parsed;
    layout_paragraphs(block, parsed, Vec3{position.x, position.y + block.height - 0.69f * first - 1, position.z},
                      true, nullptr, cursor, lines, nullptr);
}

// Wraps the text in the tags the parser above reads. Colour 1, 0.5, 0, 1 gives {{color=FF7F00FF}},
// since 127.5 is cut to 127. The text goes in unescaped, so tags inside it still work and nest.
// Clamping keeps each channel to two digits, which the parser's fixed tag length depends on.
std::string color_markup(std::string_view text, Colour colour) {
    auto channel = [](float v) {
        double x = double(v) * 255.0;
        int i = x >= 255.0 ? 255 : !(x > 0.0) ? 0 : int(x);  // truncated toward zero, clamped; NaN is 0
        return i;
    };
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02X%02X%02X%02X", channel(colour.r), channel(colour.g), channel(colour.b),
                  channel(colour.a));
    std::string out = "{{color=";
    out += digits;
    out += "}}";
    out += text;
    out += "{{/color}}";
    return out;
}

// The alpha travels in the tag, so it replaces the paragraph's own alpha for this text rather than
// multiplying it.
std::string color_markup_amber(std::string_view text, float alpha) {
    return color_markup(text, Colour{243 / 255.0f, 172 / 255.0f, 103 / 255.0f, alpha});
}

std::string color_markup_rose(std::string_view text, float alpha) {
    return color_markup(text, Colour{212 / 255.0f, 102 / 255.0f, 109 / 255.0f, alpha});
}
