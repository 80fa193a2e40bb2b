#!/usr/bin/python3
"""The viewer in a real browser: Chromium driven by Selenium (chromedriver),
pages opened from file://, real frames. What a person would check:
the path is there in the screenshot in its colours (a fast particle, the
planar examples in every view, extents from 1e-320 to 1e300), the page
with no data opens a file through its file input, each view button, play
moves the marker, the chart moves it too, the space bar plays after a
button was clicked, a saved picture is a PNG on a light background with
the path, the view's name and its labels in it, at the screen's size and
at twice it, a reference run gives the distance at the same time, Russian
and English in every text, every control from the keyboard with its focus
shown, both axis names and three numbers on each axis in every view from
a phone to 2560x1440 and after zooming with the wheel (toward the cursor),
nothing cut off from 800x600 to 2560x1440 at scales 1 and 2, a file that
cannot be drawn (an empty one too) says so on the page and in its status.

    view_browser.py WORK_DIR            the pages view_test.sh browser made
    view_browser.py WORK_DIR --big FILE [SEGMENTS]
                                       a long run, drawn through SEGMENTS at
                                       most (the page's limit set to it;
                                       60000, the page's own, by default)
Prints one line a failure and "N passed, N failed".
"""
import io
import json
import os
import re
import sys
import time

# The shared part is read from the sources; no compiled copy is left beside it.
sys.dont_write_bytecode = True
import chromium  # noqa: E402
from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.keys import Keys

work = os.path.abspath(sys.argv[1])
check = chromium.tally.check


def url(name, frag=""):
    return "file://" + os.path.join(work, name) + frag


RAMP, count_near = chromium.RAMP, chromium.count_near


def hexrgb(s):
    return tuple(int(s[i:i + 2], 16) for i in (1, 3, 5))


class Browser:
    def __init__(self, width=1200, height=800, scale=1, lang="en-US", extra=()):
        self.downloads = os.path.join(work, "downloads-%dx%d-%s" % (width, height, lang))
        os.makedirs(self.downloads, exist_ok=True)
        self.d = chromium.start(work, width, height, self.downloads, lang, extra)
        self.resize(width, height, scale)

    def resize(self, width, height, scale, mobile=False):
        """The viewport's CSS size and pixel ratio, as a screen, a phone or a zoomed browser gives them."""
        self.scale = scale
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})

    def quit(self):
        self.d.quit()

    def attr(self, name):
        return self.d.find_element(By.TAG_NAME, "body").get_attribute(name)

    def status(self):
        return self.attr("data-status") or ""

    def wait(self, pred, timeout=60):
        return chromium.wait(pred, timeout)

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

    def keys(self, *k):
        ActionChains(self.d).send_keys(*k).perform()
        self.settle()

    def active(self):
        return self.d.execute_script("var e = document.activeElement; return e ? (e.id || e.getAttribute('data-view') || e.tagName) : '';")

    def labels(self):
        """The labels shown over the view: text, class, centre (CSS pixels in the view)."""
        return self.d.execute_script("""
          var s = document.getElementById('stage').getBoundingClientRect(), out = [];
          document.querySelectorAll('#labels .lab').forEach(function (e) {
            if (e.style.display === 'none') return;
            var r = e.getBoundingClientRect();
            out.push([e.textContent, e.className, (r.left + r.right) / 2 - s.left, (r.top + r.bottom) / 2 - s.top,
                      r.left - s.left, r.top - s.top, r.right - s.left, r.bottom - s.top]);
          });
          return out;""")

    def dot(self, name):
        """The centre of a mark (start, end, marker) on the page, or None when hidden."""
        return self.d.execute_script("""
          var e = document.querySelector('.mark-dot.' + arguments[0]);
          if (!e || e.style.display === 'none') return null;
          var r = e.getBoundingClientRect(); return [(r.left + r.right) / 2, (r.top + r.bottom) / 2];""", name)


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


def positions(path):
    """The positions of a trajectory file, read here, as pole writes them."""
    with open(path) as f:
        rows = [tuple(float(v) for v in line.split()) for line in f if line.strip()]
    return rows[:-1] if len(rows) >= 2 and rows[-1] == rows[-2] else rows


def readout_number(b, after):
    """The number after the last "= " of the readout's part that begins with after."""
    m = re.search(re.escape(after) + r"[^·]*= (\S+)(  ·|$)", b.text("#readout"))
    return float(m.group(1)) if m else None


