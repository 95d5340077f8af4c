// The rules the puzzle keeps after every key and every tick. The soak and the
// fuzzer step the program through an InvariantChecker, which checks all of them
// after each step and reports the first one broken. No GoogleTest, no GLUT calls.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "puzzle/puzzle.h"
#include "shell/camera.h"
#include "shell/keyboard.h"

// The disc that is not resting, or null when all rest (the first one found if
// several fly, which the checker reports).
inline const Disc* flyingDisc() {
    for (const Peg* peg : pegs) {
        const auto flying = std::find_if(
            peg->discs.begin(), peg->discs.end(),
            [](const auto& disc) { return disc != nullptr && disc->state != Resting; });
        if (flying != peg->discs.end()) return flying->get();
    }
    return nullptr;
}

class InvariantChecker {
public:
    // Puts the program in its start-up state: the pegs (created once), the puzzle
    // reset, the load speed and the eye where it starts.
    void restart() {
        if (pegs[0] == nullptr) createPegs();
        resetPuzzle();
        speed = 0.1f;
        eyeX = 0.0;
        eyeY = 25.0;
        eyeZ = 30.0;
        solved_ = false;
        movesSinceReset_ = 0;
    }

    // One key's effect, then the checks. Returns the first rule broken, or an
    // empty string when all hold.
    std::string pressKey(unsigned char key) {
        remember();
        handleKey(key);
        if (key == 'r') {
            solved_ = false;
            movesSinceReset_ = 0;
        }
        std::string broken = checkState();
        if (broken.empty()) broken = checkKey(key);
        return broken;
    }

    // One animation tick, then the checks, as pressKey.
    std::string tick() {
        remember();
        animationTick();
        std::string broken = checkState();
        if (broken.empty()) broken = checkTick();
        if (broken.empty() && !solved_ && pegs[2]->discs.size() == discCount && moveFinished == 1) {
            solved_ = true;
            if (movesSinceReset_ != solveMoves) {
                broken = "the solve took " + std::to_string(movesSinceReset_) + " moves, not " +
                         std::to_string(solveMoves);
            }
        }
        return broken;
    }

    // True from the landing of the sixth disc on peg 2 until the next reset.
    bool solved() const { return solved_; }

private:
    static constexpr int solveMoves = 63;  // 2^6 - 1
    // The discs by size, largest first: the starting stack from the bottom.
    static constexpr float discRadii[discCount] = {3.0f, 2.625f, 2.25f, 1.875f, 1.5f, 1.125f};

    // Where a disc at this place in a stack rests.
    static float heightAt(std::size_t index) { return 2.0f * static_cast<float>(index) + 2.0f; }

    static std::string at(int peg, std::size_t index) {
        return "peg " + std::to_string(peg) + " disc " + std::to_string(index);
    }

    static std::string keyName(unsigned char key) {
        const std::string code = std::to_string(static_cast<int>(key));
        if (key < ' ' || key > '~') return "key " + code;
        return "key '" + std::string(1, static_cast<char>(key)) + "' (" + code + ")";
    }

    static bool sameDisc(const Disc& a, const Disc& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.targetX == b.targetX &&
               a.targetY == b.targetY && a.targetZ == b.targetZ && a.radius == b.radius &&
               a.state == b.state;
    }

    // The place in discRadii of a disc of this radius, or discCount if none.
    static std::size_t sizeOf(float radius) {
        std::size_t size = 0;
        while (size < discCount && discRadii[size] != radius) ++size;
        return size;
    }

    // A resting disc stands exactly at its place in the stack; a flying one has
    // already joined its destination's stack, on top, and heads for that place.
    static std::string checkPlace(int p, std::size_t i) {
        const Peg& peg = *pegs[p];
        const Disc& disc = *peg.discs[i];
        if (disc.state == Resting) {
            if (disc.x == peg.x && disc.z == peg.z && disc.y == heightAt(i)) return {};
            return at(p, i) + " rests at (" + std::to_string(disc.x) + ", " +
                   std::to_string(disc.y) + ", " + std::to_string(disc.z) +
                   "), not at its place (" + std::to_string(peg.x) + ", " +
                   std::to_string(heightAt(i)) + ", " + std::to_string(peg.z) + ")";
        }
        if (i + 1 != peg.discs.size()) return at(p, i) + " flies but is not on top";
        if (disc.targetX != peg.x || disc.targetZ != peg.z || disc.targetY != heightAt(i)) {
            return at(p, i) + " flies towards a place other than its place in the stack";
        }
        return {};
    }

