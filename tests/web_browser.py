#!/usr/bin/python3
"""pole-web.html in a real browser: Chromium driven by Selenium
(chromedriver), the page opened from file://, the program in its worker.
What a person would check, against the native program's own files:
a dialogue typed with two ordinary mistakes (a vector written "1,0,0", a
decimal comma) shows the program's hints and asks again, Up brings back
the answer given at that prompt, and the Zapis.txt downloaded is the
native program's for the meant answers, byte for byte; the path is drawn
(its colours in the view, in a screenshot); an answers file opened with
the control and one dropped on the page, an example from the list and a
link's answers each give the native file; the link's answers wait for
Run, and Copy link gives the same link back; Stop in a long run keeps
whole lines, each three numbers, a beginning of the native file; Ctrl-D
at an empty line ends the input; the page's words in Russian and in
English; the end of a run names the file as the page keeps it, and a huge
run is asked about or refused in terms of the browser's memory (the words
of the tests' catalogue, tests/texts.txt); for a screen reader the progress
bar named, no canvas a nameless Tab stop, the answer field described by the
prompt asked; a browser without WebAssembly (--jitless) told so plainly;
at 960x540 and scale 2 (1920x1080 at 200 %) the 3D view names every axis
with three numbers, each name's pixels in the screenshot; at 390x844 (a
phone) and 1280x720 the console and its input line are on the screen and
nothing lies beyond its right edge.

    web_browser.py WORK_DIR PAGE.html NATIVE_POLE EXAMPLES_DIR [PART...]
PARTs (default all): typed_dialogue answers_file_and_drop example_and_link
stop_and_eof languages page_words screen_reader no_webassembly zoomed_axes
layout.
Prints one line a failure and "N passed, N failed"; the screenshots stay
in WORK_DIR (web-*.png).
"""
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

# The shared part is read from the sources; no compiled copy is left beside it.
sys.dont_write_bytecode = True
import chromium  # noqa: E402
from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

work = os.path.abspath(sys.argv[1])
page = os.path.abspath(sys.argv[2])
native = os.path.abspath(sys.argv[3])
examples = os.path.abspath(sys.argv[4])
only = sys.argv[5:]
check = chromium.tally.check


def native_run(answers):
    """Zapis.txt of the native program with the answers piped, in a folder of its own."""
    d = tempfile.mkdtemp(prefix="native-", dir=work)
    subprocess.run([native], input=answers.encode(), cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=600)
    with open(os.path.join(d, "Zapis.txt"), "rb") as f:
        return f.read()


RAMP, count_near = chromium.RAMP, chromium.count_near


class Browser:
    def __init__(self, width, height, mobile=False):
        self.downloads = tempfile.mkdtemp(prefix="downloads-", dir=work)
        self.d = chromium.start(work, width, height, self.downloads, lang="ru", script_timeout=300)
        self.width, self.height = width, height
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def quit(self):
        self.d.quit()

    def run_state(self):
        return self.d.find_element(By.TAG_NAME, "body").get_attribute("data-run") or ""

    def attr(self, name):
        return self.d.find_element(By.TAG_NAME, "body").get_attribute(name) or ""

    def wait(self, pred, timeout=120):
        return chromium.wait(pred, timeout)

    def open(self, frag=""):
        self.d.get("about:blank")
        self.d.get("file://" + page + frag)
        self.wait(lambda: self.run_state() not in ("", "loading") and self.run_state() != "running", 300)
        return self.run_state()

    def el(self, css):
        return self.d.find_element(By.CSS_SELECTOR, css)

    def console(self):
        return self.d.execute_script("return document.getElementById('w-rows').textContent + document.getElementById('w-row').textContent;")

    def wait_reading(self):
        self.wait(lambda: self.run_state() == "reading" or self.run_state().startswith(("exit", "error")), 300)
        return self.run_state()

    def wait_exit(self, timeout=600):
        self.wait(lambda: re.match(r"exit|error|stopped", self.run_state()), timeout)
        return self.run_state()

    def type_line(self, text):
        inp = self.el("#w-input")
        inp.send_keys(text, Keys.ENTER)

    def download(self):
        """Download Zapis.txt: the bytes the browser saved."""
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.el("#w-download").click()
        path = os.path.join(self.downloads, "Zapis.txt")
        self.wait(lambda: os.path.exists(path) and not any(f.endswith(".crdownload") for f in os.listdir(self.downloads)), 120)
        if not os.path.exists(path):
            return None
        time.sleep(0.2)
        with open(path, "rb") as f:
            return f.read()

    def shot(self, name):
        png = self.d.get_screenshot_as_png()
        with open(os.path.join(work, name), "wb") as f:
            f.write(png)
        return Image.open(io.BytesIO(png))

    def rect(self, css):
        return self.d.execute_script("var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                                     "return [r.left, r.top, r.right, r.bottom];", css)

    def view_status(self):
        return self.el("#w-view").get_attribute("data-status") or ""

    def errors(self):
        return [e["message"] for e in self.d.get_log("browser") if e["level"] == "SEVERE"]


def same(got, want, what):
    if got == want:
        return check(True, what)
    if got is None:
        return check(False, what + ": nothing downloaded")
    k = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))
    return check(False, "%s: %d bytes, the native program's %d; first difference at byte %d: %r / %r"
                 % (what, len(got), len(want), k, got[max(0, k - 20):k + 20], want[max(0, k - 20):k + 20]))


