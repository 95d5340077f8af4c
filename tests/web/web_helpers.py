"""What the web tests share: a private X server, waits on a condition, the
windows on it and their pictures, a picture once it stands still, Firefox
opened on a page that can be shown to have the keyboard, and how a picture
differs from the native program's.

Every wait here is on a condition, with a limit generous enough for a loaded
machine of two cores, and says what it waited for when it gives up.
"""

import collections
import contextlib
import io
import os
import select
import signal
import subprocess
import time

from PIL import Image, ImageChops

BACKGROUND = (0, 0, 0)
FIREFOX_WINDOW = "^tarnel — Mozilla Firefox$"
PROGRAM_WINDOW = "^tarnel$"
# How long a window's picture must stay the same to count as standing
# still: a browser may show a frame some while after the page drew it, and
# two pictures taken a moment apart can both be an older one.
STILL_FOR = 0.5

# The key that PAGE_SIGNALS listens for, which neither the program nor the
# browser does anything with, and what it then makes the page's title,
# which the window's name shows.
PROBE_KEY = "Shift"
KEYBOARD_TITLE = "tarnel has the keyboard"
# Before the page's own scripts, for a test that has no driver in the
# browser and hears from the page by its title alone (Firefox's): the
# title when the page hears the probe key; and __titleWhenShown(text),
# which sets the title only once the browser has shown what the page has
# drawn so far. The browser paints the page in its next frame and hands
# that to its compositor, which shows it later; the title goes its own way
# to the window's name, at once. So the title waits for the third of the
# browser's own frames (kept before a test's script may replace
# requestAnimationFrame), which gives the compositor two frames to show the
# first; a still picture, which the test waits for then, covers a slower
# one.
PAGE_SIGNALS = """
(function () {
  var frame = window.requestAnimationFrame.bind(window), latest = 0;
  window.__titleWhenShown = function (text) {
    var mine = ++latest, left = 3;
    function next() {
      if (mine != latest) return;
      if (--left) frame(next);
      else document.title = text;
    }
    frame(next);
  };
  addEventListener("keydown", function (event) {
    if (event.key == "%s") document.title = "%s";
  }, true);
})();
""" % (PROBE_KEY, KEYBOARD_TITLE)

# Time any one tool may take: import, for one, waits for a click on the
# screen when its window is gone.
TOOL_TIMEOUT = 30


def wait_for(what, check, seconds=30, every=0.05, seen=None):
    """Polls check() until it returns something true, which it returns; on
    timeout, the error says what it waited for and what seen() returns
    then."""
    deadline = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {seconds} s" + (f"; seen {seen()}" if seen else ""))
        time.sleep(every)


def read_line(stream, what, seconds=30):
    """A line from a child's pipe, or an error after the time given."""
    if not select.select([stream], [], [], seconds)[0]:
        raise AssertionError(f"{what}: nothing within {seconds} s")
    return stream.readline()


def stop(process, seconds=10):
    """Ends a child: asked first, then killed."""
    process.terminate()
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def run(*command):
    """A tool's output; an error if it fails or takes too long."""
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=TOOL_TIMEOUT).stdout


class NoXServer(Exception):
    """Xvfb started but gave no display number."""


def start_xvfb(width, height):
    """An Xvfb of its own, on the display number it picks itself, with one
    screen of width x height, which DISPLAY then names: its process."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = read_line(numbers, "Xvfb's display number").strip()
    if not display:
        stop(server)
        raise NoXServer("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + display
    return server


def find_window(name, process, seconds=60):
    """The first mapped window whose name matches name, once there is one;
    an error if process ends before."""
    def mapped():
        if process.poll() is not None:
            raise AssertionError(f"{process.args} ended, with status {process.returncode}, before its window showed")
        # A window that is mapped: until then its picture cannot be taken.
        return windows("--onlyvisible", "--name", name)
    return wait_for(f"a window named {name}", mapped, seconds=seconds, every=0.2)[0]


def windows(*search):
    """The windows that xdotool search finds with the arguments given (it
    fails when it finds none)."""
    return subprocess.run(["xdotool", "search", *search], capture_output=True, text=True,
                          timeout=TOOL_TIMEOUT).stdout.split()


def geometry(window):
    """The window's place and size on the screen, (x, y, width, height)."""
    values = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", window).split())
    return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))


def window_picture(window):
    """The window's picture as the screen shows it."""
    png = subprocess.run(["import", "-window", window, "png:-"],
                         check=True, capture_output=True, timeout=TOOL_TIMEOUT).stdout
    return Image.open(io.BytesIO(png)).convert("RGB")


