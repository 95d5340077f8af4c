#!/usr/bin/python3
"""The page in WebKit: WebKitGTK's MiniBrowser, driven by selenium through
WebKitWebDriver (webkit.py) on a private Xvfb, beside Chromium's and
Firefox's runs of the same tests.

Usage: webkit_test.py PAGE FOLDER PROGRAM [unittest arguments]
  PAGE     the single tarnel.html, which plays from file://
  FOLDER   the folder for a web server, which is the app
  PROGRAM  the native Linux program, whose first picture the page's must match

The tests are page_test's, saver_page_test's, screens_test's and
app_test's, each class run once more in WebKit by webkit.WebKit.
"""

import os
import sys
import unittest

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_test  # noqa: E402 (found beside this file)
import page_test  # noqa: E402
import saver_page_test  # noqa: E402
import screens_test  # noqa: E402
from page_test import SIZE, web_server  # noqa: E402
from web_helpers import native_picture, same, wait_for  # noqa: E402
from webkit import WebKit, start_webkit  # noqa: E402


def setUpModule():
    page_test.setUpModule()
    unittest.addModuleCleanup(page_test.tearDownModule)
    # Grabbed before any browser opens, so that no other window covers the
    # native one.
    screens_test.natives[SIZE] = native_picture(page_test.PROGRAM)
    screens_test.natives[1024] = native_picture(page_test.PROGRAM, (1024, 1024))


class ServingTest(WebKit, page_test.ServingTest):
    # WebKit's driver gives no log of the requests or the console.
    test_no_request_beyond_its_own_files = None
    test_no_console_error_or_warning = None


class FailureTest(WebKit, page_test.FailureTest):
    def without_webgl(self):
        """The single page in a MiniBrowser with WebGL turned off; its driver."""
        driver, quit_webkit = start_webkit(webgl=False)
        self.addCleanup(quit_webkit)
        driver.get(page_test.page_url())
        return driver


class KeysAndFillTest(WebKit, page_test.KeysAndFillTest):
    pass


class EarlyKeysTest(WebKit, page_test.EarlyKeysTest):
    pass


class HeldKeyTest(WebKit, page_test.HeldKeyTest):
    pass


class KeysThatAreNotTheProgramsTest(WebKit, page_test.KeysThatAreNotTheProgramsTest):
    pass


class KeysTest(WebKit, page_test.SteppedCase):
    """Every key of the program, typed, does what the page's button for it
    does, which hands the program the key's character past the keyboard."""

    def test_every_key_does_what_its_button_does(self):
        unpressed = {}
        for key, before, after in screens_test.PRESSES:
            with self.subTest(key=key):
                by_key = self.played(*before, key, after)
                by_button = self.played(*before, lambda key=key: self.driver.execute_script(
                    "document.querySelector('button[data-key=\"' + arguments[0] + '\"]').click();", key), after)
                plain = repr(before + [after])
                if plain not in unpressed:
                    unpressed[plain] = self.played(*before, after)
                self.assertFalse(same(by_key, unpressed[plain]), f"the key {key} changed nothing")
                self.assertTrue(same(by_key, by_button), f"the key {key} did otherwise than its button")


# Sent with every file of the served folder: the browser's HTTP cache keeps
# none of them, as WebKit's driver cannot turn that cache off, so that
# offline only the service worker's cache can answer.
NO_STORE = {"Cache-Control": "no-store"}


class OfflineTest(WebKit, app_test.OfflineTest):
    """The served folder, then its server stopped, in one session, as every
    session of WebKit's starts with no site data: the worker that the first
    visit registers controls the page after a reload, and offline it
    answers."""

    @classmethod
    def setUpClass(cls):
        cls.driver, quit_webkit = cls.start_browser()
        cls.addClassCleanup(quit_webkit)
        with web_server(page_test.FOLDER, NO_STORE) as folder:
            cls.url = folder + "tarnel.html"
            cls.worker = folder + app_test.WORKER
            cls.open(cls.url)
            cls.online = cls.steady_picture()
            wait_for("the page's service worker activated", lambda: cls.driver.execute_async_script(
                "var done = arguments[arguments.length - 1];"
                "navigator.serviceWorker.getRegistration().then(function (r) {"
                "  done(!!(r && r.active && r.active.state == 'activated')); });"),
                seconds=60)
            cls.first_controller = cls.controlling_worker()
            cls.driver.refresh()
            cls.steady_picture()
            cls.controller = cls.controlling_worker()
        cls.not_loaded = None
        try:
            cls.open(cls.url)
        except WebDriverException as error:
            cls.not_loaded = f"the page offline, not answered by its worker: {error.msg}"
        else:
            # WebKit shows its own page for one it could not load.
            if not cls.driver.find_elements(By.ID, "canvas"):
                cls.not_loaded = f"the page offline, not answered by its worker: {cls.driver.title!r} shown"

    def test_a_worker_controls_the_page_after_one_reload(self):
        self.assertIsNone(self.first_controller, "a worker controls the first visit")
        self.assertEqual(self.controller, self.worker, "the worker controlling the page after a reload")


class LoopTest(WebKit, saver_page_test.LoopTest):
    pass


class PaceTest(WebKit, saver_page_test.PaceTest):
    pass


class InputTest(WebKit, saver_page_test.InputTest):
    pass


class DensityTest(WebKit, saver_page_test.DensityTest):
    scale = 2


class RefusedTest(WebKit, saver_page_test.RefusedTest):
    pass


class SpeedTest(WebKit, saver_page_test.SpeedTest):
    pass


class ScaleTwoTest(WebKit, screens_test.ScaleTwoTest):
    scale = 2


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    page_test.PAGE, page_test.FOLDER, page_test.PROGRAM = sys.argv[1:4]
    app_test.FOLDER = page_test.FOLDER
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