# The labels shown: the axes' names (their letters; a name may say an
# offset, "X − 1000000") and the numbers.
def classify(labels):
    names = sorted(l[0][0] for l in labels if "axis" in l[1])
    numbers = [l for l in labels if "axis" not in l[1] and "mark" not in l[1]]
    return names, numbers


# ---- A run of 10^7 positions and more, through the page's file input:
# drawn, its chart over every step, the playback through every position;
# keys answered while it plays; the zoom gives finer detail, the axes their
# numbers; the readout's last position is the file's.
def big_run(path, budget):
    last = None
    with open(path, "rb") as f:
        lines = sum(chunk.count(b"\n") for chunk in iter(lambda: f.read(1 << 24), b""))
        f.seek(-4096, 2)
        last = [float(v) for v in f.read().decode().split("\n")[-2].split()]
    b = Browser()
    try:
        b.open("pole-viewer.html")
        if budget != 60000:
            b.d.execute_script("PoleViewer.limits.segments = arguments[0];", budget)
        b.upload("#file", path)
        st = b.wait(lambda: b.status() not in ("waiting", "loading") and b.status(), 900)
        m = re.match(r"(\S+): (\d+) positions, one per step$", b.text("#title"))
        # The last line repeats the one before: pole's end.
        check(st == "rendered" and m and int(m.group(2)) == lines - 1, "big: status %r, title %r" % (st, b.text("#title")))
        n = int(m.group(2)) if m else 0
        segments = int(b.attr("data-segments") or 0)
        # Within the limit, and near it: the path needed more.
        check(budget / 2 < segments <= budget and path_pixels(b) >= 400, "big: %d segments, %d path pixels" % (segments, path_pixels(b)))
        check(b.wait(lambda: b.el("#chart").get_attribute("data-left"), 300), "big: no chart")
        img = b.shot()
        img.save(os.path.join(work, "big.png"))
        box = b.d.execute_script("var r = document.getElementById('chart').getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];")
        check(count_near(img, tuple(int(v) for v in box), [(0xff, 0xb3, 0x47)], 30) >= 200, "big: no line in the chart")
        # The last position, as the readout gives it.
        b.d.execute_script("poleViewer.setAt(arguments[0]);", n - 1)
        want = "step %d of %d · (%s)" % (n, n, "; ".join("%g" % v if v else "0" for v in last))
        check(b.text("#readout").startswith(want), "big: readout %r, want %r" % (b.text("#readout"), want))
        # Playing, the space bar pauses: the marker stands still after it.
        b.d.execute_script("poleViewer.setAt(0);")
        b.el("#play").click()
        time.sleep(1.5)
        b.keys(" ")
        a0 = int(b.attr("data-at"))
        time.sleep(0.5)
        check(b.text("#play") == "Play" and a0 > 0 and int(b.attr("data-at")) == a0,
              "big: after space %r, marker %d then %s" % (b.text("#play"), a0, b.attr("data-at")))
        # Zoomed in toward the start: finer detail, the axes still numbered.
        for view in ("3d", "xy"):
            b.el('button[data-view="%s"]' % view).click()
            b.settle()
            s0 = b.dot("start")
            for _ in range(4):
                ActionChains(b.d).scroll_from_origin(ScrollOrigin.from_viewport(int(s0[0]), int(s0[1])), 0, -300).perform()
            b.settle()
            before = b.attr("data-segments")
            b.wait(lambda: b.attr("data-segments") != before, 120)
            b.settle()
            counts = b.d.execute_script("return poleViewer.counts();")
            segs = int(b.attr("data-segments") or 0)
            check(all(counts[a][0] == 1 and counts[a][1] >= 3 for a in AXES[view]) and 0 < segs <= budget and path_pixels(b) >= 100,
                  "big, %s zoomed: %s, %d segments, %d path pixels" % (view, counts, segs, path_pixels(b)))
            b.shot().save(os.path.join(work, "big-zoomed-%s.png" % view))
        check(not b.errors(), "big: console errors %s" % b.errors())
    finally:
        b.quit()


