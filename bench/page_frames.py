"""Times a page's frames in Chromium or WebKit, on an Xvfb of its own.

Usage: page_frames.py BROWSER PAGE WARMUP MEASURE [SCALE [FILL_WIDTH FILL_HEIGHT]]
BROWSER is chromium or webkit; PAGE the web page (tarnel.html, or the bench's
reference scene); WARMUP and MEASURE in seconds; SCALE, by default 1, the
device pixels to a CSS pixel that the browser takes the screen to have, as a
high-density screen has. With FILL_WIDTH and FILL_HEIGHT the page opens with
?fill in a window whose viewport is that many CSS pixels, and its canvas
fills it; without, the page has its own size, a 512 x 512 canvas. Either
way the drawing buffer is SCALE times the canvas's size.

The page is opened from a copy of it with a script put first in its head,
before the page's own, that wraps requestAnimationFrame so that each
callback is timed with performance.now(): the page's frame loop makes one
such callback a frame, which runs one idle tick and the display (the
reference's: its drawing alone). s starts tarnel's solve; after the warm-up,
the callbacks of the measured seconds are kept. Prints, one figure a line,
as scripts/bench reads them:
  frame_ms MEDIAN P99     the callbacks' time, median and 99th percentile
  frames_per_second FPS   callbacks per second of the measured time
  frames N                callbacks measured
  buffer WIDTH HEIGHT     the canvas's drawing buffer
  browser VERSION         the browser's version
  renderer TEXT           what WebGL draws with

WebKit (WebKitGTK's MiniBrowser) is driven through WebKitWebDriver, started
here with the display, and GDK_SCALE for a scale of 2, which selenium's own
WebKitGTK driver cannot be given.
"""

import math
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
# Room for a 1024 x 730 viewport at 2 device pixels a CSS pixel, and the
# browser's own toolbar above it.
SCREEN = (2560, 1600)

# Times every animation-frame callback while tarnelBenchFrames.measuring is
# on, and counts all of them, so that the script sees when the frames begin.
WRAPPER = """
(function () {
  var request = window.requestAnimationFrame.bind(window);
  var frames = window.tarnelBenchFrames = { measuring: false, seen: 0, costs: [], from: 0, to: 0 };
  window.requestAnimationFrame = function (callback) {
    return request(function (time) {
      var start = performance.now();
      try {
        callback(time);
      } finally {
        frames.seen += 1;
        if (frames.measuring) frames.costs.push(performance.now() - start);
      }
    });
  };
})();
"""

RENDERER = """
var gl = document.createElement("canvas").getContext("webgl");
var info = gl && gl.getExtension("WEBGL_debug_renderer_info");
return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "unknown";
"""


def wrapped_copy(page, folder):
    """A copy of the page, beside the original's name, with the wrapper first in its head."""
    with open(page, encoding="utf-8") as original:
        text = original.read()
    head = "<head>"
    if head not in text:
        sys.exit(f"page_frames: {page} has no {head}")
    copy = os.path.join(folder, os.path.basename(page))
    with open(copy, "w", encoding="utf-8") as out:
        out.write(text.replace(head, f"{head}<script>{WRAPPER}</script>", 1))
    return copy


