#!/usr/bin/python3
"""The page's saver mode, tarnel.html?saver, in Chromium driven by selenium
on a private Xvfb, as page_test drives the page.

Usage: saver_page_test.py PAGE [unittest arguments]
  PAGE  the single tarnel.html, which plays from file://

Frames are stepped (page_test's STEPPED_FRAMES), each shown 1/60 s after the
one before, or 1/120 or 1/144 s as a faster display shows them: the rests
are counted in frames, not seconds. Its pictures are held against the
page's own with ?fill in the same window: the first, and the finished stack.
"""

import os
import sys
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_test  # noqa: E402 (found beside this file)
from page_test import BrowserCase, ScriptedCase, SteppedCase, page_url  # noqa: E402
from web_helpers import same, steady, wait_for  # noqa: E402

# The loop's rests in ticks, as the savers have them.
REST_BEFORE = 120
REST_AFTER = 300
# The speed's range, and the line that refuses a speed outside it.
REFUSAL = "tarnel's screen saver: the speed '{}' is not a number from 0.5 to 20."
# A faster display's frames, in milliseconds: each tick of the rest before
# the solve takes two frames at 120 Hz, and 120 ticks 288 frames at 144 Hz.
DISPLAYS = {60: 1000 / 60, 120: 1000 / 120, 144: 1000 / 144}
# WebKit's frames, milliseconds apart in turn: whole ones, from 14 to 20,
# 16.4 on average, a little faster than 60 a second.
WHOLE_MILLISECONDS = [16, 16, 17, 16, 14, 20, 16, 17, 16, 16, 18, 15]
# Every key the program has, and a few it has not.
KEYS = "srjkxXyYzZ q1 "


def setUpModule():
    page_test.setUpModule()
    unittest.addModuleCleanup(page_test.tearDownModule)


class SaverCase(SteppedCase):
    """The saver's page, and the page's own with ?fill in the same window,
    their frames stepped."""

    def opened(self, query):
        """A page at query opened anew, its program's first frame asked for,
        and no frame run."""
        self.driver.get(page_url(query))
        wait_for(f"the program's first frame asked for at {query}",
                 lambda: self.driver.execute_script("return window.__step && __step(0);"))

    def frames(self, count, period=None):
        """count frames, the last few drawn where they draw, the last tick's
        among them, even at 144 Hz; the picture then."""
        seen = min(count, 4)
        self.step(count - seen, unseen=True, period=period)
        self.step(seen, period=period)
        return steady("the canvas's picture", self.picture)

    def after(self, count):
        return self.frames(count)

    def drawn(self):
        return self.driver.execute_script("return __drawn;")

    def touch(self, x, y):
        """A finger's tap at (x, y) in the window."""
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def page_first(self):
        """The page's own first picture at this size: its second frame, as
        in the first a few pixels of the stack are one step off."""
        self.opened("?fill")
        return self.frames(2)

    def page_finished(self):
        """The page's own finished stack at this size, by s and the speed
        raised with j: a solve of some 1,400 frames."""
        self.opened("?fill")
        self.step(1)
        self.keys("s" + "j" * 40)
        self.step(3000, unseen=True)
        return self.frames(1)


class SaverChecks:
    """What the tests in either browser check, for a test class with
    opened(query), after(count), the picture after count frames more, and
    the page's own page_first() and page_finished()."""

    def assertChangesNothing(self, send, what):
        """What send() sends in the middle of the solve leaves the picture
        as the frames alone leave it."""
        self.opened("?saver")
        first = self.after(2)
        alone = self.after(REST_BEFORE + 300 - 2)
        self.assertFalse(same(alone, first), "the solve moved nothing, to compare")
        self.opened("?saver")
        self.after(REST_BEFORE + 150)
        send()
        self.assertTrue(same(self.after(150), alone), f"{what} changed the picture")