AXES = {"3d": "XYZ", "xy": "XY", "xz": "XZ", "yz": "YZ"}
if len(sys.argv) > 3 and sys.argv[2] == "--big":
    big_run(os.path.abspath(sys.argv[3]), int(sys.argv[4]) if len(sys.argv) > 4 else 60000)
    sys.exit(chromium.tally.report())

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

    # ---- Save picture: a PNG of the view on a light background, with its
    # title, the view's name and the labels where the screen shows them; at
    # the screen's size and at twice it.
    b.open("exb-drift.html", "#view=xy")
    shown = b.labels()
    stage = b.d.execute_script("var r = document.getElementById('stage').getBoundingClientRect(); return [r.width, r.height];")
    sizes = []
    for button, scale in (("#save", 1), ("#save2", 2)):
        b.d.execute_script("document.body.removeAttribute('data-saved');")
        b.el(button).click()
        saved = b.wait(lambda: b.attr("data-saved"), 20)
        if not check(saved, "save %s: nothing saved" % button):
            continue
        fname = saved.split()[0]
        path = os.path.join(b.downloads, fname)
        b.wait(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 20)
        if not check(os.path.exists(path), "save: %s not in the downloads" % fname):
            continue
        img = Image.open(path).convert("RGB")
        img.save(os.path.join(work, "saved-%d.png" % scale))
        sizes.append(img.size)
        check(fname == "Zapis-xy%s.png" % ("" if scale == 1 else "-x2"), "save: named %r" % fname)
        check(img.getpixel((2, 2)) == (255, 255, 255), "save: corner %s is not white" % (img.getpixel((2, 2)),))
        k = count_near(img, (0, 0, img.width, img.height), RAMP)
        check(k >= 100 * scale, "save: %d path-coloured pixels in the picture" % k)
        dark = count_near(img, (0, 0, img.width, 34 * scale), [(0x11, 0x11, 0x11)], 40)
        check(dark >= 50 * scale, "save: no title in the picture (%d dark pixels)" % dark)
        # Every label the screen shows is in the picture, at its place:
        # dark text in its box, 34 pixels (the title's band) lower.
        missing = [l[0] for l in shown if count_near(img, tuple(int(v * scale) for v in (l[4], l[5] + 34, l[6], l[7] + 34)),
                                                      [(0x11, 0x11, 0x11), (0x33, 0x33, 0x33), (0x12, 0x86, 0x3a), (0xc0, 0x27, 0x1e)], 60) < 3 * scale]
        check(len(shown) >= 8 and not missing, "save x%d: labels not in the picture: %s of %d" % (scale, missing, len(shown)))
    check(len(sizes) == 2 and sizes[1] == (2 * sizes[0][0], 2 * sizes[0][1]) and sizes[0][0] >= stage[0],
          "save: sizes %s for a view of %s" % (sizes, stage))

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
    check("distance to the reference at the same time = " in b.text("#readout"), "reference: readout %r" % b.text("#readout"))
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
    check("distance to the reference at the same time = 0" in b.text("#readout"), "drop: readout %r" % b.text("#readout"))
    # What cannot be drawn says so, on the page and in its status.
    for f, want, says in [("allnan.txt", "nothing to draw", "no position has three finite coordinates"),
                          ("short.txt", "bad file", "short.txt is not a trajectory file (line 2: expected three numbers)."),
                          ("empty.txt", "bad file", "empty.txt is empty (no step was written).")]:
        b.upload("#file", os.path.join(work, f))
        st = b.wait(lambda: b.status().startswith(want) and b.status(), 30)
        check(st and b.el("#message").is_displayed() and says in b.text("#message"),
              "%s: status %r, message %r" % (f, b.status(), b.text("#message")))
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


# ---- Two runs compared at the same time. exb-drift has a step of 0.1,
# exb-half 0.05 and exb-third 0.03 (for the same time, 143): position k of
# the first is at (k + 1) 0.1, as are position 2k + 1 of the second and the
# point a third of the way from position 3.33k + 2.33 to the next of the
# third. The distances are computed here from the files.
main = positions(os.path.join(work, "exb-drift", "Zapis.txt"))
refs = {"exb-half.txt": (positions(os.path.join(work, "exb-half.txt")), 0.05),
        "exb-third.txt": (positions(os.path.join(work, "exb-third.txt")), 0.03)}