def drawn(b, name, what):
    """The path in its colours in the view's stage, in a screenshot."""
    b.wait(lambda: b.view_status() == "rendered", 120)
    time.sleep(0.5)
    img = b.shot(name)
    box = [int(v) for v in b.rect("#stage")]
    n = count_near(img, tuple(box), RAMP)
    return check(n > 200, "%s: %d path-coloured pixels in the view %s (%s)" % (what, n, box, b.view_status()))


def example_text(name):
    with open(os.path.join(examples, name + ".txt"), encoding="utf-8") as f:
        return f.read()


def typed_dialogue(b):
    """A dialogue typed with two mistakes, Up at the prompt asked again."""
    check(b.open() == "reading", "the page opens with the program waiting for the menu's answer: " + b.run_state())
    check(b.d.execute_script("return document.activeElement && document.activeElement.id;") == "w-input",
          "the input line has the focus when the page opens")
    meant = ["1", "1 0 0", "0 0 1", "0 0 0", "0 0 0", "1", "0.01"]
    typed = ["1", "1,0,0", None, "1 0 0", "0 0 1", "0 0 0", "0 0 0", "1", "0,01", "0.01"]
    for line in typed:
        if b.wait_reading() != "reading":
            break
        if line is None:
            # Up: the answer given before at this prompt.
            b.el("#w-input").send_keys(Keys.ARROW_UP)
            check(b.el("#w-input").get_attribute("value") == "1,0,0",
                  "Up at the velocity prompt asked again: %r" % b.el("#w-input").get_attribute("value"))
            b.d.execute_script("document.getElementById('w-input').value = '';")
            continue
        n = len(b.console())
        b.type_line(line)
        b.wait(lambda: len(b.console()) > n + len(line), 60)
    state = b.wait_exit()
    check(state == "exit 0", "the typed dialogue ends with status 0: " + str(state))
    text = b.console()
    for hint in ["1,0,0\nЧисла разделяются пробелами. Введите «1 0 0» вместо «1,0,0».\nВведите начальные координаты скорости: \n1 0 0\n(1;0;0)\n",
                 "0,01\nДесятичный разделитель: точка. Введите «0.01» вместо «0,01».\nВведите шаг по времени: \n0.01\n",
                 "Выберете поле, в которое вы хотите поместить частицу: \n1) Однородное;\n2) Стандартное;\n3) Произвольное.\n1\n"]:
        check(hint in text, "the console shows %r; it holds:\n%s" % (hint, text))
    check("\n101\n" in text, "the step count 101 on the console")
    same(b.download(), native_run("\n".join(meant) + "\n"), "typed dialogue: Zapis.txt")
    check(b.d.execute_script("return document.getElementById('w-answers').value;") == "\n".join(meant) + "\n",
          "the Answers box holds the answers taken, not the slips")
    drawn(b, "web-typed-1280x720.png", "typed dialogue")