def same(one, other):
    return one.size == other.size and ImageChops.difference(one, other).getbbox() is None


def drawn_at_all(picture):
    """Whether a picture holds anything but black."""
    return picture.getbbox() is not None


def steady(what, take, seconds=30, every=0.05, drawn=drawn_at_all, held=0):
    """A picture from take() once it is drawn (by default: not all black)
    and the same twice in a row, with held seconds at least between the
    end of the first take of it and the start of the last."""
    first = [take(), time.monotonic()]

    def standing_still():
        start = time.monotonic()
        picture = take()
        if not same(picture, first[0]):
            first[:] = [picture, time.monotonic()]
            return False
        return drawn(picture) and start - first[1] >= held
    wait_for(f"{what} drawn and standing still" + (f" for {held} s" if held else ""), standing_still,
             seconds=seconds, every=every)
    return first[0]


def scene_drawn(picture):
    """Whether a window shows the scene: something on a background whose
    corner is black, and not a browser's blank page before the first frame."""
    return picture.getpixel((0, 0)) == BACKGROUND and picture.getbbox() is not None


def still_window(window, what="the window's picture", drawn=scene_drawn):
    """The window's picture once it is drawn (by default: shows the scene)
    and it has stayed the same for STILL_FOR."""
    return steady(what, lambda: window_picture(window), seconds=60, every=0.1, drawn=drawn, held=STILL_FOR)


def keys(window, *names):
    """Types the keys (xdotool's names) through XTest into the window, which
    is given the focus."""
    run("xdotool", "windowfocus", "--sync", window)
    run("xdotool", "key", "--delay", "50", *names)


def hold(window, name, seconds):
    """Holds a key down on the window through XTest for seconds, as a
    finger does, so that the X server repeats it past its delay; then lets
    it go."""
    run("xdotool", "windowfocus", "--sync", window)
    run("xdotool", "keydown", name)
    try:
        time.sleep(seconds)
    finally:
        run("xdotool", "keyup", name)


def changed(window, before, what, drawn=scene_drawn):
    """The window's picture once it has left before and stands still,
    drawn as still_window's."""
    wait_for(f"the picture changed by {what}", lambda: not same(window_picture(window), before), every=0.1)
    return still_window(window, f"the picture after {what}", drawn)


def pressed(window, before, *names):
    """The window's picture after the keys, once it has left before and
    stands still."""
    keys(window, *names)
    return changed(window, before, " ".join(names))


def page_with_signals(page, folder, script=""):
    """A copy of the single file page in folder, with PAGE_SIGNALS and then
    script before the page's own scripts: its path."""
    with open(page, encoding="utf-8") as file:
        text = file.read()
    head = "<head>\n"
    assert head in text, f"no <head> in {page}"
    copy = os.path.join(folder, os.path.basename(page))
    with open(copy, "w", encoding="utf-8") as file:
        file.write(text.replace(head, f"{head}<script>{PAGE_SIGNALS}{script}</script>\n", 1))
    return copy


def take_keyboard(window):
    """Gives the window the focus, and waits until the page in it, which
    has PAGE_SIGNALS, hears the probe key, typed every half second until
    then: a key typed into a page that Firefox has just opened, focused or
    not, is sometimes lost, and a test's keys must all arrive."""
    probes = []

    def heard():
        if run("xdotool", "getwindowname", window).startswith(KEYBOARD_TITLE):
            return True
        # xdotool's name for the key.
        run("xdotool", "key", PROBE_KEY.lower())
        probes.append(PROBE_KEY)
        return False
    run("xdotool", "windowfocus", "--sync", window)
    wait_for(f"the page hearing the key {PROBE_KEY}", heard, every=0.5,
             seen=lambda: f"{len(probes)} typed, and the window named "
                          + run("xdotool", "getwindowname", window).strip())


def window_gone(window):
    """Whether the window is gone from the X server."""
    return subprocess.run(["xwininfo", "-id", window], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=TOOL_TIMEOUT).returncode != 0


