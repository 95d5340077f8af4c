#!/usr/bin/python3
"""The web page on high-density screens and by touch, on a private Xvfb:
in Chromium driven by selenium, as page_test drives it, and in Firefox.

Usage: screens_test.py PAGE PROGRAM WEB_BROWSER [unittest arguments]
  PAGE         the single tarnel.html, which plays from file://
  PROGRAM      the native Linux program, whose pictures at 1024 x 1024 and
               768 x 768 the page's at 2 and 1.5 device pixels a CSS pixel
               match
  WEB_BROWSER  scripts/web-browser, which opens the page in Firefox

The keys and a solve at those densities are the C++ window tests' (run at
both scales): here, the drawing buffer and its picture, a ratio that
changes while the page runs, a phone's screen with its buttons, and
Firefox at 2 device pixels a CSS pixel.
"""

import math
import os
import sys
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_test  # noqa: E402 (found beside this file)
from page_test import FURTHER_AT_MOST, HOLD, ROUNDED_AT_MOST, SIZE, BrowserCase, SteppedCase, page_url  # noqa: E402
from web_helpers import (differences_beside_background, firefox, geometry, keys, native_picture,  # noqa: E402
                         same, still_window, wait_for)

# A phone held upright, as Chromium's driver emulates it: 390 x 844 CSS
# pixels, 3 device pixels to each, and touch.
PHONE = {"deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3, "touch": True}}
PHONE_WIDTH, PHONE_RATIO = 390, 3

# The keys as buttons: the key each label shows, and the words its
# accessible name says. Lower case moves the eye up its axis, upper case
# down: +x is right, +y up, +z back (the eye looks down -z).
BUTTONS = {
    "s": "solve", "r": "reset", "j": "faster", "k": "slower",
    "x": "move the eye right", "X": "move the eye left",
    "y": "move the eye up", "Y": "move the eye down",
    "z": "move the eye back", "Z": "move the eye forward",
}

# For each key, what comes before its press, the same by key and by tap
# (keys, and numbers of frames), and the frames after it, chosen so that the
# press shows: the eye's moves at rest, s from rest, j and k on a ring in
# flight, r in the middle of a solve.
PRESSES = [("s", [], 200), ("r", ["s", 300], 1), ("j", ["s", 100], 200), ("k", ["s", 100], 200)] + [
    (eye, [], 1) for eye in "xXyYzZ"]

# Faster by this many j: from 0.1 to 1.0 a frame, a solve in about a tenth
# of its 27,584 frames.
SPEED_UPS = 18

# The zoom levels of Chromium that Ctrl+plus, Ctrl+minus and Ctrl+0 step
# through from 100 %, as device pixels a CSS pixel: the key, and the ratio.
ZOOMS = [("ctrl+plus", 1.1), ("ctrl+plus", 1.25), ("ctrl+plus", 1.5), ("ctrl+minus", 1.25), ("ctrl+0", 1)]

WEB_BROWSER = None  # set from the command line

# The native program's first pictures by side, taken before any browser
# opens, so that no window covers the native one.
natives = {}


def setUpModule():
    page_test.setUpModule()
    unittest.addModuleCleanup(page_test.tearDownModule)
    for side in (1024, 768):
        natives[side] = native_picture(page_test.PROGRAM, (side, side))


class NativeLike:
    """The page's picture held against the native window's of its size."""

    def assertLikeNative(self, picture, what):
        """page_test's limits at 512 x 512, for a bigger picture: the pixels
        one step off grow with its area, those further off (each on a
        silhouette) with its side, rounded up."""
        side = picture.size[0]
        self.assertEqual(picture.size, (side, side), f"{what}: a square picture")
        most_rounded = ROUNDED_AT_MOST * side * side // (SIZE * SIZE)
        most_further = FURTHER_AT_MOST * math.ceil(side / SIZE)
        by_amount, larger, where = differences_beside_background(natives[side], picture)
        on_silhouettes = sum(edge for *_, edge in larger)
        report = (f"{what} against the native window at {side} x {side}: {by_amount[1]} pixels one step off "
                  f"in a channel, {len(larger)} further off ({on_silhouettes} on a silhouette; at most "
                  f"{max(by_amount, default=0)}), within {where}; the first further off {larger[:5]}; "
                  f"limits {most_rounded} one step off, {most_further} further off on a silhouette")
        print(report, file=sys.stderr)
        self.assertLessEqual(by_amount[1], most_rounded, report)
        self.assertTrue(all(edge for *_, edge in larger), report)
        self.assertLessEqual(len(larger), most_further, report)


class HighDensity(NativeLike):
    """The canvas at a device scale: 512 x 512 CSS pixels, a drawing buffer
    of the scale's device pixels, and the native window's picture of that
    size."""
    side = None

    def test_buffer_and_picture_at_the_scale(self):
        self.driver.get(page_url())
        picture = self.steady_picture()
        sizes = self.sizes()
        self.assertEqual(sizes["css"], [SIZE, SIZE], "the canvas's CSS size")
        self.assertEqual(sizes["buffer"], [self.side, self.side],
                         f"the drawing buffer on a screen of {self.side / SIZE:g} device pixels a CSS pixel: "
                         "not the CSS size times the device pixel ratio")
        self.assertLikeNative(picture, "the first picture")


class ScaleTwoTest(HighDensity, BrowserCase):
    chromium_flags = ("--force-device-scale-factor=2",)
    side = 1024


class ScaleOneAndAHalfTest(HighDensity, BrowserCase):
    chromium_flags = ("--force-device-scale-factor=1.5",)
    side = 768


class RatioChangeTest(NativeLike, BrowserCase):
    """The page, opened at 1 device pixel a CSS pixel, then told that the
    screen has another ratio (as when its window moves to another screen),
    once and several times over, and zoomed by the keys."""

    def test_buffer_and_picture_follow_the_ratio(self):
        self.driver.get(page_url())
        self.steady_picture()
        self.assertEqual(self.sizes()["buffer"], [SIZE, SIZE], "the drawing buffer at 1 device pixel a CSS pixel")
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 0, "height": 0, "deviceScaleFactor": 2, "mobile": False})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        wait_for("the drawing buffer 1024 x 1024 once the ratio became 2 (is a listener on the ratio missing?)",
                 lambda: self.sizes()["buffer"] == [1024, 1024], seen=self.sizes)
        self.assertEqual(self.sizes()["css"], [SIZE, SIZE], "the canvas's CSS size after the ratio changed")
        self.assertLikeNative(self.steady_picture("the picture redrawn for the new ratio"),
                              "the picture after the ratio became 2")

    def ratio_is(self, ratio):
        return abs(self.driver.execute_script("return devicePixelRatio;") - ratio) < 1e-6

    def assertBufferAt(self, ratio, how, suspect):
        """The drawing buffer the CSS size, 512 x 512, times ratio, rounded,
        once it has come to be; suspect names what may have missed it."""
        side = round(SIZE * ratio)
        wait_for(f"the drawing buffer {side} x {side} once {how} ({suspect}?)",
                 lambda: self.sizes()["buffer"] == [side, side], seen=self.sizes)
        css = self.sizes()["css"]
        self.assertTrue(all(abs(length - SIZE) < 0.5 for length in css),
                        f"the canvas's CSS size {css} once {how}: not {SIZE} x {SIZE}")

    def test_buffer_follows_each_change_of_an_emulated_ratio(self):
        # Chromium fires the query for an emulated ratio set from none and
        # for one cleared, not for one emulated ratio to another; and the
        # window's CSS size stays, so no resize event stands in for the
        # query. Each ratio is set, then cleared back to 1.
        self.driver.get(page_url())
        self.steady_picture()
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        went = ["1"]
        for ratio in (2, 1.5, 1.25):
            for now in (ratio, 1):
                if now == 1:
                    self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
                else:
                    self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                                {"width": 0, "height": 0, "deviceScaleFactor": now, "mobile": False})
                went.append(str(now))
                wait_for(f"the ratio {now}", lambda: self.ratio_is(now))
                self.assertBufferAt(now, "the ratio went " + " -> ".join(went),
                                    "the query on the ratio not armed again")

    def test_buffer_follows_the_zoom_by_keys(self):
        # A zoom changes the window's size in CSS pixels as well as the
        # ratio, so the page hears of it by its resize event too; that the
        # query is armed again is the emulated ratios' test.
        self.driver.get(page_url())
        self.steady_picture()
        window = self.x_window()
        self.addCleanup(keys, window, "ctrl+0")
        went = ["1"]
        for key, ratio in ZOOMS:
            keys(window, key)
            went.append(f"{ratio} ({key})")
            wait_for(f"Chromium's zoom at {ratio} after {key}", lambda: self.ratio_is(ratio),
                     seen=lambda: self.driver.execute_script("return devicePixelRatio;"))
            self.assertBufferAt(ratio, "the zoom went " + " -> ".join(went),
                                "neither the query on the ratio nor the resize followed")


