"""The single file, tarnel.html, within 64 KiB once gzipped, as gzip makes
it by default (level 6) and as a web server sends it compressed.

Usage: page_size_test.py PAGE
"""

import gzip
import sys
import unittest

PAGE = None
LIMIT = 64 * 1024


class PageSizeTest(unittest.TestCase):
    def test_single_file_gzipped_within_64_kib(self):
        with open(PAGE, "rb") as page:
            whole = page.read()
        gzipped = len(gzip.compress(whole, compresslevel=6))
        self.assertLessEqual(gzipped, LIMIT, f"{PAGE}: {len(whole)} bytes, {gzipped} gzipped, over {LIMIT}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PAGE = sys.argv[1]
    unittest.main(argv=sys.argv[:1] + sys.argv[2:])