def answers_file_and_drop(b):
    b.open()
    path = os.path.join(examples, "gyration.txt")
    b.el("#w-file").send_keys(path)
    check(b.wait_exit() == "exit 0", "answers file: status 0: " + b.run_state())
    same(b.download(), native_run(example_text("gyration")), "answers file gyration.txt: Zapis.txt")
    check(b.d.execute_script("return document.getElementById('w-answers').value;") == example_text("gyration"),
          "answers file: its text in the Answers box")
    drawn(b, "web-file.png", "answers file")
    # A file dropped on the console: a DataTransfer of it, as a drop gives one.
    text = example_text("inverse-square")
    b.d.execute_script("""
      var dt = new DataTransfer();
      dt.items.add(new File([arguments[0]], 'inverse-square.txt', { type: 'text/plain' }));
      var at = document.getElementById('w-console');
      at.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
      at.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));""", text)
    b.wait(lambda: b.run_state() == "running" or b.run_state().startswith("exit"), 60)
    check(b.wait_exit() == "exit 0", "dropped file: status 0: " + b.run_state())
    same(b.download(), native_run(text), "dropped inverse-square.txt: Zapis.txt")
    drawn(b, "web-drop.png", "dropped file")


# The theory panel's numbers for the examples, worked out by hand
# (examples/README.md: ω = |q|·B/m = 1.6/9.11 = 0.175631 for B = 1, the
# period 2π/ω = 35.7749, the radius v⊥/ω = 9.11/1.6 = 5.69375 for v⊥ = 1,
# the pitch v∥·2π/ω = 0.05·35.7749, the drift E/B = 0.1; the total energy
# m·v²/2 + q·φ at the start: 9.11/2 with φ = −ke·ln 1 = 0, and
# 4.555 − 1.6·9/1 for the inverse square).
THEORY = {
    "gyration": {"omega": "0.175631", "period": "35.7749", "radius": "5.69375", "pitch": "1.78874"},
    "exb-drift": {"drift": "0.1", "radius": "0.569375", "omega": "0.175631"},
    "point-orbit": {"energy0": "4.555"},
    "inverse-square": {"energy0": "−9.845"},
}


def theory(b, name):
    """The panel shown when the run ends, with no click: the theory beside the run."""
    b.wait(lambda: b.el("#w-theory").get_attribute("data-theory") == "shown", 60)
    rows = b.d.execute_script("""var out = {};
      document.querySelectorAll('#w-theory tr[data-key]').forEach(function (r) {
        out[r.getAttribute('data-key')] = Array.prototype.map.call(r.cells, function (c) { return c.textContent; }); });
      return out;""")
    for key, want in THEORY[name].items():
        check(key in rows and rows[key][1] == want, "example %s: theory %s is %s: %s" % (name, key, want, rows.get(key)))
    check(b.el("#w-theory").get_attribute("data-theory-by") == "worker",
          "example %s: the theory computed in a worker: %s" % (name, b.el("#w-theory").get_attribute("data-theory-by")))
    text = b.el("#w-theory").text
    check(b.el("#w-theory").is_displayed() and "Расчёт и теория" in text and not re.search(r"NaN|nan|Infinity|undefined", text),
          "example %s: the panel shown in Russian, every value a number or a dash: %r" % (name, text[:300]))
    if name == "gyration":
        # Every measured value and difference of the uniform field a number.
        for key in ("omega", "period", "radius", "gain"):
            check(re.fullmatch(r"[−+]?[0-9.]+(e-?[0-9]+)?", rows.get(key, ["", "", "", ""])[3] or ""),
                  "example gyration: the difference of %s shown: %s" % (key, rows.get(key)))
        b.el("#w-lang").click()
        check("The run and the theory" in b.el("#w-theory").text and "gyration frequency" in b.el("#w-theory").text,
              "the panel in English: %r" % b.el("#w-theory").text[:200])
        b.el("#w-lang").click()
    if name == "point-orbit":
        # The total energy's chart: its line in the screenshot.
        b.d.execute_script("document.querySelector('#w-theory canvas').scrollIntoView();")
        time.sleep(0.5)
        img = b.shot("web-theory-energy.png")
        box = tuple(int(v) for v in b.rect("#w-theory canvas"))
        n = count_near(img, box, [(255, 179, 71)], 30)
        check(n > 100, "point-orbit: the energy's line drawn, %d pixels in %s" % (n, box))


