#!/usr/bin/python3
"""The served folder as an installed web app, on private Xvfbs: in Chromium
driven by selenium, as page_test drives it, and offline in Firefox, as
firefox_test drives it.

Usage: app_test.py PAGE FOLDER PROGRAM PAGE_SCRIPT PAGE_BUILD... [-- unittest arguments]
  PAGE         the single tarnel.html, which plays from file://
  FOLDER       the folder for a web server, which is the app
  PROGRAM      the native Linux program, whose first picture the page's must match
  PAGE_SCRIPT  the build's script that writes the page and the folder
  PAGE_BUILD   the command that runs it, but for its -DBINARY_DIR, -DPROGRAM
               and -P: a second build of the folder comes from it
Environment: TARNEL_WEB_BROWSER (scripts/web-browser), for Firefox.

The app: its manifest and icons as Chromium reads them, the service worker's
cache and how it is named, the page offline (Chromium's HTTP cache turned
off) and in Firefox, an update to a second build, an install that fails, the
app's window on a desktop and on a phone (a Chromium --app window, whose
display-mode is standalone), the canvas's accessible name, and the single
file, which is no app.
"""

import contextlib
import hashlib
import io
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

from PIL import Image
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import firefox_test  # noqa: E402 (found beside this file)
import page_test  # noqa: E402
import screens_test  # noqa: E402
from page_test import SIZE, BrowserCase, page_url, web_server  # noqa: E402
from web_helpers import (changed, differences_in_squares, drawn_at_all, firefox, keys, native_picture,  # noqa: E402
                         pressed, same, start_xvfb, still_window, stop, wait_for)

FOLDER = PAGE_SCRIPT = None  # set from the command line
PAGE_BUILD = []

# What the canvas's accessible name says.
LABEL = "The Tower of Hanoi in 3-D: six coloured rings on three grey cones"
WORKER = "service-worker.js"
# The share of an icon's side that the middle circle of a maskable icon,
# which every mask keeps, spans.
SAFE_ZONE = 0.8

# Watches the page's calls to register a service worker: the URLs it asks
# for, and each state of the worker that the registration gives it.
WORKER_WATCH = """
window.__registered = [];
window.__workerStates = [];
if (navigator.serviceWorker) {
  var container = navigator.serviceWorker, register = container.register;
  container.register = function (url) {
    __registered.push(String(url));
    return register.apply(container, arguments).then(function (registration) {
      var worker = registration.installing || registration.waiting || registration.active;
      function note() { __workerStates.push(worker.state); }
      note();
      worker.addEventListener("statechange", note);
      return registration;
    });
  };
}
"""


def version():
    """The version, from the folder's name, tarnel-<version>-web."""
    return re.fullmatch(r"tarnel-(.+)-web", os.path.basename(os.path.normpath(FOLDER))).group(1)


def cache_name(folder, files):
    """The cache that a build's worker must fill, by its naming rule: the
    version, then the first 16 digits of the SHA-256 of what sha256sum
    prints for the files, in the order of their names."""
    listing = ""
    for name in sorted(files):
        with open(os.path.join(folder, name), "rb") as file:
            listing += f"{hashlib.sha256(file.read()).hexdigest()}  {name}\n"
    return f"tarnel-{version()}-{hashlib.sha256(listing.encode()).hexdigest()[:16]}"


def needed_files(folder):
    """What the page needs, which the worker must keep: the page, its script,
    its WebAssembly, the manifest and the icons the manifest names."""
    with open(os.path.join(folder, "tarnel.webmanifest")) as manifest:
        icons = [icon["src"] for icon in json.load(manifest)["icons"]]
    return ["tarnel.html", "tarnel.js", "tarnel.wasm", "tarnel.webmanifest"] + icons


def setUpModule():
    page_test.setUpModule()
    unittest.addModuleCleanup(page_test.tearDownModule)


