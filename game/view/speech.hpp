#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/state/state.hpp"
#include "game/view/nodes.hpp"

namespace tallyrow {

class GameView;

// What a screen reader is told after one input, besides what it reads by itself (the focus, the
// caret): the change the input made, in one sentence. A reader hears a new focus and a moved
// caret, but not a row whose words changed under the caret, a solve, a new puzzle or a notice;
// these are said here.

// The game as an input found it, to tell afterwards what the input changed.
struct SpeechMark {
    std::vector<Slot> row;
    Puzzle puzzle;
    double started = 0;
    Phase phase = Phase::Playing;
    uint32_t streak = 0;
    bool board = false;  // the board was the screen shown
    std::size_t undos_made = 0;
    std::size_t redos_made = 0;
    std::size_t declines_made = 0;
    std::optional<double> notice_until;
    // The settings panel's nodes, whose texts a step changes; empty elsewhere.
    std::vector<Node> settings;
};

SpeechMark speech_mark(const GameView& view);

// The sentence for what changed since `before`; none when nothing changed that the reader does
// not follow by itself. Parts join as one sentence: "times between 7 and 1, solved in 0:16,
// streak of 3".
std::optional<std::string> speech_since(const SpeechMark& before, const GameView& view);

// What a first start says once, after the window was first read: how to learn the game.
std::string first_start_note();

// One move of a block, from `before` to `after`, in words: an operator put in ("minus between 2
// and 7"), taken out ("minus taken out: 4 2 7 1") or a block moved ("7 moved: 4 7 2 1"). Where
// two neighbours swapped places, the block the caret now stands before is the one that moved.
// Empty when the rows are not one move apart.
std::string move_in_words(std::span<const Slot> before, std::span<const Slot> after,
                          std::size_t caret);

}  // namespace tallyrow