class RestsAndSolve(SaverChecks):
    """The loop's pictures and rests, counted in frames of 1/60 s."""

    def test_rests_and_solve_at_the_fastest_speed(self):
        first, finished = self.page_first(), self.page_finished()
        self.assertFalse(same(first, finished), "the page's first picture and its finished stack, to compare")
        query = "?saver&speed=20"

        self.opened(query)
        self.assertTrue(same(self.after(2), first), "the saver's first rest: not the page's first picture")
        self.assertTrue(same(self.after(REST_BEFORE - 2), first),
                        f"the first rest, frame {REST_BEFORE}: not the page's first picture")
        self.assertFalse(same(self.after(1), first), f"frame {REST_BEFORE + 1}: the solve not begun")

        # The frame that lands the last disc: first found within 50, then
        # counted on a page opened anew, as the same frames play the same.
        done = REST_BEFORE + 1
        while not same(self.after(50), finished):
            done += 50
            self.assertLess(done, 5000, "no finished stack at speed 20 in 5,000 frames")
        self.opened(query)
        before = self.after(done)
        for frame in range(done + 1, done + 51):
            picture = self.after(1)
            if same(picture, finished):
                break
            before = picture
        self.assertTrue(same(picture, finished), f"the finished stack between frames {done} and {done + 50}")

        # At this speed the last disc's last step down ends on its place,
        # seen in this frame, and the tick after it lands it, as tarnel's
        # flight does: one tick of the finished stack before the rest. Then
        # the rest of 300 ticks, whose last resets the puzzle, and the first
        # rest of 120 once more.
        self.assertFalse(same(before, finished), f"frame {frame - 1}, before the finished stack: not moving")
        self.assertTrue(same(self.after(1 + REST_AFTER - 1), finished),
                        f"the rest after the solve ended before {REST_AFTER} ticks")
        self.assertTrue(same(self.after(1), first),
                        f"{REST_AFTER} ticks after the landing: not the reset's first picture")
        self.assertTrue(same(self.after(REST_BEFORE), first),
                        f"the rest before the second solve ended before {REST_BEFORE} ticks")
        self.assertFalse(same(self.after(1), first),
                         f"the second solve not begun after a rest of {REST_BEFORE} ticks")


class LoopTest(RestsAndSolve, SaverCase):
    """The loop in Chromium."""


