#!/usr/bin/python3
"""The page's saver mode in Firefox ESR, driven from outside the browser as
firefox_test drives the page, on a private Xvfb of 512 x 512 that the
kiosk window fills.

Debian has no driver for Firefox, so the test serves the page itself with
page_test's STEPPED_FRAMES before the page's own scripts, in a copy of the
single file, and a listener that steps the frames on keys the program does
not have: a, b, c, d and e run 1, 10, 50, 100 and 1,000 frames, f and g
make them frames of 60 and 120 Hz. After each run the page's title says how
many frames have run and how many drew ("tarnel 121 121"), which the window's
name shows, once Firefox has shown the frame (web_helpers' PAGE_SIGNALS):
the test waits for it, then takes the window's picture once it stands still.
The first key is typed once the page has the keyboard. The rests are counted
in frames, and the pictures are held against the page's own with ?fill, in
the same Firefox.

Environment: TARNEL_PAGE (tarnel.html), TARNEL_WEB_BROWSER
(scripts/web-browser).
"""

import contextlib
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import STEPPED_FRAMES  # noqa: E402 (found beside this file)
from saver_page_test import KEYS, REST_BEFORE, RestsAndSolve  # noqa: E402
from web_helpers import (firefox, page_with_signals, run, same, start_xvfb, still_window, stop,  # noqa: E402
                         wait_for, window_picture)

SIZE = (512, 512)
# The keys that run frames, most frames first, and how many each runs.
RUNS = [("e", 1000), ("d", 100), ("c", 50), ("b", 10), ("a", 1)]
STEP_KEYS = """
(function () {
  var runs = {a: 1, b: 10, c: 50, d: 100, e: 1000}, periods = {f: 1000 / 60, g: 1000 / 120};
  var period = periods.f, stepped = 0, pending = [], waiting = false;
  // The keys' runs in the order typed, each once the program has asked for
  // a frame: keys typed while it still loads wait for it.
  function pump() {
    waiting = false;
    while (pending.length) {
      if (!__step(0)) {
        waiting = true;
        setTimeout(pump, 50);
        return;
      }
      pending.shift()();
    }
  }
  addEventListener("keydown", function (event) {
    var key = event.key;
    if (key in periods) pending.push(function () { period = periods[key]; });
    if (key in runs) pending.push(function () {
      // The last few frames drawn, where they draw: the last tick among them.
      var frames = runs[key], seen = Math.min(frames, 4);
      __step(frames - seen, true, period);
      __step(seen, false, period);
      stepped += frames;
      __titleWhenShown("tarnel " + stepped + " " + __drawn);
    });
    if (!waiting) pump();
  }, true);
})();
"""
# The page's message, shown in place of the canvas, and its background.
MESSAGE_BACKGROUND = (0x66, 0, 0)
BAD_SPEEDS = ("abc", "0", "21", "nan", "")


class SaverFirefoxTest(RestsAndSolve, unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.addClassCleanup(stop, start_xvfb(*SIZE))
        folder = tempfile.mkdtemp(prefix="tarnel-stepped-")
        cls.addClassCleanup(shutil.rmtree, folder)
        cls.page = page_with_signals(os.environ["TARNEL_PAGE"], folder, STEPPED_FRAMES + STEP_KEYS)

    def setUp(self):
        self.browser = None

    def tearDown(self):
        self.close()

    def close(self):
        if self.browser:
            self.browser.close()
        self.browser = None

    def opened(self, query):
        """The stepped page at query in a Firefox of its own, the one
        before closed, with the keyboard, and no frame run."""
        self.close()
        self.browser = contextlib.ExitStack()
        self.window = self.browser.enter_context(firefox(os.environ["TARNEL_WEB_BROWSER"],
                                                         f"file://{self.page}{query}", keyboard=True))
        self.frames_run = 0

    def frames(self, count, hertz=60):
        """Runs count frames at hertz: the frames that have drawn so far,
        and the picture once it stands still."""
        names = ["f" if hertz == 60 else "g"]
        left = count
        for key, size in RUNS:
            names += [key] * (left // size)
            left %= size
        run("xdotool", "windowfocus", "--sync", self.window)
        run("xdotool", "key", "--delay", "20", *names)
        self.frames_run += count
        name = wait_for(f"the page having run {self.frames_run} frames", lambda: self.title_says(self.frames_run),
                        seconds=60, seen=self.window_name)
        return int(name.split()[2]), still_window(self.window, f"the picture after frame {self.frames_run}")

    def picture(self, count, hertz=60):
        return self.frames(count, hertz)[1]

    def after(self, count):
        return self.picture(count)

    def window_name(self):
        return run("xdotool", "getwindowname", self.window).strip()

    def title_says(self, frames):
        name = self.window_name()
        return name if name.startswith(f"tarnel {frames} ") else None

    def page_first(self):
        """The page's own first picture: its second frame."""
        self.opened("?fill")
        return self.picture(2)

    def page_finished(self):
        """The page's own finished stack, by s and the speed raised with j."""
        self.opened("?fill")
        self.picture(1)
        run("xdotool", "key", "--delay", "20", "s", *["j"] * 40)
        return self.picture(3000)

    def test_no_more_than_60_ticks_a_second_at_120_hz(self):
        self.opened("?saver")
        drawn, first = self.frames(2 * REST_BEFORE, hertz=120)
        self.assertEqual(drawn, REST_BEFORE, f"frames drawn in {2 * REST_BEFORE} frames of 120 Hz, 2 s")
        drawn, moved = self.frames(1, hertz=120)
        self.assertFalse(same(moved, first), f"the solve not begun at frame {2 * REST_BEFORE + 1} of 120 Hz")
        self.assertEqual(drawn, REST_BEFORE + 1, "the tick that begins the solve not drawn")
        self.assertEqual(self.frames(1, hertz=120)[0], REST_BEFORE + 1, "the frame after a tick drew")

    def test_keys_and_clicks_change_nothing(self):
        def send():
            run("xdotool", "key", "--delay", "20", *[{" ": "space"}.get(key, key) for key in KEYS])
            run("xdotool", "mousemove", "--window", self.window, "256", "256", "click", "1",
                "click", "--repeat", "2", "1")
        self.assertChangesNothing(send, f"keys {KEYS!r} or clicks")

    def test_bad_speeds_say_so_in_place_of_the_picture(self):
        for value in BAD_SPEEDS:
            with self.subTest(speed=value):
                self.opened("?saver&speed=" + value)
                shown = wait_for(f"speed {value!r}: the message", lambda: self.message_shown(), seconds=60)
                self.assertIsNone(shown.crop((0, 100, *SIZE)).getbbox(),
                                  f"speed {value!r}: something drawn under the message")

    def message_shown(self):
        picture = window_picture(self.window)
        return picture if picture.getpixel((2, 2)) == MESSAGE_BACKGROUND else None


if __name__ == "__main__":
    unittest.main(verbosity=2)