    // The disc at place i of peg p: one of the six, not seen on any stack before,
    // smaller than the disc below it, with a known state and in its place.
    static std::string checkDisc(int p, std::size_t i, bool (&sizeSeen)[discCount]) {
        const auto& discs = pegs[p]->discs;
        const Disc* disc = discs[i].get();
        if (disc == nullptr) return at(p, i) + " is missing (null)";
        const std::size_t size = sizeOf(disc->radius);
        if (size == discCount) {
            return at(p, i) + " has radius " + std::to_string(disc->radius) +
                   ", not one of the six";
        }
        if (sizeSeen[size]) return at(p, i) + ": radius " + std::to_string(disc->radius) + " twice";
        sizeSeen[size] = true;
        if (i > 0 && !(discs[i - 1]->radius > disc->radius)) {
            return at(p, i) + " is not smaller than the disc below it";
        }
        const auto state = static_cast<std::int32_t>(disc->state);
        if (state < Lifting || state > Resting) {
            return at(p, i) + " has state code " + std::to_string(state);
        }
        return checkPlace(p, i);
    }

    // The rules on the state as it is, with no history.
    static std::string checkState() {
        std::size_t total = 0;
        std::size_t flying = 0;
        bool sizeSeen[discCount] = {};
        for (int p = 0; p < 3; ++p) {
            for (std::size_t i = 0; i < pegs[p]->discs.size(); ++i) {
                if (++total > discCount) return "more than six discs";
                std::string broken = checkDisc(p, i, sizeSeen);
                if (!broken.empty()) return broken;
                if (pegs[p]->discs[i]->state != Resting) ++flying;
            }
        }
        if (total != discCount) return std::to_string(total) + " discs instead of six";
        if (flying > 1) return std::to_string(flying) + " discs fly at once";
        if (moveFinished != (flying == 0 ? 1 : 0)) {
            return "moveFinished is " + std::to_string(moveFinished) + " while " +
                   std::to_string(flying) + " discs fly";
        }
        if (awaitingStart != 0 && awaitingStart != 1) {
            return "awaitingStart is " + std::to_string(awaitingStart);
        }
        if (awaitingStart == 1 && (pegs[0]->discs.size() != discCount || flying != 0)) {
            return "a disc left the starting stack before the start key";
        }
        if (!(speed > 0.0f) || !std::isfinite(speed)) {
            return "the speed is " + std::to_string(speed);
        }
        return {};
    }

    // What a step may compare against: the state just before it.
    void remember() {
        for (int p = 0; p < 3; ++p) {
            before_.addresses[p].clear();
            before_.discs[p].clear();
            for (const auto& disc : pegs[p]->discs) {
                before_.addresses[p].push_back(disc.get());
                before_.discs[p].push_back(*disc);
            }
        }
        before_.awaitingStart = awaitingStart;
        before_.moveFinished = moveFinished;
        before_.speed = speed;
        before_.eye[0] = eyeX;
        before_.eye[1] = eyeY;
        before_.eye[2] = eyeZ;
    }

    bool discsUnchanged() const {
        for (int p = 0; p < 3; ++p) {
            const auto& discs = pegs[p]->discs;
            if (discs.size() != before_.addresses[p].size()) return false;
            for (std::size_t i = 0; i < discs.size(); ++i) {
                if (discs[i].get() != before_.addresses[p][i]) return false;
                if (!sameDisc(*discs[i], before_.discs[p][i])) return false;
            }
        }
        return true;
    }

