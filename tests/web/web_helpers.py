"""What the web tests share: a private X server, waits on a condition, the
windows on it and their pictures, a picture once it stands still, and how a
picture differs from the native program's.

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


def wait_until_gone(name, seconds=30):
    """Waits until no window is named name."""
    wait_for(f"the window named {name} gone after its program was ended",
             lambda: not windows("--name", name), seconds=seconds, every=0.2)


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


def steady(what, take, seconds=30, every=0.05, drawn=drawn_at_all):
    """A picture from take() once it is drawn (by default: not all black)
    and the same twice in a row."""
    pictures = [take()]

    def standing_still():
        pictures.append(take())
        return drawn(pictures[-1]) and same(*pictures[-2:])
    wait_for(f"{what} drawn and standing still", standing_still, seconds=seconds, every=every)
    return pictures[-1]


def scene_drawn(picture):
    """Whether a window shows the scene: something on a background whose
    corner is black, and not a browser's blank page before the first frame."""
    return picture.getpixel((0, 0)) == BACKGROUND and picture.getbbox() is not None


def still_window(window, what="the window's picture", drawn=scene_drawn):
    """The window's picture once it is drawn (by default: shows the scene)
    and two in a row agree."""
    return steady(what, lambda: window_picture(window), seconds=60, every=0.3, drawn=drawn)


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


@contextlib.contextmanager
def firefox(web_browser, url, scale=None, profiles=None):
    """Firefox ESR opened on url by scripts/web-browser (web_browser), with
    scale device pixels a CSS pixel if given, and its profile made in the
    folder profiles if given: its window, once mapped. At the end the
    browser is ended and its window gone. What the page writes to its
    console comes out on stderr when the browser ends."""
    environment = dict(os.environ)
    if scale:
        environment["TARNEL_BROWSER_SCALE"] = str(scale)
    if profiles:
        # scripts/web-browser makes the profile in TMPDIR.
        environment["TMPDIR"] = profiles
    browser = subprocess.Popen(["sh", web_browser, "firefox-esr", url], env=environment, start_new_session=True)
    try:
        yield find_window(FIREFOX_WINDOW, browser)
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        # Firefox may outlive the script by a moment; the next one must not
        # find its window.
        wait_until_gone(FIREFOX_WINDOW)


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
