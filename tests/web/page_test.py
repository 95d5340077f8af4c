#!/usr/bin/python3
"""The web page in Chromium, driven by selenium on a private Xvfb.

Usage: page_test.py PAGE FOLDER PROGRAM [unittest arguments]
  PAGE     the single tarnel.html, which plays from file://
  FOLDER   the folder for a web server (tarnel.html, tarnel.js, tarnel.wasm)
  PROGRAM  the native Linux program, whose first picture the page's must match

What the C++ window tests already check against the page (the picture
against the lighting, the keys, the solve) is not repeated here: these are
the page's own concerns. Both ways of serving it, what it asks of the
network, its console, its messages when something fails, its focus, keys
typed before its program can take them, a key held on the X server against
the native program held the same way, the keys that are the browser's or no
key of the program, filling the window and its frame loop.
"""

import contextlib
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_helpers import (PROGRAM_WINDOW, NoXServer, changed, differences_beside_background,  # noqa: E402
                         find_window, hold, keys, native_picture, pressed, read_line, same, start_xvfb, steady,
                         still_window, stop, wait_for, window_picture, windows)

PAGE = FOLDER = PROGRAM = None  # set from the command line
SIZE = 512  # the canvas's size at start, as the desktop's window opens
FOLDER_FILES = ("tarnel.html", "tarnel.js", "tarnel.wasm")
# The app's manifest and icons, which Chromium may ask for, or not.
APP_FILES = ("tarnel.webmanifest", "tarnel-180.png", "tarnel-192.png", "tarnel-512.png", "tarnel-maskable.png")
# The icon on an iPhone's or an iPad's home screen, which the served page
# links (the single file links none).
HOME_SCREEN_ICON = "tarnel-180.png"
# The keys the page lists, as the README gives them.
KEYS = ["s", "r", "j", "k", "x", "X", "y", "Y", "z", "Z"]
# Frames of a whole solve at the starting speed, from s to the last landing.
SOLVE_FRAMES = 27584
# How far the page's first picture at 512 x 512 may be from the native
# window's, as measured (see test_both_ways_start_alike_and_as_the_native_window):
# pixels one step off in a channel, and pixels further off, each on a
# silhouette.
ROUNDED_AT_MOST = 1400
FURTHER_AT_MOST = 1

# The faulty copies of the server's folder: the file each lacks, and the
# junk in its place, if any.
FOLDER_FAULTS = {
    "no-script": ("tarnel.js", None),
    "no-program": ("tarnel.wasm", None),
    "broken-program": ("tarnel.wasm", b"\x00asm junk"),
}

MESSAGES = {
    "no WebGL": "tarnel cannot draw here: this browser has WebGL turned off or does not support it.",
    "context lost": "The picture has stopped: the browser lost its WebGL context",
    "script missing": "tarnel could not be loaded: its script tarnel.js is missing or broken.",
    "program broken": "tarnel could not start: its program tarnel.wasm is missing or broken (",
}


def page_url(query=""):
    """The single page's address, with query after it."""
    return "file://" + urllib.parse.quote(os.path.abspath(PAGE)) + query


# One X server for the whole file, so that the browser and the native
# program draw through the same Mesa.
xvfb = None


def setUpModule():
    global xvfb
    try:
        xvfb = start_xvfb(1280, 1024)
    except NoXServer as error:
        # CTest reports the test as skipped on this line.
        print(f"no X server: {error}", file=sys.stderr)
        raise unittest.SkipTest("no X server")


def tearDownModule():
    stop(xvfb)


