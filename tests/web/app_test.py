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

The app, served at a server's root and under a path beside another site:
its manifest and icons as Chromium reads them, the service worker's cache
and how it is named, the page offline (Chromium's HTTP cache turned off) and
in Firefox; an update to a second build, with the HTTP cache off and behind
a server that lets every file be cached for an hour; an install that fails,
the app's window on a desktop and on a phone (a Chromium --app window, whose
display-mode is standalone), the canvas's accessible name, and the single
file, which is no app.
"""

import contextlib
import functools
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
                         page_with_signals, pressed, same, start_xvfb, still_window, stop, wait_for)

FOLDER = PAGE_SCRIPT = None  # set from the command line
PAGE_BUILD = []

# What the canvas's accessible name says.
LABEL = "The Tower of Hanoi in 3-D: six coloured rings on three grey cones"
WORKER = "service-worker.js"
# Where a site beside other pages holds the app: the server's root is
# another site's, which has nothing of the app's.
PATH = "games/tarnel/"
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


def digest(folder, name):
    """The SHA-256 of a file in folder, in hexadecimal."""
    with open(os.path.join(folder, name), "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def cache_name(folder, files):
    """The cache that a build's worker must fill, by its naming rule: the
    version, then the first 16 digits of the SHA-256 of what sha256sum
    prints for the files, in the order of their names."""
    listing = "".join(f"{digest(folder, name)}  {name}\n" for name in sorted(files))
    return f"tarnel-{version()}-{hashlib.sha256(listing.encode()).hexdigest()[:16]}"


def needed_files(folder):
    """What the page needs, which the worker must keep: the page, its script,
    its WebAssembly, the manifest, the icons the manifest names and the one
    the page links for iOS's home screen."""
    with open(os.path.join(folder, "tarnel.webmanifest")) as manifest:
        icons = [icon["src"] for icon in json.load(manifest)["icons"]]
    with open(os.path.join(folder, "tarnel.html"), encoding="utf-8") as page:
        icons += re.findall(r'<link rel="apple-touch-icon" href="([^"]+)">', page.read())
    return ["tarnel.html", "tarnel.js", "tarnel.wasm", "tarnel.webmanifest"] + icons


@contextlib.contextmanager
def app_server(folder, path=""):
    """A web server for the app's folder at path on it: at its root, or
    under the path, its root then another site's page alone; the folder's
    URL."""
    if not path:
        with web_server(folder) as url:
            yield url
        return
    site = tempfile.mkdtemp(prefix="tarnel-site-")
    try:
        with open(os.path.join(site, "index.html"), "w") as page:
            page.write("<!DOCTYPE html><title>another site</title><p>Not tarnel.\n")
        place = os.path.join(site, path.rstrip("/"))
        os.makedirs(os.path.dirname(place))
        os.symlink(os.path.abspath(folder), place)
        with web_server(site) as url:
            yield url + path
    finally:
        shutil.rmtree(site)


# What the second build's script defines, which the first's does not.
MARK = "tarnelSecondBuild"
# A custom section, which no program reads, added to the end of the second
# build's WebAssembly: its id 0, its size, its name's length and its name
# (each length fits in one byte of LEB128).
SECTION_NAME = b"tarnel-second-build"
SECOND_SECTION = bytes([0, 1 + len(SECTION_NAME), len(SECTION_NAME)]) + SECTION_NAME