def example_and_link(b):
    b.open()
    sel = b.el("#w-examples")
    names = [o.text for o in sel.find_elements(By.TAG_NAME, "option")][1:]
    check(names == ["exb-drift", "gyration", "inverse-square", "point-orbit"], "the examples listed: %s" % names)
    # Each example typed for the person, one answer each time the program
    # waits (inverse-square's exponents on two lines: the program asks for
    # the rest of them in between).
    for name in names:
        b.d.execute_script("var s = document.getElementById('w-examples'); s.value = String(arguments[0]);"
                           "s.dispatchEvent(new Event('change'));", names.index(name))
        check(b.d.execute_script("return document.getElementById('w-answers').value;") == example_text(name),
              "example %s: its answers shown" % name)
        check(not b.run_state().startswith("running"), "choosing an example does not run it: " + b.run_state())
        b.el("#w-run").click()
        b.wait(lambda: b.run_state() != "reading", 30)
        check(b.wait_exit() == "exit 0", "example %s run: status 0: %s" % (name, b.run_state()))
        text = b.console()
        for line in example_text(name).splitlines():
            check(re.search(r"(\n|: )" + re.escape(line) + "\n", text), "example %s: the answer %r shown as typed" % (name, line))
        if name == "inverse-square":
            check("\n-2 -2 -2\nещё 3 числа (d e f): -10 -10 -10\n" in text,
                  "example inverse-square: the rest of the exponents asked for: %r" % text[-600:])
        same(b.download(), native_run(example_text(name)), "example %s: Zapis.txt" % name)
        theory(b, name)

    # A link: answers with a decimal comma and a Cyrillic word, line ends;
    # shown and run only on Run.
    answers = "3\n0 0 0\n1 0 0\n0 0 1\n0,1 1 0\n1 2 2 1 1 1\n2\n0.01\n"
    meant = answers.replace("0,1 1 0", "0.1 1 0")
    frag = "#answers=" + urllib.parse.quote(answers, safe="")
    b.open(frag)
    check(b.run_state() == "idle", "a link's answers wait: " + b.run_state())
    check(b.d.execute_script("return document.getElementById('w-answers').value;") == answers, "the link's answers shown")
    b.el("#w-copylink").click()
    # From file:// the link's part after "#": the whole link opens on this computer only.
    check(b.attr("data-link") == frag, "Copy link gives %r" % b.attr("data-link"))
    b.el("#w-run").click()
    # The comma is one of the answers: the program's hint, then the meant
    # answer typed in the input line, and the rest of the answers follow.
    b.wait(lambda: "Десятичный разделитель" in b.console() and b.run_state() == "reading", 300)
    b.type_line("0.1 1 0")
    check(b.wait_exit() == "exit 0", "the link's run: status 0: " + b.run_state())
    same(b.download(), native_run(meant), "the link's run: Zapis.txt")


def stop_and_eof(b):
    b.open()
    # 10^7 steps, stopped when the file has a few hundred kilobytes; its
    # lines are those of the same run with fewer steps, so 10^6 steps of
    # the native program are the reference.
    answers = "1\n1 0 0\n0 0 1\n0 0.1 0\n0 0 0\n%s\n0.01\n"
    with open(os.path.join(work, "long.txt"), "w") as f:
        f.write(answers % "100000")
    b.el("#w-file").send_keys(os.path.join(work, "long.txt"))
    b.wait(lambda: int(b.attr("data-zapis") or 0) > 300000 or b.run_state().startswith("exit"), 600)
    check(b.run_state() == "running", "the long run is running: " + b.run_state())
    # The path drawn while the run goes on.
    b.wait(lambda: b.view_status() == "streaming" and b.d.execute_script(
        "return /pole-view/.test(document.getElementById('w-view').className) && !!document.querySelector('#stage canvas');"), 60)
    time.sleep(0.6)
    img = b.shot("web-running.png")
    box = tuple(int(v) for v in b.rect("#stage"))
    n = count_near(img, box, RAMP)
    check(b.view_status() == "streaming" and n > 200,
          "the path drawn while the run goes on: %d path-coloured pixels, view %s" % (n, b.view_status()))
    progress = float(b.el("#w-progress").get_attribute("value") or 0)
    check(0 < progress < 1, "the progress bar moves: %s" % progress)
    b.el("#w-stop").click()
    check(b.wait_exit(60) == "stopped", "Stop: " + b.run_state())
    got = b.download() or b""
    want = native_run(answers % "10000")
    lines = got.split(b"\n")
    check(got.endswith(b"\n") and len(lines) > 1000, "stopped: whole lines, %d bytes, %d lines" % (len(got), len(lines)))
    bad = [l for l in lines[:-1] if len(l.split()) != 3 or not all(re.fullmatch(rb"[-+0-9.e]+|-?inf|-?nan", x) for x in l.split())]
    check(not bad, "stopped: every line three numbers: %r" % bad[:3])
    check(len(got) < len(want) and want.startswith(got),
          "stopped: the file is a beginning of the native one (%d of %d bytes)" % (len(got), len(want)))
    check(("%d." % (len(lines) - 1)) in b.el("#w-state").text, "stopped: the page says how many lines: " + b.el("#w-state").text)
    drawn(b, "web-stopped.png", "stopped run")

    # Ctrl-D at an empty line: the input ends before the velocity's answer.
    b.open()
    b.wait_reading()
    b.type_line("1")
    b.wait(lambda: "скорости: \n" in b.console() and b.run_state() == "reading", 60)
    b.el("#w-input").send_keys(Keys.CONTROL, "d")
    state = b.wait_exit(120)
    check(state == "exit 1" and "pole: ввод закончился (Ctrl-D) до ответа «начальные координаты скорости», расчёт не выполнен.\n"
          in b.console(), "Ctrl-D at the velocity prompt ends the input: %s, console %r" % (state, b.console()[-300:]))