def start_xvfb():
    """An Xvfb of this script's own, on the display number it picks: its
    process and its display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = numbers.readline().strip()
    if not display:
        server.kill()
        sys.exit("page_frames: Xvfb gave no display")
    return server, ":" + display


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def chromium(profile, scale, display):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # Through Mesa, with ANGLE's GL back end, as the Linux program draws.
    for flag in ("--use-angle=gl", "--ignore-gpu-blocklist", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--window-position=0,0", "--window-size=800,800",
                 "--force-device-scale-factor=" + scale):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
        options.add_argument("--test-type")
    service = Service("/usr/bin/chromedriver", env=dict(os.environ, DISPLAY=display))
    return webdriver.Chrome(service=service, options=options), None


def webkit(scale, display):
    port = free_port()
    environment = dict(os.environ, DISPLAY=display)
    if scale != "1":
        environment["GDK_SCALE"] = scale
    driver_process = subprocess.Popen(["WebKitWebDriver", f"--port={port}", "--host=127.0.0.1"], env=environment,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    options = webdriver.WebKitGTKOptions()
    options.binary_location = MINIBROWSER
    options.add_argument("--automation")
    deadline = time.monotonic() + 30
    while True:
        try:
            return webdriver.Remote(command_executor=f"http://127.0.0.1:{port}", options=options), driver_process
        except Exception:  # the driver not listening yet
            if time.monotonic() > deadline or driver_process.poll() is not None:
                driver_process.kill()
                raise
            time.sleep(0.2)


def wait_for(driver, script, what, timeout=60):
    deadline = time.monotonic() + timeout
    while not driver.execute_script(script):
        if time.monotonic() > deadline:
            sys.exit("page_frames: gave up waiting for " + what)
        time.sleep(0.1)


def fill_viewport(driver, width, height):
    """Sizes the window so that its viewport is width x height CSS pixels."""
    for _ in range(5):
        inner = driver.execute_script("return [window.innerWidth, window.innerHeight];")
        if inner == [width, height]:
            return
        rect = driver.get_window_rect()
        driver.set_window_rect(0, 0, rect["width"] + width - inner[0], rect["height"] + height - inner[1])
        time.sleep(0.5)
    sys.exit(f"page_frames: the viewport stayed {inner}, not {width} x {height}")


def percentile(values, share):
    """The nearest-rank percentile: the smallest value that at least SHARE
    of the values do not exceed."""
    ordered = sorted(values)
    return ordered[max(math.ceil(share * len(ordered)) - 1, 0)]


def measure(driver, page, warmup, seconds, fill):
    driver.get("file://" + os.path.abspath(page) + ("?fill" if fill else ""))
    if fill:
        fill_viewport(driver, *fill)
    wait_for(driver, "return tarnelBenchFrames.seen > 0 ||"
                     " !document.getElementById('message').hidden", "the page's first frame")
    message = driver.find_element(By.ID, "message")
    if message.is_displayed():
        sys.exit("page_frames: the page failed: " + message.text)
    driver.find_element(By.TAG_NAME, "body").send_keys("s")
    time.sleep(warmup)
    driver.execute_script("tarnelBenchFrames.from = performance.now(); tarnelBenchFrames.measuring = true;")
    time.sleep(seconds)
    driver.execute_script("tarnelBenchFrames.measuring = false; tarnelBenchFrames.to = performance.now();")
    frames = driver.execute_script("return tarnelBenchFrames;")
    buffer = driver.execute_script("var c = document.getElementById('canvas'); return [c.width, c.height];")
    return frames, buffer, driver.execute_script(RENDERER), driver.capabilities["browserVersion"]


def main():
    if len(sys.argv) not in (5, 6, 8) or sys.argv[1] not in ("chromium", "webkit"):
        sys.exit(__doc__)
    name, page, warmup, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    scale = sys.argv[5] if len(sys.argv) > 5 else "1"
    fill = (int(sys.argv[6]), int(sys.argv[7])) if len(sys.argv) > 6 else None
    server, display = start_xvfb()
    driver_process = None
    try:
        with tempfile.TemporaryDirectory(prefix="tarnel-bench-page-") as folder:
            copy = wrapped_copy(page, folder)
            if name == "chromium":
                driver, driver_process = chromium(os.path.join(folder, "profile"), scale, display)
            else:
                driver, driver_process = webkit(scale, display)
            try:
                frames, buffer, renderer, version = measure(driver, copy, warmup, seconds, fill)
            finally:
                driver.quit()
    finally:
        if driver_process:
            driver_process.terminate()
            driver_process.wait()
        server.terminate()
        server.wait()
    costs = frames["costs"]
    if not costs:
        sys.exit("page_frames: no frame in the measured time")
    print("frame_ms %.3f %.3f" % (statistics.median(costs), percentile(costs, 0.99)))
    print("frames_per_second %.3f" % (len(costs) / ((frames["to"] - frames["from"]) / 1000)))
    print("frames %d" % len(costs))
    print("buffer %d %d" % tuple(buffer))
    print("browser " + version)
    print("renderer " + renderer)


if __name__ == "__main__":
    main()