def distance_at(k, ref, dq, dp=0.1):
    """None when the reference has ended by then."""
    j = (k + 1) * dp / dq - 1
    if j > len(ref) - 1 + 1e-9:
        return None
    j0 = int(j)
    if abs(j - round(j)) < 1e-9:
        j0, f = round(j), 0.0
    else:
        f = j - j0
    q = [ref[j0][c] + f * (ref[j0 + 1][c] - ref[j0][c]) if f else ref[j0][c] for c in range(3)]
    return sum((main[k][c] - q[c]) ** 2 for c in range(3)) ** 0.5


b = Browser()
try:
    b.open("pole-viewer.html")
    b.upload("#file", os.path.join(work, "exb-drift", "Zapis.txt"))
    b.wait(lambda: b.status() == "rendered", 60)
    for name, (ref, dq) in refs.items():
        b.upload("#reffile", os.path.join(work, name))
        b.wait(lambda: name in b.text("#refname") and "reference" in b.text("#readout"), 30)
        for typed in (False, True):
            if typed:
                for field, v in (("#step", "0.1"), ("#refstep", str(dq))):
                    b.el(field).clear()
                    b.el(field).send_keys(v)
            elif name == "exb-third.txt":
                # Without the steps the runs are taken to last as long:
                # 1430 steps of 0.1 and 4766 of 0.03 are not quite.
                continue
            for k in (0, 10, 700, 1429, 1430):
                b.d.execute_script("poleViewer.setAt(arguments[0]);", k)
                got, want = readout_number(b, "distance to the reference at the same time"), distance_at(k, ref, dq)
                if want is None:
                    check("the reference has ended by this time" in b.text("#readout"), "%s, step %d: %r" % (name, k + 1, b.text("#readout")))
                    continue
                check(got is not None and abs(got - want) <= 1e-5 * want + 1e-12,
                      "%s%s, step %d: distance %s, want %.6g (%s)" % (name, " typed" if typed else "", k + 1, got, want, b.text("#readout")))
            if typed:
                check("at the same time (t = 71.1) = " in b.d.execute_script("poleViewer.setAt(710); return document.getElementById('readout').textContent;"),
                      "%s typed: the time not in the readout %r" % (name, b.text("#readout")))
            check(b.el("#refsteps").is_displayed() and ("from the two steps" if typed else "taken to last as long") in b.text("#steptext"),
                  "%s: the side bar says %r" % (name, b.text("#steptext")))
    # The first run's half-step reference, half way: the runs differ by
    # the scheme's error, 0.0048 at the same time, where the same fraction
    # of the runs would give 0.0297.
    b.upload("#reffile", os.path.join(work, "exb-half.txt"))
    b.wait(lambda: "exb-half.txt" in b.text("#refname"), 30)
    b.d.execute_script("poleViewer.setAt(714);")
    got = readout_number(b, "distance to the reference at the same time")
    check(got is not None and abs(got - distance_at(714, refs["exb-half.txt"][0], 0.05)) < 1e-6,
          "half way: %s" % b.text("#readout"))
finally:
    b.quit()

# ---- A view in another page, as the API's header has it: in its
# container, its status there; a run fed in pieces; the page's own text
# field keeps its space bar; the page's own texts follow the switch.
b = Browser()
try:
    b.d.get(url("host-page.html"))
    view = lambda a: b.el("#view").get_attribute(a)
    check(b.wait(lambda: view("data-status") == "waiting", 30), "host: status %r" % view("data-status"))
    with open(os.path.join(work, "gyration", "Zapis.txt")) as f:
        text = f.read()
    b.d.execute_script("view.begin('Zapis.txt');")
    for k in range(0, len(text), 5000):
        b.d.execute_script("view.append(arguments[0]);", text[k:k + 5000])
    got = b.d.execute_script("return view.finish();")
    b.wait(lambda: view("data-status") == "rendered", 60)
    x, y, w, h = (int(v) for v in view("data-canvas").split())
    k = count_near(b.shot(), (x, y, x + w, y + h), RAMP)
    check(got == {"ok": True, "n": 2141} and k >= 200 and b.text("#title") == "Zapis.txt: 2141 positions, one per step"
          and b.d.execute_script("return document.title;") == "a page that holds a view",
          "host: %r, %d path pixels, title %r" % (got, k, b.text("#title")))
    b.el("#own").send_keys("a b")
    check(b.el("#own").get_attribute("value") == "a b" and b.text("#play") == "Play",
          "host: the text field got %r, play %r" % (b.el("#own").get_attribute("value"), b.text("#play")))
    b.el("#lang").click()
    b.settle()
    check(b.text("#ownbutton") == "Запустить" and b.text("#play") == "Пуск", "host: its own texts %r" % b.text("#ownbutton"))
    check(not b.errors(), "host: console errors %s" % b.errors())
