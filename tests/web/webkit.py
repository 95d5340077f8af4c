"""WebKit for the page's tests: WebKitGTK's MiniBrowser, driven by a
WebKitWebDriver of its own, and the test classes' ways to drive a browser
as WebKit's driver allows them.

Selenium 4.8 hands webdriver.WebKitGTK no environment, so the driver is
started here, with the DISPLAY of the tests' X server (and GDK_SCALE for a
screen of more device pixels a CSS pixel), on a port it picks itself, and
reached with webdriver.Remote. What the driver does otherwise than
Chromium's: an element's screenshot comes back wrong (its rows mirrored
about the viewport's middle, the rest black), so the canvas's picture is cut
from the viewport's; there is no CDP, so scripts that must run before the
page's go into a copy of the single file, ahead of its own; and it gives no
log of the requests or the console.
"""

import glob
import io
import os
import shutil
import subprocess
import tempfile

from PIL import Image
from selenium import webdriver
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput

import page_test
from web_helpers import stop, wait_for, windows

DRIVER = "/usr/bin/WebKitWebDriver"
# MiniBrowser lives in WebKitGTK's library folder, named by the machine's
# multiarch triplet and WebKitGTK's API (webkit2gtk-4.1 in Debian 12).
BROWSERS = sorted(glob.glob("/usr/lib/*/webkit*gtk-*/MiniBrowser"))
# The browser's window on the X server, by its class.
WINDOW_CLASS = "MiniBrowser"


def listening_port(process):
    """The loopback TCP port that process listens on, once it does: the
    local port of a listening socket in /proc/net/tcp whose inode is one of
    the process's descriptors."""
    def port():
        if process.poll() is not None:
            raise AssertionError(f"WebKitWebDriver ended with status {process.returncode} before it listened")
        inodes = set()
        for name in os.listdir(f"/proc/{process.pid}/fd"):
            try:
                target = os.readlink(f"/proc/{process.pid}/fd/{name}")
            except FileNotFoundError:
                continue
            if target.startswith("socket:["):
                inodes.add(target[len("socket:["):-1])
        with open(f"/proc/{process.pid}/net/tcp") as table:
            for line in table.readlines()[1:]:
                fields = line.split()
                # The local address, as IP:PORT in hexadecimal; 0A is LISTEN.
                if fields[3] == "0A" and fields[9] in inodes:
                    return int(fields[1].split(":")[1], 16)
        return None
    return wait_for("WebKitWebDriver listening", port)


class MiniBrowserOptions(webdriver.WebKitGTKOptions):
    """WebKitGTK's options without the "platform" of Selenium 4.8's defaults,
    which is no W3C capability and has every session warn of it."""

    @property
    def default_capabilities(self):
        return {"browserName": "MiniBrowser"}


def start_webkit(scale=None, webgl=True):
    """A MiniBrowser of its own on DISPLAY, with scale device pixels a CSS
    pixel if given and WebGL turned off if webgl is false, its window 800 x
    800 at the screen's top left: its driver, and what ends both."""
    if not BROWSERS:
        raise AssertionError("no MiniBrowser in /usr/lib/*/webkit*gtk-*/ (webkit2gtk-driver)")
    environment = dict(os.environ)
    if scale:
        environment["GDK_SCALE"] = str(scale)
    server = subprocess.Popen([DRIVER, "--port=0", "--host=127.0.0.1"], env=environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port = listening_port(server)
        options = MiniBrowserOptions()
        options.binary_location = BROWSERS[0]
        options.add_argument("--automation")
        if not webgl:
            options.add_argument("--enable-webgl=false")
        driver = webdriver.Remote(command_executor=f"http://127.0.0.1:{port}", options=options)
    except BaseException:
        stop(server)
        raise
    driver.set_script_timeout(60)
    driver.set_window_rect(0, 0, 800, 800)

    def quit_webkit():
        try:
            driver.quit()
        finally:
            stop(server)
    return driver, quit_webkit


def with_scripts(page, sources, folder):
    """A copy of the single page in folder, with the scripts' sources run
    first, ahead of the page's own: its path."""
    with open(page, encoding="utf-8") as original:
        text = original.read()
    head = "<head>\n"
    assert head in text, f"no {head!r} in {page}"
    scripts = "".join(f"<script>\n{source}\n</script>\n" for source in sources)
    copy = os.path.join(folder, os.path.basename(page))
    with open(copy, "w", encoding="utf-8") as scripted:
        scripted.write(text.replace(head, head + scripts, 1))
    return copy


class WebKit:
    """Put first among a test class's bases, before page_test's BrowserCase
    or a class of it: the class's tests run in WebKit, at scale device
    pixels a CSS pixel if given."""
    scale = None

    @classmethod
    def start_browser(cls):
        return start_webkit(cls.scale)

    @classmethod
    def run_at_start(cls, source):
        """The single page that page_url() names, for as long as the class
        runs, becomes a copy with source and the class's sources before it
        ahead of the page's scripts."""
        if "scripted" not in cls.__dict__:
            folder = tempfile.mkdtemp(prefix="tarnel-webkit-")
            cls.addClassCleanup(shutil.rmtree, folder)
            cls.addClassCleanup(setattr, page_test, "PAGE", page_test.PAGE)
            cls.scripted = (page_test.PAGE, folder, [])
        page, folder, sources = cls.scripted
        sources.append(source)
        page_test.PAGE = with_scripts(page, sources, folder)

    @classmethod
    def console(cls):
        """Nothing: WebKit's driver gives no log of the console."""
        return []

    @classmethod
    def requests(cls):
        """Nothing: WebKit's driver gives no log of the requests."""
        return []

    @classmethod
    def open(cls, url):
        cls.driver.get("about:blank")
        cls.driver.get(url)

    @classmethod
    def picture(cls):
        """The canvas's picture, cut from the viewport's at the screen's
        device pixels."""
        left, top, right, bottom, ratio = cls.driver.execute_script(
            "var box = document.getElementById('canvas').getBoundingClientRect();"
            "return [box.left, box.top, box.right, box.bottom, devicePixelRatio];")
        viewport = Image.open(io.BytesIO(cls.driver.get_screenshot_as_png())).convert("RGB")
        return viewport.crop(tuple(round(side * ratio) for side in (left, top, right, bottom)))

    @classmethod
    def x_window(cls):
        """MiniBrowser's window on the X server, for keys through XTest."""
        return wait_for("MiniBrowser's window", lambda: windows("--onlyvisible", "--class", WINDOW_CLASS))[0]

    def touch(self, x, y):
        """A finger's tap at (x, y) in the window, by a touch pointer's
        actions, which WebKitGTK hands the page as mouse events."""
        actions = ActionBuilder(self.driver, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        actions.pointer_action.move_to_location(x, y).pointer_down().pointer_up()
        actions.perform()