def languages(b):
    b.open()
    check(b.el("#w-run").text == "Запустить", "Russian first: " + b.el("#w-run").text)
    b.el("#w-lang").click()
    check(b.el("#w-run").text == "Run" and b.el("#w-download").text == "Download Zapis.txt",
          "English: %r %r" % (b.el("#w-run").text, b.el("#w-download").text))
    check(b.el("#w-view #open").text == "Open…", "the view follows the switch: %r" % b.el("#w-view #open").text)
    b.el("#w-view #lang").click()
    check(b.el("#w-run").text == "Запустить", "the page follows the view's switch back: %r" % b.el("#w-run").text)


def catalogue():
    """The program's texts as the tests' catalogue (tests/texts.txt) states them."""
    texts = {}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "texts.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"([a-z_0-9]+) = (.*)$", line.rstrip("\n"))
            if m:
                texts[m.group(1)] = m.group(2).replace("\\n", "\n")
    return texts


TEXTS = catalogue()


def pattern(name, **given):
    """A catalogue text as a regular expression: the places given filled,
    any other place one or more characters."""
    parts = re.split(r"(\{[a-z]+\})", TEXTS[name])
    return "".join(re.escape(given[p[1:-1]]) if p[1:-1] in given else "(.+?)" if p.startswith("{") and p.endswith("}")
                   else re.escape(p) for p in parts)


def type_answers(b, lines):
    for line in lines:
        if b.wait_reading() != "reading":
            return False
        n = len(b.console())
        b.type_line(line)
        b.wait(lambda: len(b.console()) > n + len(line), 60)
    return True


def page_words(b):
    """The page's words on its file and its memory: where the file is, in
    the page's terms; a huge run asked and refused in terms of the
    browser's memory, never a disk."""
    b.open()
    type_answers(b, ["1", "1 0 0", "0 0 1", "0 0 0", "0 0 0", "1", "0.01"])
    check(b.wait_exit() == "exit 0", "page words: the run ends: " + b.run_state())
    text = b.console()
    check(re.search(pattern("v_stranitse_stroki", file="Zapis.txt", count="102"), text) and "/home/web_user" not in text,
          "the end of a run names the file as the page keeps it: %r" % text[-300:])
    # 10^9 + 2 lines: more than the page can hold; then 10^7 + 2: asked.
    b.open()
    type_answers(b, ["1", "1 0 0", "0 0 1", "0 0.1 0", "0 0 0", "10000000", "0.01"])
    b.wait(lambda: b.run_state() == "reading" and b.console().endswith(TEXTS["vremya"]), 120)
    text = b.console()
    m = re.search(pattern("ne_pomestitsya_v_pamyat"), text)
    check(m and re.fullmatch(r"\d+ [МГ]Б", m.group(1)) and re.fullmatch(r"\d+ [МГ]Б", m.group(2)) and "диск" not in text,
          "a run the page cannot hold is refused in terms of the browser's memory: %r" % text[-400:])
    type_answers(b, ["100000", "0.01"])
    b.wait(lambda: b.run_state() == "reading" and "[д/н]" in b.console(), 120)
    text = b.console()
    m = re.search(pattern("bolshoi_raschet_v_pamyati", lines="10000002"), text)
    check(m and "диск" not in text, "the huge run's question speaks of the browser's memory: %r" % text[-400:])
    type_answers(b, ["н"])
    b.wait(lambda: b.run_state() == "reading" and b.console().endswith(TEXTS["vremya"]), 60)
    check(b.console().endswith("н\n" + TEXTS["vremya"]), "no: the time asked again: %r" % b.console()[-200:])


