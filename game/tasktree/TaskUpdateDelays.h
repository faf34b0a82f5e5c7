// The delays that the game's task objects return from their updates.
#pragma once

#include <bit>
#include <cstdint>

// Logical updates (managers, logic classes, entities, payloads, gadgets, AI,
// and TaskMan's logic step) ask to run again at the next logic tick: 1/60 s.
inline constexpr float kLogicUpdateDelay = 1.0f / 60.0f;
// Graphical updates of the game's managers and entities ask for no delay.
inline constexpr float kGraphicalUpdateDelay = 0.0f;

// The single-precision value is part of the game's determinism.
static_assert(std::bit_cast<uint32_t>(kLogicUpdateDelay) == 0x3C888889u);
static_assert(std::bit_cast<uint32_t>(kGraphicalUpdateDelay) == 0u);
