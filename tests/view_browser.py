#!/usr/bin/python3
"""The viewer in a real browser: Chromium driven by Selenium (chromedriver),
pages opened from file://, real frames. What a person would check:
the path is there in the screenshot in its colours (a fast particle, the
planar examples in every view, extents from 1e-320 to 1e300), the page
with no data opens a file through its file input, each view button, play
moves the marker, the chart moves it too, the space bar plays after a
button was clicked, a saved picture is a PNG on a light background with
the path in it, a reference run gives a distance, Russian and English,
nothing is cut off from 800x600 to 2560x1440 at scales 1 and 2, a file
that cannot be drawn says so on the page and in its status.

    view_browser.py WORK_DIR PAGES...   (view_test.sh browser makes the pages)
Prints one line a failure and "N passed, N failed".
"""
import io
import json
import os
import sys
import tempfile
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.action_chains import ActionChains

work = os.path.abspath(sys.argv[1])
passes = 0
fails = 0


def check(ok, what):
    global passes, fails
    if ok:
        passes += 1
    else:
        fails += 1
        print("FAIL " + what, flush=True)
    return ok


def url(name, frag=""):
    return "file://" + os.path.join(work, name) + frag


# The colours along the run, as the page draws them (trajectory.js): a
# screenshot pixel is path-coloured when it is within 24 of one of them in
# each channel.
STOPS = [[0.18, 0.50, 1.00], [0.61, 0.35, 0.96], [0.94, 0.31, 0.60], [1.00, 0.60, 0.20], [1.00, 0.88, 0.30]]


def ramp(t):
    x = min(max(t, 0), 1) * (len(STOPS) - 1)
    j = min(int(x), len(STOPS) - 2)
    u = x - j
    return tuple(round(255 * (STOPS[j][c] + (STOPS[j + 1][c] - STOPS[j][c]) * u)) for c in range(3))


RAMP = [ramp(i / 63) for i in range(64)]


def hexrgb(s):
    return tuple(int(s[i:i + 2], 16) for i in (1, 3, 5))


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