def screen_reader(b):
    """What a screen reader is given: the progress bar named, the view's
    canvas no nameless Tab stop, the answer field described by the prompt
    being asked (in both languages)."""
    b.open()
    b.wait_reading()
    for lang in ("ru", "en"):
        named = b.d.execute_script("""
          var p = document.getElementById('w-progress');
          var label = p.getAttribute('aria-label') || '';
          (p.getAttribute('aria-labelledby') || '').split(' ').forEach(function (id) {
            var e = id && document.getElementById(id); if (e) label += e.textContent; });
          return label.trim();""")
        check(len(named) > 3, "%s: the progress bar is named: %r" % (lang, named))
        bad = b.d.execute_script("""
          var out = [];
          document.querySelectorAll('#w-view canvas').forEach(function (c) {
            if (c.tabIndex >= 0 && !(c.getAttribute('aria-label') || '').trim()) out.push(c.id || c.className || 'canvas');
          });
          return out;""")
        check(not bad, "%s: no canvas is a Tab stop without a name: %s" % (lang, bad))
        if lang == "ru":
            b.type_line("1")
            b.wait(lambda: b.console().endswith(TEXTS["skorost"]) and b.run_state() == "reading", 60)
        described = b.d.execute_script("""
          var i = document.getElementById('w-input'), t = '';
          (i.getAttribute('aria-describedby') || '').split(' ').forEach(function (id) {
            var e = id && document.getElementById(id); if (e) t += e.textContent; });
          return t;""")
        check(described.strip() == TEXTS["skorost"].strip(), "%s: the answer field is described by the prompt asked: %r" % (lang, described))
        if lang == "ru":
            b.el("#w-lang").click()


def no_webassembly():
    """A browser that runs no WebAssembly (Chromium --jitless): a plain
    sentence, no script error."""
    d = chromium.start(work, 1280, 720, work, lang="ru", extra=["--js-flags=--jitless"])
    try:
        d.get("file://" + page)
        chromium.wait(lambda: (d.find_element(By.TAG_NAME, "body").get_attribute("data-run") or "") not in ("", "loading"), 60)
        time.sleep(1)
        state = d.find_element(By.TAG_NAME, "body").get_attribute("data-run")
        said = d.find_element(By.ID, "w-state").text
        check(d.execute_script("return typeof WebAssembly;") == "undefined", "--jitless: the browser has no WebAssembly")
        check(state == "error: no WebAssembly" and "WebAssembly" in said and "pole" in said and "Error" not in said
              and d.find_element(By.ID, "w-run").get_attribute("disabled") is not None,
              "no WebAssembly: the page says so plainly: %s, %r" % (state, said))
        errors = [e["message"] for e in d.get_log("browser") if e["level"] == "SEVERE" and "favicon" not in e["message"]]
        check(not errors, "no WebAssembly: no error in the browser's log: %s" % errors[:3])
    finally:
        d.quit()


def zoomed_axes():
    """1920x1080 at 200 % (960x540 CSS pixels): the 3D view names every
    axis with three numbers or more, in the screenshot too."""
    b = Browser(960, 540)
    try:
        b.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": 960, "height": 540, "deviceScaleFactor": 2, "mobile": False})
        b.open()
        b.d.execute_script("var s = document.getElementById('w-examples'); s.value = '1'; s.dispatchEvent(new Event('change'));")
        b.el("#w-run").click()
        check(b.wait_exit() == "exit 0", "960x540: gyration runs: " + b.run_state())
        b.wait(lambda: b.view_status() == "rendered", 120)
        time.sleep(0.5)
        img = b.shot("web-960x540.png")
        counts = b.d.execute_script("return poleViewer.counts();")
        check(all(counts[a][0] >= 1 and counts[a][1] >= 3 for a in "XYZ"), "960x540: every axis named with three numbers: %s" % counts)
        # Each axis's name where the page shows it: its letter's light
        # pixels in the screenshot (device pixels, twice the CSS ones).
        names = b.d.execute_script("""
          var out = {};
          document.querySelectorAll('#labels .lab').forEach(function (e) {
            if (e.style.display === 'none' || !/axis/.test(e.className)) return;
            var r = e.getBoundingClientRect(); out[e.textContent[0]] = [r.left, r.top, r.right, r.bottom];
          });
          return out;""")
        stage = b.rect("#stage")
        for a in "XYZ":
            r = names.get(a)
            inside = r and r[0] >= stage[0] and r[2] <= stage[2] and r[1] >= stage[1] and r[3] <= stage[3]
            lit = count_near(img, tuple(int(2 * v) for v in r), [(240, 240, 244)], 40) if r else 0
            check(inside and lit > 40, "960x540: the name %s in the view and in the screenshot: %s, %d light pixels" % (a, r, lit))
    finally:
        b.quit()


