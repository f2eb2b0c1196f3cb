// Onboarding messages. Provisional: the record is empty until onboarding is
// built; the game state already keeps its four queues.
#pragma once

struct OnboardingMessage {};