    bool eyeUnchanged() const {
        return eyeX == before_.eye[0] && eyeY == before_.eye[1] && eyeZ == before_.eye[2];
    }

    // j may only raise the speed, k only lower it, and every other key leaves it.
    bool speedRight(unsigned char key) const {
        if (key == 'j') return speed >= before_.speed;
        if (key == 'k') return speed <= before_.speed;
        return speed == before_.speed;
    }

    std::string checkKey(unsigned char key) const {
        const std::string name = keyName(key);
        if (key == 'r') {
            if (awaitingStart != 1) {
                return "r left awaitingStart at " + std::to_string(awaitingStart);
            }
        } else {
            if (!discsUnchanged()) return name + " changed a disc";
            if (moveFinished != before_.moveFinished) return name + " changed moveFinished";
            if (key == 's' ? awaitingStart != 0 : awaitingStart != before_.awaitingStart) {
                return name + " left awaitingStart at " + std::to_string(awaitingStart);
            }
        }
        if (!speedRight(key)) {
            return name + " took the speed from " + std::to_string(before_.speed) + " to " +
                   std::to_string(speed);
        }
        const bool eyeKey =
            key == 'x' || key == 'X' || key == 'y' || key == 'Y' || key == 'z' || key == 'Z';
        const double eyeMoved = std::fabs(eyeX - before_.eye[0]) +
                                std::fabs(eyeY - before_.eye[1]) + std::fabs(eyeZ - before_.eye[2]);
        if (eyeMoved != (eyeKey ? 1.0 : 0.0)) {
            return name + " moved the eye by " + std::to_string(eyeMoved);
        }
        return {};
    }

    // Whether a tick handed one top disc over to the top of another stack;
    // reports any other change of the stacks as broken.
    std::string findMove(bool& moveBegan) const {
        int source = -1;
        int destination = -1;
        for (int p = 0; p < 3; ++p) {
            const auto& now = pegs[p]->discs;
            const auto& was = before_.addresses[p];
            const std::size_t common = std::min(now.size(), was.size());
            for (std::size_t i = 0; i < common; ++i) {
                if (now[i].get() != was[i]) return "a tick reordered peg " + std::to_string(p);
            }
            if (now.size() + 1 == was.size() && source < 0) {
                source = p;
            } else if (now.size() == was.size() + 1 && destination < 0) {
                destination = p;
            } else if (now.size() != was.size()) {
                return "a tick changed peg " + std::to_string(p) + " by more than its top disc";
            }
        }
        moveBegan = source >= 0;
        if ((source < 0) != (destination < 0) ||
            (moveBegan &&
             pegs[destination]->discs.back().get() != before_.addresses[source].back())) {
            return "a disc changed stacks without a move from one top to another";
        }
        return {};
    }

    // A tick starts a move exactly when one is due, and a solve takes solveMoves.
    std::string checkTick() {
        if (awaitingStart != before_.awaitingStart) return "a tick changed awaitingStart";
        if (speed != before_.speed) return "a tick changed the speed";
        if (!eyeUnchanged()) return "a tick moved the eye";
        bool moveBegan = false;
        std::string broken = findMove(moveBegan);
        if (!broken.empty()) return broken;
        const bool moveDue = before_.awaitingStart == 0 && before_.moveFinished == 1 &&
                             before_.addresses[2].size() < discCount;
        if (moveBegan && !moveDue) {
            if (before_.awaitingStart == 1) return "a move began before the start key";
            if (solved_) return "a move began after the solve, before r and s";
            return "a move began while a disc flew";
        }
        if (!moveBegan && moveDue) return "no move began although one was due";
        if (moveBegan && ++movesSinceReset_ > solveMoves) {
            return "more than " + std::to_string(solveMoves) + " moves since the reset";
        }
        return {};
    }

    struct Before {
        std::vector<const Disc*> addresses[3];
        std::vector<Disc> discs[3];
        std::int32_t awaitingStart, moveFinished;
        float speed;
        double eye[3];
    };

    Before before_{};
    bool solved_ = false;
    int movesSinceReset_ = 0;
};