class AppCase(BrowserCase):
    """A Chromium whose pages are watched as they register their worker."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WORKER_WATCH})

    @classmethod
    def promised(cls, expression):
        """What the promise of a script's expression gives, in the page."""
        return cls.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            f"Promise.resolve().then(function () {{ return {expression}; }})"
            ".then(done, function (error) { done('failed: ' + error); });")

    @classmethod
    def caches(cls):
        return cls.promised("caches.keys()")

    @classmethod
    def cached_urls(cls, name):
        return sorted(cls.promised(
            f"caches.open({json.dumps(name)}).then(c => c.keys()).then(r => r.map(q => q.url))"))

    @classmethod
    def worker_states(cls):
        return cls.driver.execute_script("return window.__workerStates || [];")

    @classmethod
    def visit(cls, url, worker="activated"):
        """Opens url, waits for its first picture and, but for None, for the
        worker it registers to reach that state."""
        cls.open(url)
        cls.steady_picture()
        if worker:
            wait_for(f"the page's service worker {worker}", lambda: worker in cls.worker_states(), seconds=60,
                     seen=cls.worker_states)

    def assertPlays(self, what):
        """The picture drawn, and the eye's key x changing it."""
        first = self.steady_picture(f"{what}: the first picture")
        self.keys("x")
        wait_for(f"{what}: the picture changed by x", lambda: not same(self.picture(), first), seconds=10)
        return first