@functools.cache
def second_build():
    """A second build of the folder, written once by the page's script from
    the first build's program, its script and its WebAssembly each changed
    as MARK and SECOND_SECTION say; the folder."""
    work = tempfile.mkdtemp(prefix="tarnel-update-")
    unittest.addModuleCleanup(shutil.rmtree, work)
    program = os.path.join(work, "program")
    os.mkdir(program)
    for name in ("tarnel.js", "tarnel.wasm"):
        shutil.copy(os.path.join(FOLDER, name), program)
    with open(os.path.join(program, "tarnel.js"), "a") as script:
        script.write(f"\nvar {MARK} = true;\n")
    with open(os.path.join(program, "tarnel.wasm"), "ab") as wasm:
        wasm.write(SECOND_SECTION)
    second = os.path.join(work, "second")
    subprocess.run(PAGE_BUILD + [f"-DBINARY_DIR={second}", f"-DPROGRAM={program}/tarnel.js", "-P", PAGE_SCRIPT],
                   check=True, timeout=120, stdout=subprocess.DEVNULL, cwd=os.path.dirname(os.path.normpath(FOLDER)))
    return os.path.join(second, os.path.basename(os.path.normpath(FOLDER)))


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
    def controlling_worker(cls):
        """The script URL of the worker that controls the page, or None."""
        return cls.driver.execute_script("var c = navigator.serviceWorker.controller; return c && c.scriptURL;")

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

    def assertSaverMode(self, what, first):
        """The page in saver mode: the canvas alone over the window, with no
        text, and its solve begun after the first rest, 2 s at 60 frames a
        second."""
        sizes = self.driver.execute_script(
            "return [innerWidth, innerHeight, document.getElementById('canvas').getBoundingClientRect().width,"
            "        document.body.innerText.trim()];")
        self.assertEqual(sizes[2], sizes[0], f"{what}: the canvas not as wide as the window")
        self.assertEqual(sizes[3], "", f"{what}: text on the page")
        wait_for(f"{what}: the solve begun", lambda: not same(self.picture(), first), seconds=30)

    def assertPlays(self, what):
        """The picture drawn, and the eye's key x changing it."""
        first = self.steady_picture(f"{what}: the first picture")
        self.keys("x")
        wait_for(f"{what}: the picture changed by x", lambda: not same(self.picture(), first), seconds=10)
        return first


class InstallTest(AppCase):
    """The folder as Chromium first meets it, served at the server's root:
    what its manifest says, what it finds to install, and what the worker
    keeps."""
    path = ""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.url = cls.enterClassContext(app_server(FOLDER, cls.path))
        cls.visit(cls.url + "tarnel.html", worker=None)
        cls.registered = cls.driver.execute_script(
            "return __registered.map(function (url) { return new URL(url, location.href).href; });")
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
        cls.controller = cls.controlling_worker()

    def test_installable(self):
        self.assertEqual(self.installability["installabilityErrors"], [], "Chromium's reasons not to install the app")

    def test_manifest(self):
        manifest = self.manifest
        self.assertEqual(manifest["url"], self.url + "tarnel.webmanifest", "the manifest the page links")
        self.assertEqual(manifest["errors"], [], "the manifest's errors")
        read = manifest["manifest"]
        # The scope, which the manifest leaves out, is the start URL's folder:
        # the app's, not the server's root.
        for field, value in {"name": "tarnel", "display": "kStandalone", "startUrl": self.url + "tarnel.html",
                             "scope": self.url, "backgroundColor": "rgba(0,0,0,1)",
                             "themeColor": "rgba(0,0,0,1)"}.items():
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

    def test_home_screen_icon(self):
        # iOS takes the apple-touch-icon as a square of 180 pixels, fills
        # what is transparent with black, and rounds its corners, each by a
        # radius of some 22 % of the side: an opaque icon, its picture clear
        # of those corners.
        link = self.driver.execute_script("return document.querySelector('link[rel=apple-touch-icon]').href;")
        self.assertEqual(link, self.url + page_test.HOME_SCREEN_ICON, "the apple-touch-icon linked")
        with urllib.request.urlopen(link, timeout=30) as answer:
            picture = Image.open(io.BytesIO(answer.read())).convert("RGBA")
        self.assertEqual(picture.size, (180, 180), "the apple-touch-icon's size")
        pixels = picture.load()
        background = pixels[0, 0]
        self.assertEqual(background, (0, 0, 0, 255), "the apple-touch-icon's background: not the scene's black")
        radius = 0.225 * picture.width
        cut = []
        drawn = []
        for y in range(picture.height):
            for x in range(picture.width):
                pixel = pixels[x, y]
                self.assertEqual(pixel[3], 255, f"the apple-touch-icon: a pixel not opaque at {x}, {y}")
                if pixel == background:
                    continue
                drawn.append(x)
                # The nearest corner's circle, and whether the pixel lies
                # beyond it, in the corner that iOS cuts away.
                u = min(x + 0.5, picture.width - x - 0.5)
                v = min(y + 0.5, picture.height - y - 0.5)
                if u < radius and v < radius and math.hypot(radius - u, radius - v) > radius:
                    cut.append((x, y))
        self.assertEqual(cut[:5], [], f"the apple-touch-icon: {len(cut)} pixels of the picture in the rounded corners")
        self.assertGreater(max(drawn) - min(drawn), picture.width / 2, "the apple-touch-icon's picture across")

    def test_the_screen_saver_shortcut_opens_saver_mode(self):
        shortcuts = self.manifest["manifest"].get("shortcuts", [])
        self.assertEqual([(shortcut["name"], shortcut["url"]) for shortcut in shortcuts],
                         [("Screen saver", self.url + "tarnel.html?saver")],
                         "the manifest's shortcuts, as Chromium reads them")
        self.open(shortcuts[0]["url"])
        first = self.steady_picture("the shortcut's page")
        self.assertSaverMode("the shortcut's page", first)


        self.assertIsNone(self.not_activated)
        files = needed_files(FOLDER)
        self.assertEqual(self.caches(), [cache_name(FOLDER, files)], "the caches")
        self.assertEqual(self.cached_urls(self.caches()[0]), sorted(self.url + name for name in files),
                         "the files cached")

    def test_a_worker_controls_the_page_after_one_reload(self):
        self.assertEqual(self.registered, [self.url + WORKER], "the service worker the page registers")
        self.assertIsNone(self.not_activated)
        self.assertIsNone(self.first_controller, "a worker controls the first visit")
        self.assertEqual(self.controller, self.url + WORKER, "the worker controlling the page after a reload")


