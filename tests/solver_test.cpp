/*
 * Checks the order of the solver's moves without running the animation. The tests start from the
 * fixture's reset puzzle and go through solveOneMove, which reads each move from the change in
 * stack sizes and then settles the disc by hand.
 */
#include "solver/solver.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "puzzle/puzzle.h"
#include "test_support.h"

namespace {

using Solver = PuzzleTest;

// One solver step, with the moving disc set down at once on its target so
// that the next step sees a settled puzzle.
Move solveOneMove() {
    std::size_t before[3];
    takeSizes(before);
    solverStep();
    const Move move = moveSince(before);
    // The step has already put the disc on its new peg's stack, so the moved disc is the last one
    // there.
    Disc& disc = *pegs[move.to]->discs.back();
    disc.x = disc.targetX;
    disc.y = disc.targetY;
    disc.z = disc.targetZ;
    disc.state = Resting;
    moveFinished = 1;
    return move;
}

TEST_F(Solver, FirstEightMoves) {
    const Move expected[] = {{6, 0, 1}, {5, 0, 2}, {6, 1, 2}, {4, 0, 1},
                             {6, 2, 0}, {5, 2, 1}, {6, 0, 1}, {3, 0, 2}};
    for (const Move& move : expected) {
        EXPECT_EQ(solveOneMove(), move);
    }
}

TEST_F(Solver, WholeSolveIsSixtyThreeLegalMovesOntoTheRightPeg) {
    std::vector<Move> moves;
    while (pegs[2]->discs.size() < discCount) {
        // Six discs need 2^6 - 1 = 63 moves; the limit also ends the loop if the solver never
        // finishes.
        ASSERT_LT(moves.size(), 63u) << "the stack should be complete after 63 moves";
        moves.push_back(solveOneMove());
        const auto& stack = pegs[moves.back().to]->discs;
        if (stack.size() >= 2) {
            EXPECT_LT(stack.back()->radius, stack[stack.size() - 2]->radius)
                << "move " << moves.size() << " " << moves.back()
                << " puts a disc on a smaller one";
        }
    }
    ASSERT_EQ(moves.size(), 63u);
    const Move lastThree[] = {{6, 0, 1}, {5, 0, 2}, {6, 1, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(moves[60 + i], lastThree[i]);
    }
    expectFullStackOn(2);
    // Odd moves belong to the smallest disc, the 63rd included, so another disc would be next.
    EXPECT_EQ(smallPeg, 2);
    EXPECT_TRUE(otherMoveNext);
}

TEST_F(Solver, ResetMidSolveStartsTheRuleAgain) {
    // After five moves a larger disc is due, so a rule that survived the reset would not begin
    // with disc 6.
    for (int i = 0; i < 5; ++i) solveOneMove();
    resetPuzzle();
    EXPECT_EQ(solveOneMove(), (Move{6, 0, 1}));
    EXPECT_EQ(solveOneMove(), (Move{5, 0, 2}));
}

}  // namespace