class InstallTest(AppCase):
    """The folder as Chromium first meets it: what its manifest says, what
    it finds to install, and what the worker keeps."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.url = cls.enterClassContext(web_server(FOLDER))
        cls.visit(cls.url + "tarnel.html", worker=None)
        cls.installability = cls.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        cls.manifest = cls.driver.execute_cdp_cmd("Page.getAppManifest", {})
        # What the worker does is seen by the tests that need it.
        cls.not_activated = None
        try:
            wait_for("the page's service worker activated", lambda: "activated" in cls.worker_states(),
                     seconds=60, seen=cls.worker_states)
        except AssertionError as error:
            cls.not_activated = str(error)
        cls.first_controller = cls.driver.execute_script("return navigator.serviceWorker.controller;")
        cls.driver.refresh()
        cls.steady_picture()
        cls.controller = cls.driver.execute_script(
            "var c = navigator.serviceWorker.controller; return c && c.scriptURL;")

    def test_installable(self):
        self.assertEqual(self.installability["installabilityErrors"], [], "Chromium's reasons not to install the app")

    def test_manifest(self):
        manifest = self.manifest
        self.assertEqual(manifest["url"], self.url + "tarnel.webmanifest", "the manifest the page links")
        self.assertEqual(manifest["errors"], [], "the manifest's errors")
        read = manifest["manifest"]
        for field, value in {"name": "tarnel", "display": "kStandalone", "startUrl": self.url + "tarnel.html",
                             "backgroundColor": "rgba(0,0,0,1)", "themeColor": "rgba(0,0,0,1)"}.items():
            with self.subTest(field=field):
                self.assertEqual(read.get(field), value, f"the manifest's {field}, as Chromium reads it")
        # What Chromium's reading leaves out, from the manifest as served.
        served = json.loads(manifest["data"])
        self.assertEqual(served.get("short_name"), "tarnel", "the manifest's short_name")
        self.assertIn("Tower of Hanoi in 3-D", read.get("description", ""), "the manifest's description")
        self.assertNotIn("\n", read["description"], "the description: more than one line")

        icons = served["icons"]
        self.assertEqual(len(icons), len(read["icons"]), "icons that Chromium left out")
        sizes = set()
        for icon in icons:
            with self.subTest(icon=icon["src"]):
                with urllib.request.urlopen(self.url + icon["src"], timeout=30) as answer:
                    picture = Image.open(io.BytesIO(answer.read()))
                self.assertEqual(f"{picture.width}x{picture.height}", icon["sizes"],
                                 f"{icon['src']} served at another size than the manifest names")
                sizes.add(icon["sizes"])
                if "maskable" in icon.get("purpose", "").split():
                    self.assertInsideSafeZone(picture.convert("RGBA"), icon["src"])
        self.assertTrue({"192x192", "512x512"} <= sizes, f"icon sizes {sizes}")
        self.assertEqual(sum("maskable" in icon.get("purpose", "") for icon in icons), 1, "maskable icons")

    def assertInsideSafeZone(self, picture, what):
        """A maskable icon: opaque, one colour outside the middle circle, and
        its picture, inside it, more than half the side across."""
        side = picture.width
        pixels = picture.load()
        background = pixels[0, 0]
        radius = SAFE_ZONE * side / 2
        outside = []
        drawn = []
        for y in range(side):
            for x in range(side):
                pixel = pixels[x, y]
                self.assertEqual(pixel[3], 255, f"{what}: a pixel not opaque at {x}, {y}")
                if pixel != background:
                    drawn.append(x)
                    if math.hypot(x + 0.5 - side / 2, y + 0.5 - side / 2) > radius:
                        outside.append((x, y))
        self.assertEqual(outside[:5], [], f"{what}: {len(outside)} pixels of the picture outside the circle "
                         f"of radius {radius} that every mask keeps")
        self.assertGreater(max(drawn) - min(drawn), side / 2, f"{what}: the picture across")

    def test_the_worker_keeps_every_file_in_a_cache_named_by_the_build(self):
        self.assertIsNone(self.not_activated)
        files = needed_files(FOLDER)
        self.assertEqual(self.caches(), [cache_name(FOLDER, files)], "the caches")
        self.assertEqual(self.cached_urls(self.caches()[0]), sorted(self.url + name for name in files),
                         "the files cached")

    def test_a_worker_controls_the_page_after_one_reload(self):
        self.assertIsNone(self.not_activated)
        self.assertIsNone(self.first_controller, "a worker controls the first visit")
        self.assertEqual(self.controller, self.url + WORKER, "the worker controlling the page after a reload")


class OfflineTest(screens_test.NativeLike, AppCase):
    """The page once the server has stopped, with Chromium's HTTP cache off,
    so that only the worker's cache can answer."""

    @classmethod
    def setUpClass(cls):
        # Grabbed before any browser opens, so that no other window covers
        # the native one; held against as screens_test holds its pictures.
        screens_test.natives[SIZE] = native_picture(page_test.PROGRAM)
        super().setUpClass()
        with web_server(FOLDER) as url:
            cls.url = url + "tarnel.html"
            cls.visit(cls.url)
            cls.online = cls.steady_picture()
        cls.driver.execute_cdp_cmd("Network.enable", {})
        cls.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        cls.not_loaded = None
        try:
            cls.open(cls.url)
        except WebDriverException as error:
            cls.not_loaded = f"the page offline, not answered by its worker: {error.msg}"

    def setUp(self):
        self.assertIsNone(self.not_loaded)

    def test_first_picture_as_online_and_as_the_native_window(self):
        with self.assertRaises(urllib.error.URLError, msg="the server still answers"):
            urllib.request.urlopen(self.url, timeout=10)
        picture = self.steady_picture("the first picture offline")
        self.assertTrue(same(picture, self.online), "the first picture offline: not the one online")
        self.assertLikeNative(picture, "the first picture offline")

    def test_keys_s_and_x(self):
        first = self.assertPlays("offline")
        self.keys("X")
        wait_for("offline: the first picture back after X", lambda: same(self.picture(), first), seconds=10)
        self.keys("s")
        wait_for("offline: the solve started by s", lambda: not same(self.picture(), first), seconds=10)


