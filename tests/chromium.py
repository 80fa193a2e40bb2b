"""What the browser tests share: Chromium started as these tests need it,
the tally of checks, and the colours the viewer draws a run in.

    import chromium
    check = chromium.tally.check
    d = chromium.start(work, 1280, 720, downloads, lang="ru")
    ...
    sys.exit(chromium.tally.report())
"""
import os
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class Tally:
    """Checks counted; one line a failure, as it happens."""

    def __init__(self):
        self.passes = 0
        self.fails = 0

    def check(self, ok, what):
        if ok:
            self.passes += 1
        else:
            self.fails += 1
            print("FAIL " + what, flush=True)
        return ok

    def report(self):
        """Prints the counts; the exit status they give."""
        print("%d passed, %d failed" % (self.passes, self.fails))
        return 1 if self.fails else 0


tally = Tally()


def start(work, width, height, downloads, lang="en-US", extra=(), script_timeout=120):
    """Headless Debian Chromium with a fresh profile in work, files it
    downloads going to downloads, nothing fetched from the network.  The
    sandbox stays on but for root, whom Chromium refuses it.  WebGL is
    SwiftShader's software renderer, as on a machine without a GPU."""
    o = webdriver.ChromeOptions()
    o.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
             "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--hide-scrollbars", "--lang=" + lang,
             "--window-size=%d,%d" % (width, height), *extra]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    for a in flags:
        o.add_argument(a)
    o.add_experimental_option("prefs", {"intl.accept_languages": lang,
                                        "download.default_directory": downloads,
                                        "download.prompt_for_download": False})
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
    # A loaded machine is slow: every wait the pages need is set here, none
    # is left to Selenium's defaults (30 s for a script).
    d.set_page_load_timeout(300)
    d.set_script_timeout(script_timeout)
    d.implicitly_wait(0)
    d.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return d


def wait(pred, timeout):
    """pred() once it is true, polled every 50 ms, or its last value after
    timeout seconds."""
    end = time.time() + timeout
    while time.time() < end:
        v = pred()
        if v:
            return v
        time.sleep(0.05)
    return pred()


# The colours along a run, as the viewer draws them (its trajectory.js):
# a screenshot pixel is path-coloured when within 24 of one of them in each
# channel.
STOPS = [[0.18, 0.50, 1.00], [0.61, 0.35, 0.96], [0.94, 0.31, 0.60], [1.00, 0.60, 0.20], [1.00, 0.88, 0.30]]


def ramp(t):
    x = min(max(t, 0), 1) * (len(STOPS) - 1)
    j = min(int(x), len(STOPS) - 2)
    u = x - j
    return tuple(round(255 * (STOPS[j][c] + (STOPS[j + 1][c] - STOPS[j][c]) * u)) for c in range(3))


RAMP = [ramp(i / 63) for i in range(64)]


def count_near(img, box, colours, tol=24):
    """Pixels of img within box (left, top, right, bottom) near any of colours."""
    crop = img.convert("RGB").crop(box)
    n = 0
    for k, (r, g, b) in crop.getcolors(crop.width * crop.height):
        for (cr, cg, cb) in colours:
            if abs(r - cr) <= tol and abs(g - cg) <= tol and abs(b - cb) <= tol:
                n += k
                break
    return n