finally:
    b.quit()

# ---- Keyboard: every control reached with Tab, its focus shown; the
# toolbar's arrows; Space and Enter press a focused button; Enter on Play
# plays and pauses, the focus staying on it; space plays elsewhere.
b = Browser()
try:
    b.open("gyration.html", "#view=3d")
    reached = []
    for i in range(14):
        b.keys(Keys.TAB)
        a = b.active()
        reached.append(a)
        if a in ("open", "openref", "save", "play", "3d") and a not in reached[:-1]:
            # Its focus ring: a solid outline, and its colour around it on the screen.
            ring = b.d.execute_script("var s = getComputedStyle(document.activeElement); return [s.outlineStyle, s.outlineWidth];")
            r = b.d.execute_script("var r = document.activeElement.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];")
            box = tuple(int(v * b.scale) for v in (r[0] - 5, r[1] - 5, r[2] + 5, r[3] + 5))
            k = count_near(b.shot(), box, [(0xff, 0xd4, 0x79)], 30)
            check(ring[0] == "solid" and ring[1] == "3px" and k >= 40, "focus on %s: outline %s, %d ring pixels" % (a, ring, k))
    for want in ("3d", "open", "openref", "save", "save2", "lang", "play", "pos", "speed"):
        check(want in reached, "Tab never reaches %s (%s)" % (want, reached))
    check(not any(x in reached for x in ("xy", "xz", "yz", "file", "reffile")), "Tab stops inside the toolbar or on a hidden input: %s" % reached)
    # The toolbar: arrows move the focus, Space presses, Enter too.
    b.el('button[data-view="3d"]').send_keys(Keys.ARROW_RIGHT)
    check(b.active() == "xy" and b.attr("data-view") == "3d", "toolbar: the arrow moved to %s, view %s" % (b.active(), b.attr("data-view")))
    playing = b.text("#play")
    b.keys(" ")
    check(b.attr("data-view") == "xy" and b.active() == "xy" and b.text("#play") == playing,
          "Space on XY: view %s, focus %s, play %r" % (b.attr("data-view"), b.active(), b.text("#play")))
    b.keys(Keys.ARROW_RIGHT, Keys.ENTER)
    check(b.attr("data-view") == "xz" and b.el('button[data-view="xz"]').get_attribute("aria-pressed") == "true",
          "Enter on XZ: view %s" % b.attr("data-view"))
    b.keys(Keys.END)
    check(b.active() == "yz", "End in the toolbar: focus on %s" % b.active())
    # Enter on Play: plays; again: pauses; the focus stays on it.
    b.d.execute_script("document.getElementById('play').focus();")
    b.keys(Keys.ENTER)
    check(b.text("#play") == "Pause" and b.active() == "play", "Enter on Play: %r, focus %s" % (b.text("#play"), b.active()))
    b.keys(Keys.ENTER)
    check(b.text("#play") == "Play" and b.active() == "play", "Enter again: %r, focus %s" % (b.text("#play"), b.active()))
    b.keys(" ")
    check(b.text("#play") == "Pause", "Space on Play: %r" % b.text("#play"))
    b.keys(" ")
    # Open… from the keyboard opens the file input (its click, as the
    # browser's file chooser would open).
    b.d.execute_script("window.fileClicked = 0; document.getElementById('file').addEventListener('click', function (e) {"
                       " window.fileClicked++; e.preventDefault(); });")
    b.d.execute_script("document.getElementById('open').focus();")
    b.keys(Keys.ENTER)
    check(b.d.execute_script("return window.fileClicked;") == 1, "Enter on Open…: the file input was not opened")
    # The position slider: arrows step the marker; space there plays.
    b.d.execute_script("document.getElementById('pos').focus();")
    at = int(b.attr("data-at"))
    b.keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
    check(int(b.attr("data-at")) == at + 2, "arrows on the position: %s from %d" % (b.attr("data-at"), at))
    b.keys(" ")
    check(b.text("#play") == "Pause", "Space on the position slider: %r" % b.text("#play"))
    b.keys(" ")
    check(not b.errors(), "keyboard: console errors %s" % b.errors())
finally:
    b.quit()