class UpdateTest(AppCase):
    """A second build, with a changed script, served in the place of the
    first: the first visit with it online still runs the first build and
    has its worker replace the first build's cache, and no other program's;
    the next visit runs the second. The browser's HTTP cache is off, so that
    what keeps the first build running is the worker's store alone."""

    MARK = "tarnelSecondBuild"
    OTHERS = "another-program"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        work = tempfile.mkdtemp(prefix="tarnel-update-")
        cls.addClassCleanup(shutil.rmtree, work)
        program = os.path.join(work, "program")
        os.mkdir(program)
        build = os.path.dirname(os.path.normpath(FOLDER))
        for name in ("tarnel.js", "tarnel.wasm"):
            shutil.copy(os.path.join(FOLDER, name), program)
        with open(os.path.join(program, "tarnel.js"), "a") as script:
            script.write(f"\nvar {cls.MARK} = true;\n")
        second = os.path.join(work, "second")
        subprocess.run(PAGE_BUILD + [f"-DBINARY_DIR={second}", f"-DPROGRAM={program}/tarnel.js", "-P", PAGE_SCRIPT],
                       check=True, timeout=120, stdout=subprocess.DEVNULL, cwd=build)
        cls.second = os.path.join(second, os.path.basename(os.path.normpath(FOLDER)))
        # The server serves served/app, a link to one build or the other.
        served = os.path.join(work, "served")
        os.mkdir(served)
        cls.link = os.path.join(served, "app")
        os.symlink(os.path.abspath(FOLDER), cls.link)
        cls.url = cls.enterClassContext(web_server(served)) + "app/tarnel.html"
        # The browser's HTTP cache would answer the first build's files on
        # its own, as if the worker had: off, only the worker can.
        cls.driver.execute_cdp_cmd("Network.enable", {})
        cls.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})

    def serve(self, folder):
        os.symlink(folder, self.link + ".new")
        os.replace(self.link + ".new", self.link)

    def second_build_runs(self):
        return self.driver.execute_script(f"return typeof {self.MARK} !== 'undefined';")

    def test_the_visit_after_the_first_online_runs_the_new_build(self):
        first_cache = cache_name(FOLDER, needed_files(FOLDER))
        second_cache = cache_name(self.second, needed_files(self.second))
        self.assertNotEqual(first_cache, second_cache, "the second build's cache named as the first's")
        self.visit(self.url)
        self.assertEqual(self.caches(), [first_cache], "the caches after the first build's visit")
        # A cache of another program on the same server, which the update
        # leaves alone.
        self.promised(f"caches.open({json.dumps(self.OTHERS)})"
                      ".then(c => c.put('other', new Response('other')))")

        self.serve(self.second)
        self.visit(self.url, worker=None)
        self.assertFalse(self.second_build_runs(), "the second build ran at once, before its worker stored it")
        updated = sorted([second_cache, self.OTHERS])
        wait_for("the second build's cache in the place of the first's, another program's kept",
                 lambda: sorted(self.caches()) == updated, seconds=60, seen=self.caches)

        self.visit(self.url, worker=None)
        self.assertTrue(self.second_build_runs(), "the visit after the update: the second build's script not seen")
        self.assertEqual(sorted(self.caches()), updated, "the caches once the second build runs")
        self.assertPlays("the second build")


class FailedInstallTest(AppCase):
    """A folder one of whose files answers 404: the worker is not installed,
    nothing is stored, and the page plays from the network."""

    def test_a_missing_file_fails_the_install(self):
        work = tempfile.mkdtemp(prefix="tarnel-broken-")
        self.addCleanup(shutil.rmtree, work)
        broken = os.path.join(work, "broken")
        shutil.copytree(FOLDER, broken)
        os.remove(os.path.join(broken, "tarnel-maskable.png"))
        url = self.enterContext(web_server(work)) + "broken/tarnel.html"
        self.visit(url, worker="redundant")
        self.assertNotIn("activated", self.worker_states(), "a worker activated without all its files")
        self.assertEqual(self.caches(), [], "caches left by the failed install")
        self.assertEqual(self.promised("navigator.serviceWorker.getRegistrations()"), [],
                         "a registration left by the failed install")
        self.assertPlays("after the failed install")


