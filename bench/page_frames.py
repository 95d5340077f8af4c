"""Times the web page's frames in Chromium during a solve.

Usage: page_frames.py PAGE WARMUP MEASURE [SCALE], on $DISPLAY: WARMUP and
MEASURE in seconds; SCALE, by default 1, the device pixels to a CSS pixel
that Chromium takes the screen to have, as a high-density screen has.

Before the page's own scripts run, requestAnimationFrame is wrapped so that
each callback is timed with performance.now(): the page's frame loop makes
one such callback a frame, which runs one idle tick and the display. The page
opens at its own size, a 512 x 512 canvas (SCALE times that in device
pixels, and its drawing buffer so too); s starts the solve; after the
warm-up, the callbacks of the measured seconds are kept. Prints, one figure a
line, as scripts/bench reads them:
  frame_ms MEDIAN P99     the callbacks' time, median and 99th percentile
  frames_per_second FPS   callbacks per second of the measured time
  frames N                callbacks measured
  buffer WIDTH HEIGHT     the canvas's drawing buffer
  browser VERSION         Chromium's version
  renderer TEXT           what WebGL draws with
"""

import math
import os
import statistics
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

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


def browser(profile, scale):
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
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait_for(driver, script, what, timeout=60):
    deadline = time.monotonic() + timeout
    while not driver.execute_script(script):
        if time.monotonic() > deadline:
            sys.exit("page_frames: gave up waiting for " + what)
        time.sleep(0.1)


def percentile(values, share):
    """The nearest-rank percentile: the smallest value that at least SHARE
    of the values do not exceed."""
    ordered = sorted(values)
    return ordered[max(math.ceil(share * len(ordered)) - 1, 0)]


def main():
    page, warmup, measure = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    scale = sys.argv[4] if len(sys.argv) > 4 else "1"
    with tempfile.TemporaryDirectory(prefix="tarnel-bench-chromium-") as profile:
        driver = browser(profile, scale)
        try:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WRAPPER})
            driver.get("file://" + os.path.abspath(page))
            wait_for(driver, "return tarnelBenchFrames.seen > 0 ||"
                             " !document.getElementById('message').hidden", "the page's first frame")
            message = driver.find_element(By.ID, "message")
            if message.is_displayed():
                sys.exit("page_frames: the page failed: " + message.text)
            driver.find_element(By.TAG_NAME, "body").send_keys("s")
            time.sleep(warmup)
            driver.execute_script("tarnelBenchFrames.from = performance.now(); tarnelBenchFrames.measuring = true;")
            time.sleep(measure)
            driver.execute_script("tarnelBenchFrames.measuring = false; tarnelBenchFrames.to = performance.now();")
            frames = driver.execute_script("return tarnelBenchFrames;")
            renderer = driver.execute_script(RENDERER)
            buffer = driver.execute_script("var c = document.getElementById('canvas'); return [c.width, c.height];")
            version = driver.capabilities["browserVersion"]
        finally:
            driver.quit()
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