def layout(width, height, mobile):
    b = Browser(width, height, mobile)
    try:
        b.open()
        b.wait_reading()
        b.type_line("1")
        b.wait(lambda: "скорости" in b.console(), 60)
        name = "web-%dx%d.png" % (width, height)
        img = b.shot(name)
        what = "%dx%d" % (width, height)
        sw = b.d.execute_script("return document.documentElement.scrollWidth;")
        check(sw <= width, "%s: the page is %d wide" % (what, sw))
        for css in ("#w-console", "#w-input", "#w-run", "#w-stop", "#w-download"):
            l, t, r, bt = b.rect(css)
            check(l >= 0 and r <= width + 0.5 and t >= 0 and bt <= height + 0.5 and r - l > 10,
                  "%s: %s on the screen: %s" % (what, css, [l, t, r, bt]))
        l, t, r, bt = b.rect("#w-input")
        check(r - l >= 40, "%s: the input line is %d wide" % (what, r - l))
        # The console's background and its text in the screenshot.
        box = tuple(int(v) for v in b.rect("#w-console"))
        dark = count_near(img, box, [(13, 14, 17)], 3)
        light = count_near(img, box, [(220, 221, 227)], 40)
        check(dark > 0.3 * (box[2] - box[0]) * (box[3] - box[1]) and light > 200,
              "%s: the console in the screenshot: %d background, %d text pixels" % (what, dark, light))
        off = b.d.execute_script("""
          var w = document.documentElement.clientWidth, out = [];
          document.querySelectorAll('#w-page *').forEach(function (e) {
            var r = e.getBoundingClientRect();
            if (r.width > 0 && (r.right > w + 1 || r.left < -1) && getComputedStyle(e).position !== 'absolute') out.push(e.id || e.tagName);
          });
          return out;""")
        check(not off, "%s: elements beyond the window's width: %s" % (what, off[:8]))
        # A run ended: the theory's table within the window's width.
        b.open()
        b.d.execute_script("var s = document.getElementById('w-examples'); s.value = '0'; s.dispatchEvent(new Event('change'));")
        b.el("#w-run").click()
        b.wait(lambda: b.el("#w-theory").get_attribute("data-theory") == "shown", 300)
        wide = b.d.execute_script("var t = document.querySelector('#w-theory table'), r = t.getBoundingClientRect();"
                                  "return [r.right, t.scrollWidth, t.clientWidth, document.documentElement.scrollWidth];")
        check(wide[0] <= width + 0.5 and wide[1] <= wide[2] + 1 and wide[3] <= width,
              "%s: the theory's table within the width: %s" % (what, wide))
    finally:
        b.quit()


def main():
    b = Browser(1280, 720)
    try:
        for part in (typed_dialogue, answers_file_and_drop, example_and_link, stop_and_eof, languages, page_words, screen_reader):
            if only and part.__name__ not in only:
                continue
            try:
                part(b)
            except Exception as e:
                check(False, "%s: %s: %s" % (part.__name__, type(e).__name__, str(e).splitlines()[0] if str(e) else ""))
        errors = [e for e in b.errors() if "favicon" not in e]
        check(not errors, "errors in the browser's log: %s" % errors[:5])
    finally:
        b.quit()
    for part in (no_webassembly, zoomed_axes):
        if only and part.__name__ not in only:
            continue
        try:
            part()
        except Exception as e:
            check(False, "%s: %s: %s" % (part.__name__, type(e).__name__, str(e).splitlines()[0] if str(e) else ""))
    for (w, h, m) in ((390, 844, True), (1280, 720, False)):
        if only and "layout" not in only:
            continue
        try:
            layout(w, h, m)
        except Exception as e:
            check(False, "layout %dx%d: %s: %s" % (w, h, type(e).__name__, e))
    sys.exit(chromium.tally.report())


main()