class AccessibleNameTest(AppCase):
    """The canvas as Chromium's accessibility tree gives it to a screen
    reader, in the single file and in the folder."""

    def test_the_canvas_is_an_image_with_a_name(self):
        with web_server(FOLDER) as url:
            for way, address in {"file": page_url(), "http": url + "tarnel.html"}.items():
                with self.subTest(way=way):
                    self.open(address)
                    self.steady_picture()
                    document = self.driver.execute_cdp_cmd("DOM.getDocument", {})["root"]["nodeId"]
                    canvas = self.driver.execute_cdp_cmd("DOM.querySelector",
                                                         {"nodeId": document, "selector": "canvas"})["nodeId"]
                    node = self.driver.execute_cdp_cmd("Accessibility.getPartialAXTree",
                                                       {"nodeId": canvas, "fetchRelatives": False})["nodes"][0]
                    self.assertEqual(node["role"]["value"], "image", f"{way}: the canvas's role")
                    self.assertEqual(node.get("name", {}).get("value"), LABEL, f"{way}: the canvas's name")


class SingleFileTest(AppCase):
    """The single file from file:// is no app: no worker, no manifest and
    nothing said in the console."""

    def test_no_worker_no_manifest_no_console_line(self):
        self.open(page_url())
        self.assertPlays("the single file")
        self.assertEqual(self.driver.execute_script("return __registered;"), [], "workers registered")
        manifest = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual((manifest["url"], manifest["errors"]), ("", []), "a manifest, and its errors")
        said = [f"{entry['level']}: {entry['message']}" for entry in self.driver.get_log("browser")]
        self.assertEqual(said, [], "console lines")


class AppWindowTest(BrowserCase):
    """The served page in an app's window on a desktop, as Chromium opens an
    installed app: the canvas alone fills it."""

    @classmethod
    def setUpClass(cls):
        cls.url = cls.enterClassContext(web_server(FOLDER)) + "tarnel.html"
        cls.chromium_flags = (f"--app={cls.url}",)
        super().setUpClass()

    def test_the_canvas_fills_the_window(self):
        wait_for("the app's page", lambda: self.driver.current_url == self.url, seen=lambda: self.driver.current_url)
        self.steady_picture()
        self.assertTrue(self.driver.execute_script("return matchMedia('(display-mode: standalone)').matches;"),
                        "the window's display-mode: not standalone")

        def filled():
            sizes = self.sizes()
            return sizes["buffer"] == sizes["window"] == sizes["css"] != [SIZE, SIZE]
        wait_for("the canvas filling the app's window, buffer and CSS alike", filled, seconds=10, seen=self.sizes)
        for hidden in ("keys", "controls", "fill"):
            self.assertFalse(self.driver.find_element(By.ID, hidden).is_displayed(), f"#{hidden} shown")
        # On a desktop the app fills its window whatever its shape: held
        # upright is a phone's reason to keep the buttons, not a window's.
        self.driver.set_window_size(500, 800)
        wait_for("the canvas filling the app's window made taller than wide", filled, seconds=10, seen=self.sizes)


class PhoneAppTest(screens_test.PhoneTest):
    """The page as an app on a phone: held upright, its buttons under a
    canvas the phone's width, as in the browser; turned sideways, the canvas
    alone fills the screen. Of the phone's tests, the buttons'."""
    test_a_tap_is_its_key = test_solve_by_taps = test_keyboard_on_the_buttons = None

    @classmethod
    def setUpClass(cls):
        cls.chromium_flags = (f"--app={page_url()}",)
        super().setUpClass()

    def turn(self, width, height):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": screens_test.PHONE_RATIO, "mobile": True})

    def test_standalone(self):
        self.assertTrue(self.driver.execute_script("return matchMedia('(display-mode: standalone)').matches;"),
                        "the window's display-mode: not standalone")

    def test_turned_sideways_the_canvas_fills_the_screen(self):
        self.fresh()
        self.addCleanup(self.turn, screens_test.PHONE_WIDTH, 844)
        self.turn(844, screens_test.PHONE_WIDTH)

        def filled():
            sizes = self.sizes()
            screen = [844, screens_test.PHONE_WIDTH]
            return (sizes["css"] == sizes["window"] == screen
                    and sizes["buffer"] == [side * screens_test.PHONE_RATIO for side in screen])
        wait_for("sideways: the canvas filling the screen", filled, seconds=10, seen=self.sizes)
        self.assertFalse(self.button("s").is_displayed(), "sideways: the buttons shown")
        self.turn(screens_test.PHONE_WIDTH, 844)
        wait_for("upright again: the canvas the phone's width",
                 lambda: self.sizes()["css"] == [screens_test.PHONE_WIDTH] * 2, seconds=10, seen=self.sizes)
        self.assertTrue(self.button("s").is_displayed(), "upright again: the buttons hidden")


