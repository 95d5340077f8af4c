// Shared fixture and checks for the logic tests: no window, no GLUT calls.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <tuple>
#include <vector>

#include "animation/animation.h"
#include "puzzle/puzzle.h"

// The speed as the program holds it at load. The first call reads it; that
// call comes from the first fixture's SetUp, before any test has written it.
inline float speedAtLoad() {
    static const float atLoad = speed;
    return atLoad;
}

// Every test starts from the program's state at start-up: the pegs exist,
// the puzzle is reset and the speed is back at its load value (the reset
// leaves the speed alone).
class PuzzleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const float loadSpeed = speedAtLoad();
        if (pegs[0] == nullptr) {
            createPegs();
        }
        resetPuzzle();
        speed = loadSpeed;
    }
};

// The three pegs at x = -10, 0 and 10, their feet on the ground.
inline void expectPegsInARow() {
    const float expectedX[3] = {-10.0f, 0.0f, 10.0f};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(pegs[i], nullptr) << "peg " << i;
        EXPECT_EQ(pegs[i]->x, expectedX[i]) << "peg " << i;
        EXPECT_EQ(pegs[i]->y, 0.0f) << "peg " << i;
        EXPECT_EQ(pegs[i]->z, 0.0f) << "peg " << i;
    }
}

// A disc by its place in the starting stack: 1 is the largest, 6 the smallest.
inline int discNumber(const Disc& disc) {
    return static_cast<int>(std::lround((3.0f - disc.radius) / 0.375f)) + 1;
}

struct Move {
    int disc, from, to;
    bool operator==(const Move& o) const { return disc == o.disc && from == o.from && to == o.to; }
};

inline std::ostream& operator<<(std::ostream& os, const Move& m) {
    return os << "(disc " << m.disc << ", " << m.from << " -> " << m.to << ")";
}

// The move that a change of stack sizes shows, from sizes taken before it.
inline Move moveSince(const std::size_t (&before)[3]) {
    Move move{0, -1, -1};
    for (int i = 0; i < 3; ++i) {
        const std::size_t now = pegs[i]->discs.size();
        if (now < before[i]) move.from = i;
        if (now > before[i]) {
            move.to = i;
            move.disc = discNumber(*pegs[i]->discs.back());
        }
    }
    return move;
}

inline void takeSizes(std::size_t (&sizes)[3]) {
    for (int i = 0; i < 3; ++i) sizes[i] = pegs[i]->discs.size();
}

// The disc that is not resting, if any; fails the test when there are several.
inline Disc* flyingDisc() {
    Disc* flying = nullptr;
    for (const Peg* peg : pegs) {
        for (const auto& disc : peg->discs) {
            if (disc->state != Resting) {
                EXPECT_EQ(flying, nullptr) << "two discs in flight";
                flying = disc.get();
            }
        }
    }
    return flying;
}

// The whole stack on one peg, largest at the bottom, each disc at rest on
// the peg at its height.
inline void expectFullStackOn(int pegIndex) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(pegs[i]->discs.size(), i == pegIndex ? discCount : 0u) << "peg " << i;
    }
    const Peg& peg = *pegs[pegIndex];
    for (std::size_t i = 0; i < discCount; ++i) {
        const Disc& disc = *peg.discs[i];
        EXPECT_EQ(discNumber(disc), static_cast<int>(i) + 1);
        EXPECT_EQ(disc.state, Resting);
        EXPECT_EQ(disc.x, peg.x);
        EXPECT_EQ(disc.y, 2.0f * static_cast<float>(i) + 2.0f);
        EXPECT_EQ(disc.z, peg.z);
    }
}

// Everything a key or a tick could change in the puzzle and the run state.
struct PuzzleSnapshot {
    std::vector<std::vector<Disc>> stacks;
    std::int32_t awaitingStart, moveFinished, smallPeg;
    bool otherMoveNext;
    float speed;
};

inline PuzzleSnapshot takeSnapshot() {
    PuzzleSnapshot s{{}, awaitingStart, moveFinished, smallPeg, otherMoveNext, speed};
    for (const Peg* peg : pegs) {
        s.stacks.emplace_back();
        for (const auto& disc : peg->discs) s.stacks.back().push_back(*disc);
    }
    return s;
}

inline auto discFields(const Disc& d) {
    return std::make_tuple(d.r, d.g, d.b, d.x, d.y, d.z, d.targetX, d.targetY, d.targetZ, d.radius,
                           d.state);
}

inline bool operator==(const PuzzleSnapshot& a, const PuzzleSnapshot& b) {
    if (std::tie(a.awaitingStart, a.moveFinished, a.smallPeg, a.otherMoveNext, a.speed) !=
        std::tie(b.awaitingStart, b.moveFinished, b.smallPeg, b.otherMoveNext, b.speed)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (a.stacks[i].size() != b.stacks[i].size()) return false;
        for (std::size_t j = 0; j < a.stacks[i].size(); ++j) {
            if (discFields(a.stacks[i][j]) != discFields(b.stacks[i][j])) return false;
        }
    }
    return true;
}

// Ticks until the whole stack has landed on peg 2, at most maxTicks times,
// and returns the moves in the order they began. Fails the test if two discs
// ever fly at once.
inline std::vector<Move> tickUntilSolved(long maxTicks = 1000000) {
    std::vector<Move> moves;
    for (long tick = 0; tick < maxTicks; ++tick) {
        std::size_t before[3];
        takeSizes(before);
        animationTick();
        const Move move = moveSince(before);
        if (move.to >= 0) moves.push_back(move);
        flyingDisc();
        if (pegs[2]->discs.size() == discCount && moveFinished == 1) break;
    }
    return moves;
}