class Browser:
    def __init__(self, width=1200, height=800, scale=1, lang="en-US", extra=()):
        self.downloads = os.path.join(work, "downloads-%dx%d-%s" % (width, height, lang))
        os.makedirs(self.downloads, exist_ok=True)
        o = webdriver.ChromeOptions()
        o.binary_location = "/usr/bin/chromium"
        # A fresh profile each time; the sandbox is left on but for root,
        # whom Chromium refuses it.
        self.profile = tempfile.mkdtemp(prefix="profile-", dir=work)
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + self.profile,
                 "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--hide-scrollbars", "--lang=" + lang,
                 "--window-size=%d,%d" % (width, height), *extra]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        for a in flags:
            o.add_argument(a)
        o.add_experimental_option("prefs", {"intl.accept_languages": lang,
                                            "download.default_directory": self.downloads,
                                            "download.prompt_for_download": False})
        o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
        # A loaded machine is slow: every wait the page needs is set here,
        # none is left to Selenium's defaults (30 s for a script).
        self.d.set_page_load_timeout(300)
        self.d.set_script_timeout(120)
        self.d.implicitly_wait(0)
        self.scale = scale
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": False})
        self.d.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.downloads})

    def quit(self):
        self.d.quit()

    def attr(self, name):
        return self.d.find_element(By.TAG_NAME, "body").get_attribute(name)

    def status(self):
        return self.attr("data-status") or ""

    def wait(self, pred, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            v = pred()
            if v:
                return v
            time.sleep(0.05)
        return pred()

    def settle(self):
        """Two real frames, so that what was asked is drawn."""
        self.d.execute_async_script(
            "var done = arguments[0]; requestAnimationFrame(function () { requestAnimationFrame(function () { done(); }); });")

    def open(self, name, frag=""):
        # A new document each time: a change of the fragment alone would
        # not load the page again.
        self.d.get("about:blank")
        self.d.get(url(name, frag))
        self.wait(lambda: self.status() not in ("", "loading"), 120)
        self.settle()
        return self.status()

    def errors(self):
        return [e["message"] for e in self.d.get_log("browser") if e["level"] == "SEVERE"]

    def shot(self):
        return Image.open(io.BytesIO(self.d.get_screenshot_as_png()))

    def canvas_box(self):
        x, y, w, h = (int(v) for v in self.attr("data-canvas").split())
        s = self.scale
        return (x * s, y * s, (x + w) * s, (y + h) * s)

    def el(self, css):
        return self.d.find_element(By.CSS_SELECTOR, css)

    def text(self, css):
        return self.el(css).text

    def upload(self, css, path):
        self.el(css).send_keys(path)


def path_pixels(b, img=None, colours=None):
    img = img or b.shot()
    return count_near(img, b.canvas_box(), colours or RAMP)


def white_centroid(b):
    img = b.shot().convert("RGB").crop(b.canvas_box())
    xs = ys = n = 0
    px = img.load()
    for y in range(0, img.height):
        for x in range(0, img.width):
            r, g, bb = px[x, y]
            if r >= 250 and g >= 250 and bb >= 250:
                xs += x
                ys += y
                n += 1
    return (xs / n, ys / n) if n else None


pages = {}
with open(os.path.join(work, "pages.json")) as f:
    pages = json.load(f)   # name -> {"file": ..., "planar": bool}

b = Browser()
try:
    # ---- Every page with data: drawn, in its colours, in every view.
    for name, info in pages.items():
        st = b.open(name + ".html", "#view=3d&at=0.5")
        if not check(st == "rendered", "%s: status %r" % (name, st)):
            continue
        check(not b.errors(), "%s: console errors %s" % (name, b.errors()))
        c1, c2 = b.attr("data-path-colours").split()
        for view in ["3d", "xy", "xz", "yz"]:
            b.el('button[data-view="%s"]' % view).click()
            b.settle()
            check(b.el('button[data-view="%s"]' % view).get_attribute("class") == "on", "%s: view %s not on" % (name, view))
            img = b.shot()
            img.save(os.path.join(work, "%s-%s.png" % (name, view)))
            anyc = path_pixels(b, img)
            need = 80 * b.scale
            check(anyc >= need, "%s, view %s: %d path-coloured pixels, want %d" % (name, view, anyc, need))
            # Seen face on or in 3D, both ends of the run show their colours.
            if info.get("ends", True) and (view == "3d" or info.get("plane") == view):
                for c in (c1, c2):
                    k = path_pixels(b, img, [hexrgb(c)])
                    check(k >= 20, "%s, view %s: %d pixels of %s" % (name, view, k, c))
        # The chart of |Δr| under the view holds its line.
        box = b.d.execute_script("var r = document.getElementById('chart').getBoundingClientRect();"
                                 " return [r.left, r.top, r.right, r.bottom];")
        k = count_near(img, tuple(int(v * b.scale) for v in box), [(0xff, 0xb3, 0x47)], 30)
        check(k >= 40 * b.scale, "%s: %d pixels of the chart's line" % (name, k))
        want = info.get("note")
        if want:
            msg = b.text("#message") + " " + b.text("#note")
            check(want in msg, "%s: the page does not say %r (%r)" % (name, want, msg))

    # ---- The examples: labels, legend, axes in the screenshot.
    b.open("gyration.html", "#view=3d&at=0.5")
    for lab in ["X", "Y", "Z", "start", "end"]:
        shown = b.d.execute_script(
            "return [].some.call(document.querySelectorAll('.lab'), function (e) {"
            " return e.textContent === arguments[0] && e.style.display !== 'none'; });".replace("arguments[0]", json.dumps(lab)))
        check(shown, "gyration: label %s not shown" % lab)
    check(path_pixels(b, None, [(0xb8, 0xba, 0xc4)]) >= 100, "gyration: the axes are not in the screenshot")
    ticks = b.d.execute_script("return [].map.call(document.querySelectorAll('#bar .tick'), function (e) { return e.textContent; });")
    check(ticks[0] == "— step 1" and ticks[-1] == "— step 2141", "gyration: colour bar %s" % ticks)

    # ---- Playback with real frames: the marker moves, in the page and on the screen.
    b.open("gyration.html", "#at=0")
    p0 = white_centroid(b)
    at0 = int(b.attr("data-at"))
    b.el("#play").click()
    time.sleep(1.5)
    at1 = int(b.attr("data-at"))
    p1 = white_centroid(b)
    check(at1 > at0 + 20, "play: the marker went from step %d to %d in 1.5 s" % (at0, at1))
    check(p0 and p1 and abs(p0[0] - p1[0]) + abs(p0[1] - p1[1]) > 5, "play: the marker did not move on the screen: %s -> %s" % (p0, p1))
    b.el("#play").click()
    # The space bar after a view button: plays, and does not click the button again.
    b.el('button[data-view="xz"]').click()
    playing = b.text("#play")
    ActionChains(b.d).send_keys(" ").perform()
    b.settle()
    check(b.text("#play") != playing and b.text("#play") == "Pause", "space after a button: play is %r" % b.text("#play"))
    check(b.el('button[data-view="xz"]').get_attribute("class") == "on", "space after a button: view changed")
    ActionChains(b.d).send_keys(" ").perform()
    # The chart is linked to the marker: a click at three quarters of it.
    chart = b.el("#chart")
    left = int(chart.get_attribute("data-left"))
    w = chart.size["width"]
    x = left + 0.75 * (w - left - 12)
    ActionChains(b.d).move_to_element_with_offset(chart, int(x - w / 2), 0).click().perform()
    at = int(b.attr("data-at"))
    check(abs(at - 0.75 * 2139) < 8, "chart click at 3/4: marker at step %d" % at)

    # ---- Fragments: the documented meaning, and nothing malformed stops the page.
    for frag, view, at in [("#view=xz&at=1", "xz", 2140), ("#at=50%", "3d", 0), ("#view=%zz&at=0.5", "3d", 1070),
                           ("#at=1e999&view=side", "3d", 0)]:
        st = b.open("gyration.html", frag)
        check(st == "rendered" and not b.errors(), "fragment %s: status %r, errors %s" % (frag, st, b.errors()))
        check(b.el('button[data-view="%s"]' % view).get_attribute("class") == "on", "fragment %s: view" % frag)
        check(int(b.attr("data-at")) == at, "fragment %s: at %s, want %d" % (frag, b.attr("data-at"), at))

    # ---- Save picture: a PNG of the view on a light background.
    b.open("exb-drift.html", "#view=xy")
    b.el("#save").click()
    saved = b.wait(lambda: b.attr("data-saved"), 20)
    check(saved, "save: nothing saved")
    if saved:
        fname = saved.split()[0]
        path = os.path.join(b.downloads, fname)
        b.wait(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 20)
        if check(os.path.exists(path), "save: %s not in the downloads" % fname):
            img = Image.open(path).convert("RGB")
            img.save(os.path.join(work, "saved.png"))
            check(img.getpixel((2, 2)) == (255, 255, 255), "save: corner %s is not white" % (img.getpixel((2, 2)),))
            k = count_near(img, (0, 0, img.width, img.height), RAMP)
            check(k >= 100, "save: %d path-coloured pixels in the picture" % k)
            dark = count_near(img, (0, 0, img.width, 40), [(0x11, 0x11, 0x11)], 40)
            check(dark >= 50, "save: no title in the picture (%d dark pixels)" % dark)

    # ---- The page with no data: a file through its file input, then a reference.
    st = b.open("pole-viewer.html")
    check(st == "waiting" and b.el("#message").is_displayed(), "no data: status %r" % st)
    b.upload("#file", os.path.join(work, "exb-drift", "Zapis.txt"))
    st = b.wait(lambda: b.status() not in ("waiting", "loading") and b.status(), 60)
    b.settle()
    check(st == "rendered", "no data, file opened: status %r" % st)
    # From file:// too, the file is read in a worker, not in the page.
    check(b.attr("data-reader") == "worker", "no data, file opened: read in the %s" % b.attr("data-reader"))
    check(b.text("#title").startswith("Zapis.txt: 1431 positions"), "no data, file opened: title %r" % b.text("#title"))
    check(path_pixels(b) >= 80, "no data, file opened: no path in the screenshot")
    b.upload("#reffile", os.path.join(work, "exb-half.txt"))
    b.wait(lambda: "reference" in b.text("#readout"), 30)
    check("distance to the reference = " in b.text("#readout"), "reference: readout %r" % b.text("#readout"))
    check(b.el("#refkey").is_displayed(), "reference: not in the legend")
    # Dropping two files on the page: the first is the run, the second its
    # reference (the files made in the page, as a drop from a file manager
    # hands them over).
    b.d.execute_script("""
      var dt = new DataTransfer();
      dt.items.add(new File(['0 0 0\\n1 0 0\\n2 1 0\\n3 3 0\\n'], 'dropped.txt'));
      dt.items.add(new File(['0 0 0\\n1 0 1\\n2 1 1\\n3 3 1\\n'], 'second.txt'));
      document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));""")
    b.wait(lambda: b.text("#title").startswith("dropped.txt") and "second.txt" in b.text("#refname"), 30)
    check(b.text("#title").startswith("dropped.txt: 4 positions") and "second.txt" in b.text("#refname"),
          "drop: title %r, reference %r" % (b.text("#title"), b.text("#refname")))
    check("distance to the reference = 0" in b.text("#readout"), "drop: readout %r" % b.text("#readout"))
    # What cannot be drawn says so, on the page and in its status.
    for f, want in [("allnan.txt", "nothing to draw"), ("short.txt", "bad file")]:
        b.upload("#file", os.path.join(work, f))
        st = b.wait(lambda: b.status().startswith(want) and b.status(), 30)
        check(st and b.el("#message").is_displayed() and b.text("#message"), "%s: status %r, message %r" % (f, b.status(), b.text("#message")))
    # A run that arrives as it is computed, through the view's API: drawn
    # as it grows, then whole; its text split inside lines and numbers.
    with open(os.path.join(work, "exb-drift", "Zapis.txt"), "rb") as f:
        text = f.read().decode("ascii")
    b.d.execute_script("poleViewer.begin('growing.txt');")
    check(b.status() == "streaming", "streaming: status %r after begin" % b.status())
    half = len(text) // 2 + 7
    for piece in (text[:1000], text[1000:half]):
        b.d.execute_script("poleViewer.append(arguments[0]);", piece)
    b.wait(lambda: "so far" in b.text("#title"), 30)
    b.settle()
    lines = text[:half].count("\n")
    check(b.text("#title") == "growing.txt: %d positions so far…" % lines and path_pixels(b) >= 80,
          "streaming: title %r, %d path pixels" % (b.text("#title"), path_pixels(b)))
    got = b.d.execute_script("poleViewer.append(arguments[0]); return poleViewer.finish();", text[half:])
    b.wait(lambda: b.status() == "rendered", 30)
    check(got == {"ok": True, "n": 1431} and b.text("#title") == "growing.txt: 1431 positions, one per step",
          "streaming: finish gave %r, title %r" % (got, b.text("#title")))
    # Numbers rather than text: the repeat is the last position equal to the one before.
    got = b.d.execute_script("""poleViewer.begin('numbers');
      for (var k = 0; k < 300; k++) poleViewer.appendPositions([Math.cos(k / 20), Math.sin(k / 20), k / 300]);
      poleViewer.appendPositions([Math.cos(299 / 20), Math.sin(299 / 20), 299 / 300]);
      return poleViewer.finish();""")
    b.wait(lambda: b.status() == "rendered", 30)
    check(got == {"ok": True, "n": 300} and b.text("#title") == "numbers: 300 positions, one per step"
          and path_pixels(b) >= 80, "numbers: finish gave %r, title %r" % (got, b.text("#title")))
    check(not b.errors(), "no data page: console errors %s" % b.errors())
finally:
    b.quit()

# ---- Russian by the browser's language, and the switch.
b = Browser(lang="ru-RU")
try:
    b.open("gyration.html")
    check(b.text("#play") == "Пуск" and "позиц" in b.text("#title"), "ru: play %r, title %r" % (b.text("#play"), b.text("#title")))
    b.el("#lang").click()
    b.settle()
    check(b.text("#play") == "Play" and "positions" in b.text("#title"), "switch to en: play %r" % b.text("#play"))
finally:
    b.quit()

# ---- Nothing cut off, 800x600 to 2560x1440, scales 1 and 2.
CUT = """
var W = innerWidth, H = innerHeight, out = [];
function shown(e) {
  for (var p = e; p && p !== document.body; p = p.parentElement) {
    var cs = getComputedStyle(p);
    if (cs.display === 'none' || cs.visibility === 'hidden' || p.hidden) return false;
  }
  return true;
}
function name(e) { return e.tagName + (e.id ? '#' + e.id : '') + ' ' + JSON.stringify((e.textContent || '').slice(0, 30)); }
var stage = document.getElementById('stage').getBoundingClientRect();
document.querySelectorAll('header *, footer *, aside *, .lab, #chartbox').forEach(function (e) {
  if (!shown(e) || e.type === 'file') return;
  var r = e.getBoundingClientRect();
  if (!r.width && !r.height) return;
  var box = e.classList.contains('lab') ? stage : { left: 0, top: 0, right: W, bottom: H };
  if (r.left < box.left - 0.5 || r.top < box.top - 0.5 || r.right > box.right + 0.5 || r.bottom > box.bottom + 0.5)
    out.push('outside: ' + name(e) + ' ' + [r.left, r.top, r.right, r.bottom].map(Math.round));
  if (e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== 'visible') out.push('cut: ' + name(e));
});
var aside = document.querySelector('aside');
if (aside.scrollHeight > aside.clientHeight + 1) out.push('aside scrolls: ' + aside.scrollHeight + ' > ' + aside.clientHeight);
if (document.documentElement.scrollHeight > H + 1 || document.documentElement.scrollWidth > W + 1) out.push('page scrolls');
return out;
"""
for (w, h) in [(800, 600), (1024, 768), (1366, 768), (1920, 1080), (2560, 1440)]:
    for scale in (1, 2):
        b = Browser(w, h, scale)
        try:
            for page, frag in [("gyration.html", "#view=3d"), ("exb-drift.html", "#view=xy"), ("fast.html", "#view=3d")]:
                st = b.open(page, frag)
                b.settle()
                problems = b.d.execute_script(CUT)
                check(st == "rendered" and not problems, "%dx%d scale %d %s: %s %s" % (w, h, scale, page, st, problems))
                if (w, h) == (800, 600) and page == "gyration.html":
                    b.shot().save(os.path.join(work, "small-%d.png" % scale))
            # The path is 2.5 CSS pixels wide at any scale: its core is
            # path-coloured over at least two device pixels across.
            b.open("exb-drift.html", "#view=xy")
            k = path_pixels(b)
            check(k >= 600 * scale, "%dx%d scale %d: %d path-coloured pixels" % (w, h, scale, k))
        finally:
            b.quit()

# ---- Without WebGL the page says so.
b = Browser(extra=["--disable-webgl", "--disable-3d-apis"])
try:
    st = b.open("gyration.html")
    check(st.startswith("error") and b.el("#message").is_displayed() and "could not be shown" in b.text("#message"),
          "no WebGL: status %r, message %r" % (st, b.text("#message")))
finally:
    b.quit()

print("%d passed, %d failed" % (passes, fails))
sys.exit(1 if fails else 0)