class InstallUnderAPathTest(InstallTest):
    """The folder as Chromium first meets it under a path, as a site beside
    other pages serves it."""
    path = PATH


class OfflineTest(screens_test.NativeLike, AppCase):
    """The page once the server that served it at its root has stopped, with
    Chromium's HTTP cache off, so that only the worker's cache can answer."""
    path = ""

    @classmethod
    def setUpClass(cls):
        # Grabbed before any browser opens, so that no other window covers
        # the native one; held against as screens_test holds its pictures.
        if SIZE not in screens_test.natives:
            screens_test.natives[SIZE] = native_picture(page_test.PROGRAM)
        super().setUpClass()
        with app_server(FOLDER, cls.path) as url:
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

    def test_saver_mode(self):
        self.open(self.url + "?saver")
        self.assertTrue(self.driver.find_elements(By.ID, "canvas"),
                        "saver mode offline: not the page (did the worker not answer tarnel.html?saver?)")
        self.assertSaverMode("saver mode offline", self.steady_picture("saver mode offline"))

    def test_keys_s_and_x(self):
        first = self.assertPlays("offline")
        self.keys("X")
        wait_for("offline: the first picture back after X", lambda: same(self.picture(), first), seconds=10)
        self.keys("s")
        wait_for("offline: the solve started by s", lambda: not same(self.picture(), first), seconds=10)


class OfflineUnderAPathTest(OfflineTest):
    """Offline, the page that a server served under a path."""
    path = PATH