def coloured_columns(picture):
    """The x of every column with a pixel of a ring: coloured, where the
    pegs are grey and the background black."""
    width, height = picture.size
    pixels = picture.load()
    return [x for x in range(width) if any(max(pixels[x, y]) - min(pixels[x, y]) > 30 for y in range(height))]


def spread(columns):
    return f"{columns[0]}..{columns[-1]}" if columns else "none"


class PhoneTest(SteppedCase):
    """The page on a phone: its buttons, its width, taps and the keyboard on
    the buttons. Frames run only when the test steps them, so that a tap and
    a key are followed by the same frames."""
    mobile = PHONE

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The clicks that taps bring, counted, so that frames are stepped
        # only once the browser has handed a tap's click to the page.
        cls.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "window.__clicks = 0; addEventListener('click', function () { ++__clicks; }, true);"})

    def button(self, key):
        """The button whose label shows key, as "(x)"."""
        found = [button for button in self.driver.find_elements(By.CSS_SELECTOR, "#controls button")
                 if button.get_attribute("textContent").endswith(f"({key})")]
        self.assertEqual(len(found), 1, f"buttons labelled ({key})")
        return found[0]

    def touch(self, key, held=0):
        """A finger on the button of key, at its centre, lifted after held
        seconds."""
        button = self.button(key)
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", button)
        x, y = self.driver.execute_script(
            "var box = arguments[0].getBoundingClientRect();"
            "return [box.left + box.width / 2, box.top + box.height / 2];", button)
        clicks = self.driver.execute_script("return __clicks;")
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        time.sleep(held)
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        wait_for(f"a click from the touch on the button ({key})",
                 lambda: self.driver.execute_script("return __clicks;") > clicks)

    def test_buttons_show_and_the_canvas_fits(self):
        self.fresh()
        for key, name in BUTTONS.items():
            with self.subTest(key=key):
                button = self.button(key)
                self.assertTrue(button.is_displayed(), f"the button ({key}) hidden with no keyboard")
                self.assertEqual(button.tag_name, "button")
                self.assertIn(name.split()[-1], button.text, f"the label of ({key})")
                self.assertTrue(button.accessible_name.startswith(name),
                                f"the accessible name of ({key}): {button.accessible_name!r}")
        self.assertTrue(self.driver.find_element(By.ID, "tap").is_displayed(), "the note on holding a button")
        with self.subTest(check="no scrolling sideways"):
            # A phone zooms a page wider than itself out to its width, so
            # the window's width too is held to the phone's.
            widths = self.driver.execute_script("return [document.documentElement.scrollWidth, innerWidth];")
            self.assertLessEqual(max(widths), PHONE_WIDTH,
                                 "the page's width and the window's: wider than the phone, it scrolls sideways")
        sizes = self.sizes()
        self.assertEqual(sizes["css"], [PHONE_WIDTH, PHONE_WIDTH], "the canvas's CSS size on the phone")
        self.assertEqual(sizes["buffer"], [PHONE_WIDTH * PHONE_RATIO] * 2, "the drawing buffer on the phone")

    def test_a_tap_is_its_key(self):
        # Pictures of what comes before each press and the frames after,
        # without the press: each press must change them.
        unpressed = {}
        for key, before, after in PRESSES:
            with self.subTest(key=key):
                by_key = self.played(*before, key, after)
                by_tap = self.played(*before, lambda: self.touch(key), after)
                plain = repr(before + [after])
                if plain not in unpressed:
                    unpressed[plain] = self.played(*before, after)
                self.assertFalse(same(by_key, unpressed[plain]), f"the key {key} changed nothing to compare")
                self.assertTrue(same(by_tap, by_key), f"a tap on the button ({key}) did otherwise than the key {key}")

    def test_solve_by_taps(self):
        self.fresh()
        start = self.steady_picture()
        for _ in range(SPEED_UPS):
            self.touch("j")
        self.touch("s")
        self.step(6000, unseen=True)
        self.step(1)
        end = self.steady_picture()
        self.step(1000, unseen=True)
        self.step(1)
        self.assertTrue(same(self.steady_picture(), end), "the picture still moves long after the solve's end")
        self.assertFalse(same(end, start), "the taps solved nothing")
        middle = end.size[0] / 2
        rings = coloured_columns(start)
        self.assertTrue(rings and max(rings) < middle, f"at start, the rings in the columns {spread(rings)}")
        rings = coloured_columns(end)
        self.assertTrue(rings and min(rings) > middle,
                        f"after the solve, the rings not all on the right peg: in the columns {spread(rings)}")

    def test_keyboard_on_the_buttons(self):
        self.fresh()
        buttons = self.driver.find_elements(By.CSS_SELECTOR, "#controls button")
        reading_order = sorted(buttons, key=lambda button: (button.rect["y"], button.rect["x"]))
        for number, button in enumerate(reading_order, 1):
            self.keys(Keys.TAB)
            self.assertEqual(self.driver.switch_to.active_element, button,
                             f"Tab {number} times: not on the button {button.text!r}")

        once = self.played("x")
        self.assertFalse(same(once, self.played()), "the key x changed nothing to compare")
        # Each way of pressing the button of x once: the picture must be
        # that after the key x once.
        ways = {
            "Enter": lambda: self.keys(Keys.ENTER),
            "Space": lambda: self.keys(" "),
            "Enter held, repeating": self.hold_enter,
            "Enter held on the X server": lambda: self.held_through_x("Return", HOLD),
            "Space held on the X server": lambda: self.held_through_x("space", HOLD),
            "a touch held for a second": lambda: self.touch("x", held=1),
        }
        for way, press in ways.items():
            with self.subTest(way=way):
                self.fresh()
                self.driver.execute_script("arguments[0].focus();", self.button("x"))
                press()
                self.step(1)
                self.assertTrue(same(self.steady_picture(), once), f"{way} on the button (x): not one press of x")

    def hold_enter(self, repeats=5):
        """Enter held on the focused element: its first keyDown, repeats,
        then keyUp, as a keyboard sends them."""
        enter = {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13, "nativeVirtualKeyCode": 13}
        for repeat in range(repeats + 1):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent",
                                        dict(enter, type="keyDown", text="\r", autoRepeat=repeat > 0))
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(enter, type="keyUp"))