# ---- Both axes named and numbered in every view, at any size, and after
# zooming with the wheel toward the cursor: the point under the cursor
# stays there, and the axes number what the view shows.
SIZES = [("phone 390x844 at 3", 390, 844, 3, True), ("a 1200x800 window zoomed to 200 %", 600, 400, 2, False),
         ("800x600", 800, 600, 1, False), ("2560x1440", 2560, 1440, 1, False)]
b = Browser()
try:
    for label, w, h, scale, mobile in SIZES:
        b.resize(w, h, scale, mobile)
        for page in (["gyration.html", "offset.html"] if w < 1000 else ["gyration.html"]):
            for view in ("3d", "xy", "xz", "yz"):
                st = b.open(page, "#view=" + view)
                height = b.d.execute_script("return document.getElementById('stage').getBoundingClientRect().height;")
                check(st == "rendered" and height >= 250, "%s, %s %s: status %r, the view %d px high" % (label, page, view, st, height))
                for zoom in (0, 3):
                    if zoom:
                        # With the cursor at the start: the point under the
                        # cursor stays, the rest moves away from it by the
                        # zoom, so the start (a pixel off the cursor at most)
                        # moves by that pixel times the zoom.
                        s0, z0 = b.dot("start"), b.d.execute_script("return poleViewer.zoom();")
                        c = (int(s0[0]), int(s0[1]))
                        for _ in range(zoom):
                            ActionChains(b.d).scroll_from_origin(ScrollOrigin.from_viewport(*c), 0, -300).perform()
                            b.settle()
                        s1, f = b.dot("start"), b.d.execute_script("return poleViewer.zoom();") / z0
                        want = (c[0] + f * (s0[0] - c[0]), c[1] + f * (s0[1] - c[1]))
                        check(s1 and f > 1.5 and abs(s1[0] - want[0]) < 0.6 and abs(s1[1] - want[1]) < 0.6,
                              "%s, %s %s: zoomed by %.3g toward %s: the start from %s to %s, want %s" % (label, page, view, f, c, s0, s1, want))
                    names, numbers = classify(b.labels())
                    counts = b.d.execute_script("return poleViewer.counts();")
                    want = AXES[view]
                    ok = names == sorted(want) and all(counts[a][1] >= 3 for a in want) and len(numbers) >= 3 * len(want)
                    if not check(ok, "%s, %s %s%s: names %s, numbers %s (%d shown)" % (label, page, view, " zoomed" if zoom else "",
                                                                                     names, counts, len(numbers))):
                        b.shot().save(os.path.join(work, "axes-%s-%s-%d.png" % (page, view, w)))
                    if view == "xy" and zoom and page == "gyration.html":
                        b.shot().save(os.path.join(work, "zoomed-%dx%d.png" % (w, h)))
        b.shot().save(os.path.join(work, "size-%dx%d.png" % (w, h)))
    # A projection is moved by a drag (with the mouse's left button), not turned.
    b.resize(1200, 800, 1)
    b.open("gyration.html", "#view=xy")
    s0 = b.dot("start")
    ActionChains(b.d).move_to_element_with_offset(b.el("#stage"), 0, 0).click_and_hold().move_by_offset(40, 25).release().perform()
    b.settle()
    s1 = b.dot("start")
    check(s1 and abs(s1[0] - s0[0] - 40) < 1.5 and abs(s1[1] - s0[1] - 25) < 1.5 and b.attr("data-view") == "xy",
          "drag in XY: the start from %s to %s" % (s0, s1))
finally:
    b.quit()

