// Chooses and starts the next move of the iterative solution.
#pragma once

// Starts one move: the smallest disc one peg onward (0 -> 1 -> 2 -> 0) and the
// only other legal move take turns. Needs a disc off the smallest disc's peg
// when the other move is due, which holds until the whole stack is on peg 2.
void solverStep();
