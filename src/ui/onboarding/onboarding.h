// Onboarding messages: notes on a parchment that the high shaman hands the
// player in battle (the contextual tips and the offline-gold note). One
// queue per context (the vendor views, the cards view, an open card offer,
// the prestige view); one message of the current context's queue is shown
// at a time, in queue order, unrolls, may point with bobbing arrows and
// rolls up again when dismissed or when its lifetime runs out. A tip whose
// trigger has stopped holding for a while rolls up too and waits unseen until
// it has held again for a while. Only the battle tick ages a message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/tip_definitions.h"
#include "platform/math.h"
#include "state/onboarding_records.h"

// The card offer's context while one is open, else the context of the view.
TipContext current_onboarding_context();
// The depth of the arrows in the current context, and of the parchment
// (behind an open offer's cards, in front of everything else the arrows are).
float onboarding_depth();
float onboarding_parchment_depth();
// Queues a copy of the message for the current context; nothing in fast
// simulation.
void queue_onboarding_message(const std::string& text, const std::string& text_key,
                              const std::map<std::string, TipTextCallback>& placeholders, double lifetime, float x,
                              float y, const std::vector<OnboardingArrow>& arrows, TipPredicate trigger,
                              TipPredicate dismiss, bool is_contextual_tip);
// The message the current context shows, or null: one that has begun to
// show keeps the parchment until it is rolled up; otherwise the first whose
// trigger holds (or that has none). Others wait.
OnboardingMessage* shown_onboarding_message();
// Removes message `index` of `queue`, moving the later ones forward.
void erase_onboarding_message(std::vector<OnboardingMessage>& queue, size_t index);
// Removes every queued tip from the four queues; other messages stay in order.
void clear_onboarding_messages();
// How long a tip's trigger must have failed before its parchment rolls up,
// and must have held again before it unrolls again.
inline constexpr double onboarding_trigger_settle_seconds = 1.5;
// The tick's step: the shown message of the current context ages by dt, with
// the parchment sound as it opens and as it starts to close, and goes at the
// end of its lifetime. A shown tip whose trigger has failed for the settle
// time starts to roll up and, rolled up, waits unseen from the start again
// until its trigger has held for the settle time. Messages of other contexts
// wait, as do those of a card offer peeked past, but their tips' triggers are
// timed all the while: one that has failed for the settle time by the time
// its view comes back is rolled up at once, unseen.
void advance_onboarding_message(double dt);
// True while the current context's messages are out of sight: an open card
// offer folded away to peek at the battlefield hides its tips and their
// arrows with its cards.
bool onboarding_hidden();

// The shown message of the current context, unrolling or rolling up; hidden
// (and consuming nothing) under the pause menu and while onboarding_hidden.
// A press on "got-it" starts the roll-up and is consumed. Returns true when
// it consumed the event.
bool draw_onboarding_parchment(int32_t event);
// Arrows bobbing along their direction, fading out in the last 0.4 s.
void draw_onboarding_arrows(const std::vector<OnboardingArrow>& arrows, double elapsed, double lifetime);
// How far an arrow bobs each way along the way it points, at most: the whole
// way while a tip waits for its "got-it", shrinking as a timed note ages.
inline constexpr double onboarding_arrow_bob = 14;
// The message's text key translated, its placeholders filled from their
// callbacks as they read now.
std::string onboarding_key_text(const OnboardingMessage& message);
// Lower-left corner of the message's parchment, kept inside the view.
Vec2 onboarding_parchment_corner(const OnboardingMessage& message);
// All the unrolled parchment covers, its rollers at either side included:
// lower-left corner and size. The arrows are drawn first, so what of them
// falls in here is hidden.
Rect onboarding_parchment_bounds(const OnboardingMessage& message);
// The top of the note's text above the parchment's lower edge: a line of
// size 11 (1.25 x 11 high) standing at 149.
inline constexpr float onboarding_text_top = 149 + 1.25f * 11;
// The "got-it" button sits at this offset from the parchment's corner.
inline constexpr Vec2 onboarding_button_offset{319, 42};
// How far the parchment is unrolled (0 to 1), eased, for a message's times.
float onboarding_unroll(double elapsed, double lifetime);