# ---- Every text in the language chosen: in Russian no English word
# shows, nor in a tooltip or a name for a screen reader; in English no
# Russian one (but the switch's own name for Russian).
TEXTS_SHOWN = """
var out = [], root = document.body;
function shown(e) {
  for (var p = e; p && p !== document.body; p = p.parentElement) {
    var cs = getComputedStyle(p);
    if (cs.display === 'none' || cs.visibility === 'hidden' || p.hidden) return false;
  }
  return true;
}
var walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
for (var n = walk.nextNode(); n; n = walk.nextNode())
  if (n.parentElement && n.parentElement.tagName !== 'SCRIPT' && n.parentElement.tagName !== 'TEMPLATE' && shown(n.parentElement) && n.data.trim())
    out.push(n.data.trim());
document.querySelectorAll('[title], [aria-label]').forEach(function (e) {
  if (e.id === 'lang') return;
  if (e.title) out.push(e.title);
  if (e.getAttribute('aria-label')) out.push(e.getAttribute('aria-label'));
});
out.push(document.title);
return out;
"""
# File names and kinds, and the names of other programs, are the same in both languages.
ALLOWED = re.compile(r"[\w.-]*\.(txt|html|xlsx)|\b(3D|XY|XZ|YZ|X|Y|Z|EN|RU|t|LibreOffice|Calc|Excel)\b|\d+(\.\d+)?(e-?\d+)?|\|.?Δr\|")
b = Browser(lang="ru-RU")
try:
    # Russian by the browser's language, and the switch.
    b.open("gyration.html")
    check(b.text("#play") == "Пуск" and "позиц" in b.text("#title"), "ru: play %r, title %r" % (b.text("#play"), b.text("#title")))
    b.el("#lang").click()
    b.settle()
    check(b.text("#play") == "Play" and "positions" in b.text("#title"), "switch to en: play %r" % b.text("#play"))
    b.open("pole-viewer.html")
    b.upload("#file", os.path.join(work, "exb-drift", "Zapis.txt"))
    b.wait(lambda: b.status() == "rendered", 60)
    b.upload("#reffile", os.path.join(work, "exb-half.txt"))
    b.wait(lambda: "exb-half.txt" in b.text("#refname"), 30)
    for lang, foreign in (("ru", re.compile(r"[A-Za-z]{2,}")), ("en", re.compile(r"[А-Яа-яЁё]"))):
        if lang == "en":
            b.el("#lang").click()
            b.settle()
        texts = b.d.execute_script(TEXTS_SHOWN)
        bad = [t for t in texts if foreign.search(ALLOWED.sub(" ", t))]
        check(texts and not bad, "%s: words of the other language: %s" % (lang, bad))
    b.el("#lang").click()
    b.settle()
    check(b.text("#rate").endswith("шаг./с") and b.text("#play") == "Пуск", "ru: rate %r, play %r" % (b.text("#rate"), b.text("#play")))
    # A message follows the switch too.
    b.upload("#file", os.path.join(work, "empty.txt"))
    b.wait(lambda: b.status().startswith("bad file"), 30)
    ru_text = b.text("#message")
    b.el("#lang").click()
    b.settle()
    check("пуст" in ru_text and b.text("#message") == "empty.txt is empty (no step was written).",
          "the message in both languages: %r, %r" % (ru_text, b.text("#message")))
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
  var box = e.classList.contains('lab') ? stage : { left: 0, top: 0, right: W, bottom: Math.max(H, document.documentElement.scrollHeight) };
  if (r.left < box.left - 0.5 || r.top < box.top - 0.5 || r.right > box.right + 0.5 || r.bottom > box.bottom + 0.5)
    out.push('outside: ' + name(e) + ' ' + [r.left, r.top, r.right, r.bottom].map(Math.round));
  if (e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== 'visible') out.push('cut: ' + name(e));
});
var aside = document.querySelector('aside');
if (aside.scrollHeight > aside.clientHeight + 1) out.push('aside scrolls: ' + aside.scrollHeight + ' > ' + aside.clientHeight);
if (document.documentElement.scrollHeight > H + 1 || document.documentElement.scrollWidth > W + 1) out.push('page scrolls');
return out;
"""
b = Browser()
try:
    for (w, h) in [(800, 600), (1024, 768), (1366, 768), (1920, 1080), (2560, 1440)]:
        for scale in (1, 2):
            b.resize(w, h, scale)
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
    # Narrower or lower, the page scrolls, but never across, and nothing
    # in it leaves the page's width.
    for (w, h, scale, mobile) in [(390, 844, 3, True), (600, 400, 2, False)]:
        b.resize(w, h, scale, mobile)
        st = b.open("gyration.html", "#view=3d")
        problems = [p for p in b.d.execute_script(CUT) if not p.startswith("page scrolls") and not p.startswith("aside scrolls")]
        wide = b.d.execute_script("return document.documentElement.scrollWidth;")
        check(st == "rendered" and wide <= w + 1 and not [p for p in problems if "outside" in p and "lab" not in p],
              "%dx%d: %s, %d px wide, %s" % (w, h, st, wide, problems))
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

sys.exit(chromium.tally.report())