class UpdateCase(AppCase):
    """The first build served from served/app, a link that the second build
    replaces, by a server that sends the class's headers; the server stops
    when server_stack closes."""
    headers = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.second = second_build()
        served = tempfile.mkdtemp(prefix="tarnel-served-")
        cls.addClassCleanup(shutil.rmtree, served)
        cls.link = os.path.join(served, "app")
        os.symlink(os.path.abspath(FOLDER), cls.link)
        cls.server_stack = contextlib.ExitStack()
        cls.addClassCleanup(cls.server_stack.close)
        cls.url = cls.server_stack.enter_context(web_server(served, cls.headers)) + "app/tarnel.html"

    def serve(self, folder):
        os.symlink(folder, self.link + ".new")
        os.replace(self.link + ".new", self.link)

    def second_build_runs(self):
        return self.driver.execute_script(f"return typeof {MARK} !== 'undefined';")


class UpdateTest(UpdateCase):
    """A second build, with a changed script and WebAssembly, served in the
    place of the first: the first visit with it online still runs the first
    build and has its worker replace the first build's cache, and no other
    program's; the next visit runs the second. The browser's HTTP cache is
    off, so that what keeps the first build running is the worker's store
    alone."""

    OTHERS = "another-program"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The browser's HTTP cache would answer the first build's files on
        # its own, as if the worker had: off, only the worker can.
        cls.driver.execute_cdp_cmd("Network.enable", {})
        cls.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})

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


class UpdateBehindAnHttpCacheTest(UpdateCase):
    """The update from a server that lets every file be cached for an hour,
    as many servers and CDNs do, with the browser's HTTP cache on: the
    second build's worker stores the second build's files, not the first's
    that the HTTP cache still holds, and offline the page runs the second
    build."""
    headers = {"Cache-Control": "max-age=3600"}

    @classmethod
    def cached_digests(cls, name):
        """The SHA-256 of each file in the cache name, in hexadecimal, by
        its URL."""
        return dict(cls.promised(
            f"caches.open({json.dumps(name)}).then(function (cache) {{"
            "  return cache.keys().then(function (requests) {"
            "    return Promise.all(requests.map(function (request) {"
            "      return cache.match(request).then(answer => answer.arrayBuffer())"
            "        .then(body => crypto.subtle.digest('SHA-256', body))"
            "        .then(sum => [request.url, Array.from(new Uint8Array(sum),"
            "                                              byte => byte.toString(16).padStart(2, '0')).join('')]);"
            "    }));"
            "  });"
            "})"))

    def test_the_second_build_s_worker_stores_the_second_build_s_files(self):
        files = needed_files(self.second)
        second_cache = cache_name(self.second, files)
        self.visit(self.url)
        self.serve(self.second)
        self.visit(self.url, worker=None)
        wait_for("the second build's cache in the place of the first's", lambda: self.caches() == [second_cache],
                 seconds=60, seen=self.caches)

        cached = self.cached_digests(second_cache)
        folder_url = self.url.rsplit("/", 1)[0] + "/"
        stale = []
        for name in files:
            kept = cached.get(folder_url + name)
            if kept != digest(self.second, name):
                whose = {None: "missing", digest(FOLDER, name): "the first build's"}.get(kept, "neither build's")
                stale.append(f"{name}: {whose}")
        self.assertEqual(stale, [], "files in the second build's cache that are not the second build's")

        self.server_stack.close()
        self.visit(self.url, worker=None)
        self.assertEqual(self.controlling_worker(), folder_url + WORKER,
                         "offline after the update: the worker controlling the page")
        self.assertTrue(self.second_build_runs(), "offline after the update: the second build's script not seen")
        self.assertPlays("offline, the second build")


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

        # The folder with a page that can be shown to have the keyboard
        # before x is typed into it.
        served = os.path.join(tempfile.mkdtemp(prefix="tarnel-served-"), "served")
        self.addCleanup(shutil.rmtree, os.path.dirname(served))
        shutil.copytree(FOLDER, served)
        page_with_signals(os.path.join(FOLDER, "tarnel.html"), served)
        with web_server(served) as url:
            window = self.enterContext(firefox(os.environ["TARNEL_WEB_BROWSER"], url + "tarnel.html?fill",
                                               profiles=profiles, keyboard=True))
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