@contextlib.contextmanager
def firefox(web_browser, url, scale=None, profiles=None, keyboard=False):
    """Firefox ESR opened on url by scripts/web-browser (web_browser), with
    scale device pixels a CSS pixel if given, and its profile made in the
    folder profiles if given: its window, once mapped, and with keyboard
    once the page, which then has PAGE_SIGNALS, has the keyboard
    (take_keyboard). At the end the browser is ended and its window gone.
    What the page writes to its console comes out on stderr when the
    browser ends."""
    environment = dict(os.environ)
    if scale:
        environment["TARNEL_BROWSER_SCALE"] = str(scale)
    if profiles:
        # scripts/web-browser makes the profile in TMPDIR.
        environment["TMPDIR"] = profiles
    browser = subprocess.Popen(["sh", web_browser, "firefox-esr", url], env=environment, start_new_session=True)
    window = None
    try:
        window = find_window(FIREFOX_WINDOW, browser)
        if keyboard:
            take_keyboard(window)
        yield window
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        # Firefox may outlive the script by a moment; the next one must not
        # find its window.
        if window:
            wait_for("Firefox's window gone after the browser was ended", lambda: window_gone(window), every=0.2)


def native_picture(program, size=None):
    """The first picture in the native program's window, once it stands
    still; with a size, (width, height), once the window has been resized to
    it and has drawn for it."""
    # What it says on stderr, if anything, tells why it failed.
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL)
    try:
        window = find_window(PROGRAM_WINDOW, process)
        first = steady("the native program's first picture", lambda: window_picture(window), every=0.2)
        if size is None:
            return first
        run("xdotool", "windowsize", "--sync", window, *map(str, size))
        # Until the program has drawn for the new size, the window may show
        # its first picture in the corner, which a busy machine can hold
        # still for longer than steady() looks.
        before_drawn = Image.new("RGB", size)
        before_drawn.paste(first)

        def grab_resized():
            # All black until the window has its new size and the program has
            # drawn for it: steady() waits on.
            picture = window_picture(window)
            drawn_for_it = picture.size == tuple(size) and not same(picture, before_drawn)
            return picture if drawn_for_it else Image.new("RGB", size)
        return steady(f"the native program's first picture at {size[0]} x {size[1]}", grab_resized, every=0.2)
    finally:
        stop(process)


def differing_pixels(expected, actual):
    """Each pixel where two pictures of one size differ, as (x, y, its
    largest channel difference), and the box that holds them all."""
    difference = ImageChops.difference(expected, actual)
    box = difference.getbbox()
    steps = difference.load()
    left, top, right, bottom = box or (0, 0, 0, 0)
    found = [(x, y, max(steps[x, y])) for y in range(top, bottom) for x in range(left, right)]
    return [pixel for pixel in found if pixel[2]], box


# Two rules for a pixel on a silhouette, each held by the limits that were
# measured with it.

def beside_background(picture, x, y):
    """Whether one of the four pixels beside (x, y), left, right, above or
    below, is background."""
    width, height = picture.size
    pixels = picture.load()
    return any(0 <= u < width and 0 <= v < height and pixels[u, v] == BACKGROUND
               for u, v in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)))


def square_holds_background_and_scene(picture, x, y):
    """Whether the 3 x 3 square around (x, y), the pixel itself and its
    eight neighbours, holds both background and scene."""
    width, height = picture.size
    pixels = picture.load()
    return len({pixels[i, j] == BACKGROUND
                for i in range(max(x - 1, 0), min(x + 2, width))
                for j in range(max(y - 1, 0), min(y + 2, height))}) == 2


def differences_beside_background(expected, actual):
    """How two pictures of one size differ: how many pixels by each largest
    channel difference, and the pixels that differ by more than 1, each with
    whether it lies on a silhouette by beside_background in the expected
    picture; and the box that holds every difference."""
    pixels, box = differing_pixels(expected, actual)
    by_amount = collections.Counter(step for *_, step in pixels)
    seen, got = expected.load(), actual.load()
    larger = [((x, y), seen[x, y], got[x, y], beside_background(expected, x, y))
              for x, y, step in pixels if step > 1]
    return by_amount, larger, box


def differences_in_squares(page, program):
    """Counts the pixels whose largest channel difference is one step, and
    those that differ more, on a silhouette by
    square_holds_background_and_scene in the program's picture and
    elsewhere. Returns (rounded, edge, off_edge, the largest difference of
    each channel)."""
    pixels, _ = differing_pixels(page, program)
    rounded = sum(1 for *_, step in pixels if step == 1)
    edges = [square_holds_background_and_scene(program, x, y) for x, y, step in pixels if step > 1]
    largest = tuple(high for _, high in ImageChops.difference(page, program).getextrema())
    return rounded, sum(edges), len(edges) - sum(edges), largest