class FirefoxOfflineTest(unittest.TestCase):
    """Firefox ESR, driven from outside as firefox_test drives it: the page
    served, then, the server stopped, reloaded: its first picture, from the
    worker's cache. The eye is moved first, so that a picture after a
    reload that did not happen would not be the first."""

    def test_first_picture_offline_after_one_visit(self):
        display = os.environ["DISPLAY"]
        self.addCleanup(os.environ.__setitem__, "DISPLAY", display)
        # A screen the size of Firefox's window, as firefox_test's: with
        # ?fill in kiosk mode, the canvas is the window.
        self.addCleanup(stop, start_xvfb(*firefox_test.SIZE))
        native = native_picture(page_test.PROGRAM)

        # web-browser makes the browser's profile in TMPDIR: there Firefox
        # writes the workers it has registered, once they are active.
        profiles = tempfile.mkdtemp(prefix="tarnel-profiles-")
        self.addCleanup(shutil.rmtree, profiles, ignore_errors=True)
        registered = []

        def worker_registered():
            registered[:] = []
            for profile in os.listdir(profiles):
                with contextlib.suppress(OSError), open(os.path.join(profiles, profile, "serviceworker.txt")) as file:
                    registered.append(file.read())
            return any(WORKER in text for text in registered)

        with web_server(FOLDER) as url:
            window = self.enterContext(firefox(os.environ["TARNEL_WEB_BROWSER"], url + "tarnel.html?fill",
                                               profiles=profiles))
            online = still_window(window, "Firefox's first picture online")
            wait_for("Firefox's record of the page's service worker", worker_registered, seconds=60,
                     seen=lambda: registered)
        moved = pressed(window, online, "x")
        keys(window, "F5")
        # Any picture that stands still, the browser's page for one that
        # did not load too: the comparison below tells which it is.
        offline = changed(window, moved, "F5 offline", drawn=drawn_at_all)
        rounded, edge, off_edge, largest = differences_in_squares(offline, native)
        measured = (f"Firefox offline after one visit, against the native window (far off everywhere: not the "
                    f"page, but the browser's page for one that did not load): {rounded} pixels one step off, "
                    f"{edge} on a silhouette and {off_edge} elsewhere further off; largest difference (red, "
                    f"green, blue) {largest}")
        most_rounded, most_edge, largest_allowed = firefox_test.TOLERANCE["first picture"]
        self.assertEqual(off_edge, 0, measured)
        self.assertLessEqual(edge, most_edge, measured)
        self.assertLessEqual(rounded, most_rounded, measured)
        self.assertLessEqual(max(largest), largest_allowed, measured)
        self.assertTrue(same(offline, online), "Firefox's first picture offline: not the one online")


if __name__ == "__main__":
    arguments, _, unittest_arguments = sys.argv[1:], None, []
    if "--" in arguments:
        unittest_arguments = arguments[arguments.index("--") + 1:]
        arguments = arguments[:arguments.index("--")]
    if len(arguments) < 5:
        sys.exit(__doc__)
    page_test.PAGE, FOLDER, page_test.PROGRAM, PAGE_SCRIPT = arguments[:4]
    PAGE_BUILD = arguments[4:]
    unittest.main(argv=sys.argv[:1] + unittest_arguments)