def start_chromium(*flags, mobile=None):
    """A Chromium of its own, with a fresh profile, drawing WebGL through
    Mesa and recording its requests and console, and emulating the device
    its driver's mobileEmulation describes, if any: its driver, and what
    ends it and removes the profile."""
    profile = tempfile.mkdtemp(prefix="tarnel-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    if os.geteuid() == 0:
        # As root Chromium starts only without its sandbox; --test-type
        # keeps the bar that says so off the page.
        options.add_argument("--no-sandbox")
        options.add_argument("--test-type")
    for flag in ("--use-angle=gl", "--ignore-gpu-blocklist", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-position=0,0", "--window-size=800,800", f"--user-data-dir={profile}") + flags:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    if mobile:
        options.add_experimental_option("mobileEmulation", mobile)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)

    def quit_chromium():
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    return driver, quit_chromium


class BrowserCase(unittest.TestCase):
    """A test class with one Chromium, started with the class's flags and
    mobile emulation; webkit.WebKit gives a class WebKit's in its place."""
    chromium_flags = ()
    mobile = None

    @classmethod
    def setUpClass(cls):
        cls.driver, quit_browser = cls.start_browser()
        cls.addClassCleanup(quit_browser)

    @classmethod
    def start_browser(cls):
        """The class's browser: its driver, and what ends it."""
        return start_chromium(*cls.chromium_flags, mobile=cls.mobile)

    @classmethod
    def run_at_start(cls, source):
        """Has the browser run source at the start of every page, before
        the page's own scripts."""
        cls.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    @classmethod
    def console(cls):
        """What pages wrote to the browser's console since the last call."""
        return cls.driver.get_log("browser")

    @classmethod
    def open(cls, url):
        """Opens url with the logs emptied first, so that they hold what
        this page alone did."""
        cls.driver.get("about:blank")
        cls.driver.get_log("performance")
        cls.driver.get_log("browser")
        cls.driver.get(url)

    @classmethod
    def canvas(cls):
        return cls.driver.find_element(By.ID, "canvas")

    @classmethod
    def picture(cls):
        return Image.open(io.BytesIO(cls.canvas().screenshot_as_png)).convert("RGB")

    @classmethod
    def steady_picture(cls, what="the canvas's picture"):
        """The canvas once it has drawn something and stands still."""
        return steady(what, cls.picture)

    @classmethod
    def keys(cls, text):
        """Keys as the user types them, to whatever has the focus."""
        ActionChains(cls.driver).send_keys(text).perform()

    @classmethod
    def x_window(cls):
        """Chromium's window on the X server, for keys through XTest."""
        return wait_for("Chromium's window", lambda: windows("--onlyvisible", "--class", "chromium"))[0]

    @classmethod
    def sizes(cls):
        """The canvas's drawing buffer and CSS sizes, and the window's."""
        return cls.driver.execute_script(
            "var c = document.getElementById('canvas'), box = c.getBoundingClientRect();"
            "return {buffer: [c.width, c.height], css: [box.width, box.height],"
            "        window: [innerWidth, innerHeight]};")

    @classmethod
    def step(cls, frames, unseen=False, period=None):
        """Runs frames of the page's stepped requestAnimationFrame
        (STEPPED_FRAMES), each shown period milliseconds after the one
        before if given (or the next of a list of them), in runs of a few seconds each, well inside the
        script timeout: a run of 3000 once took over its 60 s on a machine
        at a load of eight times its cores."""
        while frames > 0:
            run = min(frames, 500)
            cls.driver.execute_script("__step(arguments[0], arguments[1], arguments[2]);", run, unseen, period)
            frames -= run

    @classmethod
    def requests(cls):
        """The requests made since the page was opened: (URL, the request's
        resource type, what started it)."""
        made = []
        for entry in cls.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                params = message["params"]
                made.append((params["request"]["url"], params.get("type"), params["initiator"]))
        return made


# Python's web server for the folder argv[1], which sends the headers of the
# JSON object argv[2] with every answer too.
SERVER = """
import functools, http.server, json, sys
folder, headers = sys.argv[1], json.loads(sys.argv[2])
class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        for name, value in headers.items():
            self.send_header(name, value)
        super().end_headers()
http.server.test(functools.partial(Handler, directory=folder), port=0, bind="127.0.0.1")
"""


@contextlib.contextmanager
def web_server(folder, headers=None):
    """Python's web server on the loopback, on a port it picks itself, for
    folder, sending the headers given (a dict) with every answer; the URL
    of the folder."""
    server = subprocess.Popen(
        [sys.executable, "-u", "-c", SERVER, folder, json.dumps(headers or {})],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        # "Serving HTTP on 127.0.0.1 port 43121 (http://127.0.0.1:43121/) ..."
        words = read_line(server.stdout, "the web server's port").split()
        yield f"http://127.0.0.1:{words[5]}/"
    finally:
        stop(server)
        server.stdout.close()


class ServingTest(BrowserCase):
    """The single page from file:// and the folder from a web server."""

    @classmethod
    def setUpClass(cls):
        # Grabbed before any browser opens, so that no other window covers
        # the native one.
        cls.native = native_picture(PROGRAM)
        super().setUpClass()
        cls.server_url = cls.enterClassContext(web_server(FOLDER))
        urls = {"file": page_url(), "http": cls.server_url + "tarnel.html"}
        # Each way once, as a user first meets it in a fresh browser: what
        # the page shows at start, then a few seconds of a solve, sped up,
        # with every request and console line recorded.
        cls.visits = {}
        for way, url in urls.items():
            visit = cls.visits[way] = {"url": url}
            cls.open(url)
            visit["title"] = cls.driver.title
            keys = cls.driver.find_element(By.ID, "keys")
            visit["keys"] = keys.is_displayed() and [kbd.text for kbd in keys.find_elements(By.TAG_NAME, "kbd")]
            visit["first"] = cls.steady_picture()
            visit["sizes"] = cls.sizes()
            visit["icons"] = cls.driver.execute_script(
                "return Array.from(document.querySelectorAll('link[rel~=icon]'), link => link.href);")
            visit["home screen"] = cls.driver.execute_script(
                "function named(name) { var m = document.querySelector('meta[name=' + name + ']');"
                "                       return m && m.content; }"
                "var icon = document.querySelector('link[rel=apple-touch-icon]');"
                "return {title: named('apple-mobile-web-app-title'), colour: named('theme-color'),"
                "        viewport: named('viewport'), icon: icon && icon.href};")
            cls.keys("sjj")
            wait_for(f"{way}: the solve moving after s", lambda: not same(cls.picture(), visit["first"]))
            # The span watched: what the page asks for and says while it runs.
            time.sleep(3)
            visit["requests"] = cls.requests()
            visit["console"] = cls.console()

    def test_both_ways_start_alike_and_as_the_native_window(self):
        for way, visit in self.visits.items():
            with self.subTest(way=way):
                self.assertEqual(visit["title"], "tarnel")
                self.assertEqual(visit["keys"], KEYS, "the keys line")
                self.assertEqual(visit["sizes"]["buffer"], [SIZE, SIZE], "drawing buffer")
                self.assertEqual(visit["sizes"]["css"], [SIZE, SIZE], "CSS size")
        file, http = self.visits["file"]["first"], self.visits["http"]["first"]
        self.assertTrue(same(file, http), "the first pictures differ between file:// and the web server "
                        f"at {ImageChops.difference(file, http).getbbox()}")

        # Against the native window, through the same Mesa. The page's GL
        # emulation lights in its own shader, the native program in Mesa's
        # fixed-function pipeline. Measured here, the same at every run: of
        # 21,858 lit pixels, 1,393 differ by 1 in a channel, up as often as
        # down (the lighting sum rounded otherwise; 1,311 on the grey pegs,
        # 82 on the rings); and one pixel by 62, at the bottom rim of the
        # middle peg, where its side and its base meet edge-on: the two
        # pipelines transform the vertices apart, and the native window
        # gives that pixel to the base, the page to the side. The limits
        # are those, the first rounded up.
        by_amount, larger, where = differences_beside_background(self.native, file)
        report = (f"page against the native window: pixels by largest channel difference "
                  f"{dict(sorted(by_amount.items()))}, within {where}; more than 1 at {larger[:10]}")
        self.assertLessEqual(by_amount[1], ROUNDED_AT_MOST, report)
        self.assertTrue(all(edge for *_, edge in larger), report)
        self.assertLessEqual(len(larger), FURTHER_AT_MOST, report)

    def test_as_a_home_screen_shows_it(self):
        # iOS names the icon by apple-mobile-web-app-title; the colour is
        # the scene's black, as the manifest's theme_color; viewport-fit
        # gives the page the whole screen, whose insets it keeps clear of.
        icons = {"file": None, "http": self.server_url + HOME_SCREEN_ICON}
        for way, visit in self.visits.items():
            with self.subTest(way=way):
                shown = visit["home screen"]
                self.assertEqual(shown["title"], "tarnel", "the name under the home screen's icon")
                self.assertEqual(shown["colour"], "#000000", "the theme colour")
                self.assertIn("viewport-fit=cover", shown["viewport"].split(", "), "the viewport")
                self.assertEqual(shown["icon"], icons[way], "the apple-touch-icon linked")

    def test_no_request_beyond_its_own_files(self):
        with self.subTest(way="file"):
            visit = self.visits["file"]
            self.assertEqual([url for url, *_ in visit["requests"]], [visit["url"]], "requests from file://")
        with self.subTest(way="http"):
            own = {self.server_url + name for name in FOLDER_FILES}
            visit = self.visits["http"]
            made = visit["requests"]
            for url, kind, initiator in made:
                if url == self.server_url + "favicon.ico":
                    # Chromium's own guess at an icon for a page that names
                    # none: of no resource type, started by neither the
                    # page's markup nor its scripts. An icon the page names
                    # is asked for in the same way, so none may be named.
                    self.assertEqual(visit["icons"], [], "favicon.ico asked for by the page's icon link")
                    self.assertEqual((kind, initiator), ("Other", {"type": "other"}),
                                     "favicon.ico asked for by the page's markup or scripts")
                else:
                    self.assertIn(url, own | {self.server_url + name for name in APP_FILES},
                                  "a request beyond the page's own files")
            self.assertEqual({url for url, *_ in made} & own, own, "the page's files, each asked for")

    def test_no_console_error_or_warning(self):
        for way, visit in self.visits.items():
            with self.subTest(way=way):
                said = [f"{entry['level']}: {entry['message']}" for entry in visit["console"]
                        if entry["level"] in ("WARNING", "SEVERE")]
                self.assertFalse(said, "console errors and warnings:\n" + "\n".join(said))


class FailureTest(BrowserCase):
    """Each way the page can fail: a message that says why, the canvas hidden."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Copies of the server's folder, each with one fault: a file left
        # out (None), or replaced by a few bytes of junk.
        folders = tempfile.mkdtemp(prefix="tarnel-folders-")
        cls.addClassCleanup(shutil.rmtree, folders)
        for name, (file, junk) in FOLDER_FAULTS.items():
            copy = os.path.join(folders, name)
            shutil.copytree(FOLDER, copy)
            os.remove(os.path.join(copy, file))
            if junk is not None:
                with open(os.path.join(copy, file), "wb") as replaced:
                    replaced.write(junk)
        cls.server_url = cls.enterClassContext(web_server(folders))

    def served(self, folder):
        """Opens the page of a faulty copy of the server's folder."""
        return lambda: self.open(self.server_url + folder + "/tarnel.html")

    def lose_context(self):
        self.open(page_url())
        self.steady_picture()
        self.driver.execute_script(
            "document.getElementById('canvas').getContext('webgl')"
            ".getExtension('WEBGL_lose_context').loseContext();")

    def test_messages(self):
        # (case, how it comes about, the message it must give)
        cases = [
            ("WebGL turned off", self.without_webgl, "no WebGL"),
            ("context lost while running", self.lose_context, "context lost"),
            ("tarnel.js missing", self.served("no-script"), "script missing"),
            ("tarnel.wasm missing", self.served("no-program"), "program broken"),
            ("tarnel.wasm broken", self.served("broken-program"), "program broken"),
        ]
        for case, bring_about, message in cases:
            with self.subTest(case=case):
                driver = bring_about() or self.driver
                shown = wait_for(f"{case}: a message shown", lambda: driver.execute_script(
                    "var m = document.getElementById('message');"
                    "return m.hidden ? '' : m.textContent;"))
                self.assertTrue(shown.startswith(MESSAGES[message]), f"{case}: {shown!r}")
                self.assertFalse(driver.find_element(By.ID, "canvas").is_displayed(),
                                 f"{case}: the canvas is still shown")

    def without_webgl(self):
        """The single page in a Chromium with WebGL turned off; that Chromium."""
        driver, quit_chromium = start_chromium("--disable-webgl")
        self.addCleanup(quit_chromium)
        driver.get(page_url())
        return driver


class KeysAndFillTest(BrowserCase):
    """The keys without a click, and the canvas filling the window."""

    def test_keys_reach_the_program_without_a_click(self):
        self.open(page_url())
        first = self.steady_picture()
        self.keys("x")
        wait_for("the picture changed by x", lambda: not same(self.picture(), first))
        self.keys("X")
        wait_for("the first picture back after X", lambda: same(self.picture(), first))

    def fills_the_window(self, what):
        def filled():
            sizes = self.sizes()
            return sizes["buffer"] == sizes["window"] == sizes["css"] != [SIZE, SIZE]
        wait_for(f"{what}: the canvas filling the window, buffer and CSS alike", filled,
                 seen=self.sizes)

    def test_fill_by_address_and_by_button(self):
        self.addCleanup(self.driver.set_window_size, 800, 800)
        self.open(page_url("?fill"))
        self.fills_the_window("?fill")

        self.open(page_url())
        self.steady_picture()
        self.driver.find_element(By.ID, "fill").click()
        self.assertTrue(self.driver.current_url.endswith("?fill"), self.driver.current_url)
        self.fills_the_window("the button")

        self.driver.set_window_size(900, 500)
        self.fills_the_window("after the window became 900 x 500")
        width, height = self.sizes()["window"]
        picture = self.steady_picture("the picture for the new size")
        self.assertEqual(picture.size, (width, height))
        columns = lit_columns(picture)
        self.assertGreater(max(columns), SIZE, "nothing drawn right of the first 512 columns")
        # Three objects side by side, the middle peg's in the middle.
        runs = column_runs(columns)
        self.assertEqual(len(runs), 3, f"lit column runs {runs}")
        middle = sum(runs[1]) / 2
        self.assertLessEqual(abs(middle - width / 2), 3, f"middle peg at x={middle} in a width of {width}")

        self.driver.back()
        wait_for("Back: the canvas 512 x 512 again",
                 lambda: self.sizes()["buffer"] == self.sizes()["css"] == [SIZE, SIZE],
                 seen=self.sizes)


def lit_columns(picture):
    """The x of every column with a pixel other than black."""
    width, height = picture.size
    pixels = picture.load()
    return [x for x in range(width) if any(pixels[x, y] != (0, 0, 0) for y in range(height))]


def column_runs(columns):
    """Columns gathered into runs of neighbours: [(first, last), ...]."""
    runs = []
    for x in columns:
        if runs and runs[-1][1] == x - 1:
            runs[-1] = (runs[-1][0], x)
        else:
            runs.append((x, x))
    return runs


# Frames run only when the test says: requestAnimationFrame queues its
# callbacks, __step(n) runs what is queued n times over (each run may queue
# the next). Each frame is shown a period after the one before, 1/60 s unless
# __step is given another in milliseconds, or a list of them, taken in turn
# from one frame to the next, by a clock of the test's that starts at 0: the
# frames' times are the display's, whatever the time the machine takes. __drawn counts the frames that drew (cleared the canvas).
# Frames whose picture nobody looks at (unseen) skip the GPU's work,
# clearing and drawing, and nothing else: the program and the GL emulation
# run as in any frame. A drawn frame costs about 12 ms here, an unseen one
# 2 ms: the whole solve in about a minute instead of six.
STEPPED_FRAMES = """
(function () {
  var queued = [];
  window.requestAnimationFrame = function (callback) {
    queued.push(callback);
    return queued.length;
  };
  var gl = WebGLRenderingContext.prototype;
  var drawing = ["clear", "drawArrays", "drawElements"];
  var real = drawing.map(function (name) { return gl[name]; });
  var shown = 0, drew = false, turn = 0;
  window.__drawn = 0;
  window.__step = function (n, unseen, period) {
    drawing.forEach(function (name, i) {
      gl[name] = function () {
        if (name == "clear") drew = true;
        if (!unseen) return real[i].apply(this, arguments);
      };
    });
    try {
      for (var i = 0; i < n; ++i) {
        var due = queued;
        queued = [];
        shown += Array.isArray(period) ? period[turn++ % period.length] : period || 1000 / 60;
        drew = false;
        due.forEach(function (callback) { callback(shown); });
        if (drew) ++__drawn;
      }
    } finally {
      drawing.forEach(function (name, i) { gl[name] = real[i]; });
    }
    return queued.length;
  };
})();
"""


# What the page hears of the keys, in order: each keydown and keyup as the
# window's last listener sees it; for a keydown, whether the page took it
# from the browser (preventDefault), whether Ctrl, Alt or Meta was held, and
# its name with them ("Ctrl+r"). Installed before the page's scripts.
KEY_RECORDER = """
window.__keys = [];
addEventListener('keydown', function (event) {
  var held = (event.ctrlKey ? 'Ctrl+' : '') + (event.altKey ? 'Alt+' : '') + (event.metaKey ? 'Meta+' : '');
  __keys.push({type: 'down', key: event.key, repeat: event.repeat, taken: event.defaultPrevented,
               modified: held != '', name: event.key.length == 1 ? held + event.key : event.key});
});
addEventListener('keyup', function (event) { __keys.push({type: 'up', key: event.key}); });
"""


# Holds the program's WebAssembly back until the test calls __startProgram(),
# as a slow machine can hold it for long. Installed before the page's scripts.
HOLD_PROGRAM = """
(function () {
  var release;
  var released = new Promise(function (resolve) { release = resolve; });
  window.__startProgram = function () { release(); };
  ['instantiate', 'instantiateStreaming'].forEach(function (name) {
    var real = WebAssembly[name];
    WebAssembly[name] = function () {
      var args = arguments;
      return released.then(function () { return real.apply(WebAssembly, args); });
    };
  });
})();
"""


class ScriptedCase(BrowserCase):
    """A browser that runs the class's SCRIPTS at the start of every page,
    before the page's own."""

    SCRIPTS = ()

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        for source in cls.SCRIPTS:
            cls.run_at_start(source)


class EarlyKeysTest(ScriptedCase):
    """Keys typed into the page before its program can take them."""

    SCRIPTS = (HOLD_PROGRAM, KEY_RECORDER)

    def test_keys_typed_before_the_program_starts_are_taken_once_it_has(self):
        # Where the eye stands after five x: typed once the program runs.
        self.open(page_url())
        self.driver.execute_script("__startProgram();")
        first = self.steady_picture()
        self.keys("xxxxx")
        moved = steady("the picture after five x", self.picture, drawn=lambda picture: not same(picture, first))
        # The same five typed while the program is held back, once the page
        # has heard them all.
        self.open(page_url())
        self.keys("xxxxx")
        wait_for("the page hearing the five x", lambda: self.driver.execute_script(
            "return __keys.filter(function (key) { return key.type == 'up'; }).length;") == 5)
        self.driver.execute_script("__startProgram();")
        wait_for("the eye moved by the five x typed before the program started", lambda: same(self.picture(), moved),
                 seen=lambda: "the first picture, the keys lost" if same(self.picture(), first)
                 else "another picture than the first and that after five x")


class SteppedCase(ScriptedCase):
    """A Chromium whose pages run frames only when the test steps them
    (STEPPED_FRAMES), so that the same keys and frames give the same
    picture, and record the keys they hear (KEY_RECORDER)."""

    SCRIPTS = (STEPPED_FRAMES, KEY_RECORDER)

    def fresh(self):
        """The page opened anew, its first picture drawn. Two frames: in
        the first, a few dozen pixels of the stack are one step off from
        every later frame's at rest."""
        self.driver.get(page_url())
        wait_for("the program's first frame asked for",
                 lambda: self.driver.execute_script("return window.__step && __step(0);"))
        self.step(2)

    def played(self, *actions):
        """The picture on a fresh page after actions, one frame drawn: keys
        typed (a string), frames run (a number) or a call."""
        self.fresh()
        for action in actions:
            if isinstance(action, int):
                self.step(action, unseen=True)
            elif isinstance(action, str):
                self.keys(action)
            else:
                action()
        self.step(1)
        return self.steady_picture()


    def heard(self):
        """The keys the page has heard since it was opened."""
        return self.driver.execute_script("return __keys;")

    def held_through_x(self, name, seconds):
        """A key held on Chromium's window through XTest (hold), once the
        page has heard it let go."""
        hold(self.x_window(), name, seconds)
        wait_for(f"the page hearing the held {name} let go", lambda: any(key["type"] == "up" for key in self.heard()))

    def through_x(self, what, *names, keyups=1):
        """Keys typed through XTest into Chromium's window (xdotool's
        names), once the page has heard as many more keyups."""
        before = sum(key["type"] == "up" for key in self.heard())
        keys(self.x_window(), *names)
        wait_for(f"the page hearing {what}", lambda: sum(key["type"] == "up" for key in self.heard()) >= before + keyups)


class FrameTest(BrowserCase):
    """One tick of the program for each frame the browser displays."""

    def test_a_solve_takes_its_frames_exactly(self):
        self.run_at_start(STEPPED_FRAMES)
        self.open(page_url())
        wait_for("the program's first frame asked for",
                 lambda: self.driver.execute_script("return __step(0);"))

        def drawn():
            self.step(1)
            return self.picture().getbbox()
        wait_for("the first picture", drawn)
        first = self.steady_picture()
        self.keys("s")
        # The last frames drawn, so that the pictures compared are whole.
        self.step(SOLVE_FRAMES - 1 - 200, unseen=True)
        self.step(200)
        before_last = self.steady_picture()
        self.step(1)
        last = self.steady_picture()
        self.assertFalse(same(before_last, last),
                         f"{SOLVE_FRAMES - 1} frames after s the picture is already the last one: "
                         "the solve ended early, as if more than one tick ran a frame")
        self.assertFalse(same(first, last), "the solve moved nothing")
        self.step(100)
        self.assertTrue(same(self.steady_picture(), last),
                        f"the picture still moves 100 frames after frame {SOLVE_FRAMES}, the last landing: "
                        "ticks that do not follow the frames")


# How long a key is held: past the X server's repeat delay (660 ms here,
# then 25 repeats a second), for a dozen or so repeats, not so many that
# the eye leaves the scene.
HOLD = 1.2


class HeldKeyTest(SteppedCase):
    """A key held down, which the X server repeats: the page moves the eye
    as often as the key comes, as the desktop program does when held the
    same way on the same X server."""

    @classmethod
    def setUpClass(cls):
        # The native program first, before any browser window covers its own.
        program = subprocess.Popen([PROGRAM], stdout=subprocess.DEVNULL)
        try:
            window = find_window(PROGRAM_WINDOW, program)
            start = still_window(window, "the native program's first picture")
            cls.native_once = pressed(window, start, "x")
            keys(window, "X")
            wait_for("the native program's first picture back after x and X",
                     lambda: same(window_picture(window), start), every=0.1)
            hold(window, "x", HOLD)
            cls.native_held = changed(window, start, f"x held {HOLD} s")
        finally:
            stop(program)
        super().setUpClass()

    def test_a_held_key_moves_the_eye_as_often_as_it_repeats(self):
        self.assertFalse(same(self.native_held, self.native_once),
                         f"the native program: x held {HOLD} s moved the eye as one press does "
                         "(does this X server repeat keys? xset q)")
        self.fresh()
        self.held_through_x("x", HOLD)
        downs = [key for key in self.heard() if key["type"] == "down"]
        self.assertGreater(len(downs), 1, f"x held {HOLD} s: the page heard no repeat of it")
        self.assertEqual({key["key"] for key in downs}, {"x"}, "the keys heard while x was held")
        self.step(1)
        held = self.steady_picture(f"the picture after x held {HOLD} s")
        self.assertFalse(same(held, self.played("x")),
                         f"x held {HOLD} s, {len(downs)} keydowns, {len(downs) - 1} of them repeats: the eye "
                         "moved as one press does (are repeated keys dropped?)")
        self.assertTrue(same(held, self.played("x" * len(downs))),
                        f"x held {HOLD} s: the eye not where {len(downs)} presses of x, as many as it came, put it")


# Keys held with these are the browser's: (the modifier as the driver sends
# it, its name).
MODIFIERS = [(Keys.CONTROL, "Ctrl"), (Keys.ALT, "Alt"), (Keys.META, "Meta")]
# Characters beyond Latin-1, each with the key of the program that its low
# byte is: Lithuanian, Latin Extended and Cyrillic letters.
BEYOND_LATIN1 = {
    "\u0173": "s", "\u0178": "x", "\u0172": "r", "\u016a": "j", "\u046b": "k",
    "\u0458": "X", "\u0179": "y", "\u0159": "Y", "\u017a": "z", "\u015a": "Z",
}
# Characters within Latin-1 that are no key of the program: among them ý
# and Ý, which would be y and Y with their accent dropped.
LATIN1_NOT_KEYS = "\u00e9\u00df\u00fd\u00dd"
# Where every key of the program shows within the frames after it: at rest
# (s, the eye) and in a solve (r, j, k, the eye): what comes before the
# keys, and the frames after them.
STATES = {"at rest": ([], 100), "in a solve": (["s", 100], 100)}
SHOWS = {key: "in a solve" if key in "rjk" else "at rest" for key in "srjkxXyYzZ"}


class KeysThatAreNotTheProgramsTest(SteppedCase):
    """Keys that reach the program on the desktop as nothing: with Ctrl, Alt
    or Meta (the browser's: Ctrl+R reloads), and characters beyond Latin-1,
    which give GLUT no character; and those within it that are no key."""

    def taken(self):
        """The keydowns the page took from the browser, by name."""
        return [key["name"] for key in self.heard() if key["type"] == "down" and key["taken"]]

    def alone(self, state):
        """The picture of state's frames with no key among them."""
        if state not in self.pictures:
            before, after = STATES[state]
            self.pictures[state] = self.played(*before, after)
        return self.pictures[state]

    def setUp(self):
        self.pictures = {}

    def assertNothingDone(self, sent, what, states=STATES):
        """In each of the states, the keys that sent() sends leave the
        picture as the frames alone leave it; the keydowns the page took
        from the browser named, if not."""
        for state in states:
            with self.subTest(state=state, keys=what):
                before, after = STATES[state]
                alone = self.alone(state)
                # Played last, so that heard() and taken() are its page's.
                picture = self.played(*before, sent, after)
                self.assertTrue(same(picture, alone),
                                f"{what} {state} changed the picture; the page took {self.taken()}")

    def test_keys_with_ctrl_alt_or_meta_are_the_browsers(self):
        def sent():
            chain = ActionChains(self.driver)
            for modifier, _ in MODIFIERS:
                for key in "xsr":
                    chain.key_down(modifier).send_keys(key).key_up(modifier)
            chain.perform()
        self.assertNothingDone(sent, "x, s and r with Ctrl, Alt and Meta")
        combinations = [key for key in self.heard()
                        if key["type"] == "down" and key["modified"] and key["key"] in "xsr"]
        self.assertEqual(len(combinations), 3 * len(MODIFIERS), f"keydowns heard: {combinations}")
        taken = [key["name"] for key in combinations if key["taken"]]
        self.assertFalse(taken, f"keys with Ctrl, Alt or Meta taken from the browser: {taken}")

    def test_ctrl_r_reloads_the_page(self):
        self.fresh()
        self.driver.execute_script("window.__before_reload = true;")
        keys(self.x_window(), "ctrl+r")
        wait_for("Ctrl+R reloading the page: a new one, without what was set on the old one",
                 lambda: self.driver.execute_script("return window.__before_reload === undefined;"))

    def test_shift_keeps_its_meaning(self):
        # X pressed past the key handler, by the page's button for it.
        pressed_x = self.played(lambda: self.driver.execute_script(
            "document.querySelector('button[data-key=\"X\"]').click();"))
        self.assertFalse(same(pressed_x, self.played()), "the button X did not move the eye, to compare")
        self.fresh()
        self.through_x("Shift+x", "shift+x", keyups=2)
        self.step(1)
        self.assertTrue(same(self.steady_picture(), pressed_x), "Shift+x did otherwise than the button X")

    def test_characters_beyond_latin1_do_nothing(self):
        self.console()
        for char, key in BEYOND_LATIN1.items():
            state = SHOWS[key]
            what = f"{char} (U+{ord(char):04X}, whose low byte is the key {key})"
            before, after = STATES[state]
            with self.subTest(key=key):
                self.assertFalse(same(self.played(*before, key, after), self.alone(state)),
                                 f"the key {key} changed nothing {state} to compare")
            self.assertNothingDone(lambda: self.keys(char), what, [state])
            with self.subTest(char=char):
                heard = [down for down in self.heard() if down["type"] == "down" and down["key"] == char]
                self.assertEqual(len(heard), 1, f"{what} as the page heard it (event.key): {self.heard()}")
                self.assertFalse(heard[0]["taken"], f"{what} taken from the browser")
        said = [entry["message"] for entry in self.console()]
        self.assertFalse(said, "console lines after characters beyond Latin-1:\n" + "\n".join(said))

    def test_latin1_characters_that_are_not_keys_do_nothing(self):
        # Each on a page of its own, so that no two of them undo each other.
        for char in LATIN1_NOT_KEYS:
            self.assertNothingDone(lambda char=char: self.keys(char), f"the character {char} (U+{ord(char):04X})")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    PAGE, FOLDER, PROGRAM = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