# The safe area's insets of a phone with a notch and a home bar, in CSS
# pixels, as an iPhone has them: upright, the notch above and the home bar
# below; sideways, the notch at one side, room kept as wide at the other,
# and the home bar below.
INSETS = {
    "upright": {"top": 47, "right": 0, "bottom": 34, "left": 0},
    "sideways": {"top": 0, "right": 47, "bottom": 21, "left": 47},
}


class SafeAreaTest(BrowserCase):
    """On a screen with a notch and a home bar, as Chromium is told their
    insets: the canvas, filling the window or not, and the saver's message
    keep inside the safe area, the drawing buffer the canvas's size."""

    def boxes(self):
        """The canvas's box and the message's, each [left, top, right,
        bottom], the window's size, and the drawing buffer's."""
        return self.driver.execute_script(
            "function box(id) { var r = document.getElementById(id).getBoundingClientRect();"
            "                   return [r.left, r.top, r.right, r.bottom]; }"
            "var c = document.getElementById('canvas');"
            "return {canvas: box('canvas'), message: box('message'), window: [innerWidth, innerHeight],"
            "        buffer: [c.width, c.height]};")

    def test_the_page_keeps_to_the_safe_area(self):
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setSafeAreaInsetsOverride", {"insets": {}})
        for held, insets in INSETS.items():
            self.driver.execute_cdp_cmd("Emulation.setSafeAreaInsetsOverride", {"insets": insets})
            left, top = insets["left"], insets["top"]
            for query in ("?fill", "?saver", ""):
                with self.subTest(held=held, page=query or "not filled"):
                    self.open(page_url(query))
                    self.steady_picture()
                    boxes = self.boxes()
                    width, height = boxes["window"]
                    if query:
                        right, bottom = width - insets["right"], height - insets["bottom"]
                    else:
                        right, bottom = left + SIZE, top + SIZE
                    self.assertEqual(boxes["canvas"], [left, top, right, bottom],
                                     f"the canvas's box in a window of {width} x {height}, the insets {insets}")
                    self.assertEqual(boxes["buffer"], [right - left, bottom - top], "the drawing buffer")
            with self.subTest(held=held, page="a refused speed's message"):
                self.open(page_url("?saver&speed=abc"))
                wait_for("the message shown", lambda: self.boxes()["message"][3] > 0)
                boxes = self.boxes()
                width, height = boxes["window"]
                message = boxes["message"]
                self.assertEqual(message[:2], [left, top], "the message's top left corner")
                self.assertLessEqual(message[2], width - insets["right"], "the message's right edge")


class FirefoxDensityTest(NativeLike, unittest.TestCase):
    """Firefox ESR with 2 device pixels a CSS pixel (its
    layout.css.devPixelsPerPx, which scripts/web-browser sets from
    TARNEL_BROWSER_SCALE), pictured from outside as firefox_test does, for
    want of a driver: with ?fill in kiosk mode, the canvas is the window,
    512 x 512 CSS pixels and so 1024 x 1024 device pixels. A drawing buffer
    of 512 x 512 stretched over them would blur every silhouette, far past
    the native picture's limits."""

    def test_picture_at_density_two(self):
        window = self.enterContext(firefox(WEB_BROWSER, page_url("?fill"), scale=2))
        self.assertEqual(geometry(window)[2:], (1024, 1024),
                         "Firefox's window of 512 x 512 CSS pixels, in device pixels "
                         "(does scripts/web-browser give Firefox TARNEL_BROWSER_SCALE?)")
        self.assertLikeNative(still_window(window), "Firefox's first picture")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    page_test.PAGE, page_test.PROGRAM, WEB_BROWSER = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