class PaceTest(SaverCase):
    """On displays of 60, 120 and 144 frames a second: no more than 60 ticks
    a second, each drawn, and no frame drawn that does not tick."""

    def test_the_first_rest_lasts_two_seconds_of_frames_on_every_display(self):
        for hertz, period in DISPLAYS.items():
            with self.subTest(display=f"{hertz} Hz"):
                # 120 ticks in 2 s, on the frames of those 2 s; the next
                # tick, one frame later, begins the solve.
                frames = 2 * hertz
                self.opened("?saver")
                first = self.frames(frames, period)
                self.assertEqual(self.drawn(), REST_BEFORE,
                                 f"{hertz} Hz: frames drawn in {frames} frames, 2 s: not one a tick, 60 a second")
                self.assertFalse(same(self.frames(1, period), first),
                                 f"{hertz} Hz: the solve not begun at frame {frames + 1}")
                before = self.drawn()
                self.step(1, period=period)
                if hertz > 60:
                    # The frame after a tick, a 120th or a 144th of a second
                    # later: no tick, nothing drawn.
                    self.assertEqual(self.drawn(), before, f"{hertz} Hz: the frame after a tick drew")

    def test_the_first_rest_lasts_two_seconds_of_frames_in_whole_milliseconds(self):
        # The first frame, at 16 ms, ticks; a tick falls due every 1/60 s
        # after it, each taken from a fifth of a period before (3.3 ms). The
        # first 122 frames span 16 to 2,002 ms, where the 120th tick falls
        # due at 1,999.3 ms; the 121st, which begins the solve, falls due at
        # 2,016 ms, taken from 2,012.7 ms, at frame 123 (2,019 ms).
        self.opened("?saver")
        first = self.frames(122, WHOLE_MILLISECONDS)
        self.assertEqual(self.drawn(), REST_BEFORE,
                         "frames drawn in 122 frames of whole milliseconds, 2 s: not one a tick, 60 a second")
        self.assertFalse(same(self.frames(1, WHOLE_MILLISECONDS), first),
                         "frames of whole milliseconds: the solve not begun at frame 123")

    def test_a_solve_step_takes_a_tick_not_a_frame(self):
        # The same picture after the same ticks, however many frames carry
        # them: at 120 Hz, twice as many.
        at_60 = {}
        for hertz in (60, 120):
            self.opened("?saver")
            at_60[hertz] = self.frames((REST_BEFORE + 200) * hertz // 60, DISPLAYS[hertz])
        self.assertTrue(same(at_60[60], at_60[120]),
                        "the picture after 320 ticks at 120 Hz: not the one at 60 Hz")


class InputTest(SaverChecks, SaverCase):
    """Keys, clicks and a touch in the middle of the solve change nothing,
    and the page takes no key from the browser; no pointer, no button and no
    text on the page, and the canvas fills the window."""

    def test_keys_clicks_and_a_touch_change_nothing(self):
        def send():
            self.keys(KEYS)
            canvas = self.canvas()
            ActionChains(self.driver).click(canvas).double_click(canvas).perform()
            self.touch(300, 300)
        self.assertChangesNothing(send, f"keys {KEYS!r}, clicks or a touch")
        downs = [key for key in self.heard() if key["type"] == "down"]
        self.assertEqual(len(downs), len(KEYS), f"keydowns heard: {downs}")
        self.assertEqual([key["key"] for key in downs if key["taken"]], [], "keys taken from the browser")

    def test_no_pointer_button_text_or_scroll_bar(self):
        self.opened("?saver")
        self.frames(2)
        look = self.driver.execute_script(
            "var c = document.getElementById('canvas'), root = document.documentElement;"
            "return {cursor: [getComputedStyle(c).cursor, getComputedStyle(document.body).cursor,"
            "                 getComputedStyle(root).cursor],"
            "        text: document.body.innerText.trim(), outline: getComputedStyle(c).outlineStyle,"
            "        scroll: [root.scrollWidth - root.clientWidth, root.scrollHeight - root.clientHeight],"
            "        ratio: devicePixelRatio};")
        self.assertEqual(look["cursor"], ["none"] * 3, "the pointer over the canvas, the body and the page")
        self.assertEqual(look["text"], "", "text shown")
        self.assertEqual(look["scroll"], [0, 0], "room to scroll, across and down")
        shown = [element.tag_name + "#" + element.get_attribute("id")
                 for element in self.driver.find_elements(By.CSS_SELECTOR, "body *") if element.is_displayed()]
        self.assertEqual(shown, ["canvas#canvas"], "what is shown besides the canvas")
        self.keys("\t")
        focused = self.driver.execute_script("return document.activeElement.tagName;")
        self.assertEqual(focused, "BODY", "Tab gave the focus to something, which would be outlined")
        sizes = self.sizes()
        width, height = sizes["window"]
        self.assertEqual(sizes["css"], [width, height], "the canvas's size on the page: not the window's")
        self.assertEqual(sizes["buffer"], [round(width * look["ratio"]), round(height * look["ratio"])],
                         "the drawing buffer: not the window at the screen's density")


class OfflineTest(SaverCase):
    """The single file's saver mode with the network off, as Chromium's
    emulation turns it off."""

    def test_plays_with_the_network_off(self):
        first = self.page_first()
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.opened("?saver")
        self.assertFalse(self.driver.execute_script("return navigator.onLine;"), "the network still on")
        self.assertTrue(same(self.frames(REST_BEFORE), first), "offline: the first rest not the page's first picture")
        self.assertFalse(same(self.frames(1), first), "offline: the solve not begun after the first rest")


class DensityTest(SaverCase):
    """On a screen of 2 device pixels to a CSS pixel, the drawing buffer
    has the screen's pixels."""

    chromium_flags = ("--force-device-scale-factor=2",)

    def test_the_buffer_is_the_window_at_twice_its_size(self):
        self.opened("?saver")
        picture = self.frames(2)
        sizes = self.sizes()
        width, height = sizes["window"]
        self.assertEqual(sizes["css"], [width, height], "the canvas's size on the page: not the window's")
        self.assertEqual(sizes["buffer"], [2 * width, 2 * height], "the drawing buffer at a ratio of 2")
        self.assertEqual(picture.size, (2 * width, 2 * height), "the canvas's picture at a ratio of 2")


# Records, in __events, each clear of the canvas (one a frame drawn) and
# each change of the page's visibility, with its time in milliseconds.
# Installed before the page's scripts.
DRAWS_AND_VISIBILITY = """
(function () {
  var gl = WebGLRenderingContext.prototype, clear = gl.clear;
  window.__events = [];
  gl.clear = function () {
    __events.push(["clear", performance.now()]);
    return clear.apply(this, arguments);
  };
  document.addEventListener("visibilitychange", function () {
    __events.push([document.visibilityState, performance.now()]);
  });
})();
"""


class RefusedTest(SaverCase):
    """A refused speed stops the page's work as well as its picture."""

    def test_a_refused_speed_draws_nothing_behind_its_message(self):
        # The first frame, asked for before the speed was read, may draw.
        self.opened("?saver&speed=abc")
        self.step(2)
        before = self.drawn()
        self.step(120)
        self.assertEqual(self.drawn(), before, "a refused speed: frames drawn behind its message in 120 frames")


class HiddenTest(ScriptedCase):
    """A tab that another tab hides draws nothing until it shows again;
    its frames are the browser's own, not stepped."""

    SCRIPTS = (DRAWS_AND_VISIBILITY,)

    def test_a_hidden_tab_does_no_work(self):
        self.open(page_url("?saver"))
        wait_for("the saver drawing",
                 lambda: self.driver.execute_script("return __events.length;") > 10)
        saver = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        time.sleep(2)
        self.driver.close()
        self.driver.switch_to.window(saver)
        wait_for("the saver drawing again", lambda: self.driver.execute_script(
            "return __events.length && __events[__events.length - 1][0] == 'clear';"))
        events = self.driver.execute_script("return __events;")
        kinds = [kind for kind, _ in events]
        self.assertIn("hidden", kinds, "the saver's tab never hidden behind another one")
        hidden = kinds.index("hidden")
        shown = kinds.index("visible", hidden)
        self.assertGreater(events[shown][1] - events[hidden][1], 1500, "hidden for less than 1.5 s")
        self.assertEqual(kinds[hidden:shown].count("clear"), 0, "frames drawn while the tab was hidden")


class SpeedTest(BrowserCase):
    """A speed out of the range, or no number, is said in place of the
    picture; one in it plays."""

    def message(self):
        return self.driver.execute_script(
            "var m = document.getElementById('message'); return m.hidden ? '' : m.textContent;")

    def test_bad_speeds_say_so_in_place_of_the_picture(self):
        for value in ("abc", "0", "21", "nan", "", "0.49", "20.01", "-1", " 2"):
            with self.subTest(speed=value):
                self.open(page_url("?saver&speed=" + value.replace(" ", "%20")))
                shown = wait_for(f"speed {value!r}: a message", self.message)
                self.assertEqual(shown, REFUSAL.format(value))
                self.assertFalse(self.canvas().is_displayed(), f"speed {value!r}: the canvas is still shown")
                height, line = self.driver.execute_script(
                    "var m = document.getElementById('message'), style = getComputedStyle(m);"
                    "return [m.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),"
                    "        parseFloat(style.lineHeight)];")
                self.assertLess(height, 2 * line, f"speed {value!r}: the message on more than one line")
    def test_speeds_in_the_range_play(self):
        for value in ("0.5", "1", "20", "1e1"):
            with self.subTest(speed=value):
                self.open(page_url("?saver&speed=" + value))
                first = steady("the saver's picture", self.picture)
                wait_for(f"speed {value}: the solve begun", lambda: not same(self.picture(), first), seconds=60)
                self.assertEqual(self.message(), "", f"speed {value}: a message")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    page_test.PAGE = sys.argv[1]
    unittest.main(argv=sys.argv[:1] + sys.argv[2:])
