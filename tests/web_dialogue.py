#!/usr/bin/python3
"""pole-web.html's dialogue in a real browser (Chromium, Selenium), the page
opened from a folder whose name has Cyrillic letters and spaces, each case
against the native program's Zapis.txt for the answers meant:
a slip corrected, then Run: the Answers box holds the answers the program
took and Run makes the meant run asking nothing; a block pasted with
Ctrl-V taken line by line (a whole example; one with a slip, its rest
dropped as at a terminal); after the end Enter begins a new dialogue, the
input line says so, and New dialogue begins one at the menu after menu
choice 0 and after an example; Ctrl-C stops a run as Stop does, the
console's last row the program's own stop note, not its status line;
the language switched mid-dialogue leaves the focus in the input line;
the answers shared offline: the part after # and the answers as a file,
either taken by another copy of the page.

    web_dialogue.py WORK_DIR PAGE.html NATIVE_POLE EXAMPLES_DIR [PART...]
PARTs (default all): slip_and_run paste new_dialogue interrupt language share.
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

sys.dont_write_bytecode = True
import chromium  # noqa: E402
from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

work = os.path.abspath(sys.argv[1])
native = os.path.abspath(sys.argv[3])
examples = os.path.abspath(sys.argv[4])
only = sys.argv[5:]
check = chromium.tally.check

# The page where a student keeps it: a folder named in Russian, with spaces.
folder = os.path.join(work, "Рабочий стол", "мои задачи по физике")
os.makedirs(folder, exist_ok=True)
page = os.path.join(folder, "pole-web.html")
shutil.copyfile(os.path.abspath(sys.argv[2]), page)
page_url = "file://" + urllib.parse.quote(page)

UNIFORM = ["1 0 0", "0 0 1", "0 0 0", "0 0 0"]


def native_run(answers):
    """Zapis.txt of the native program with the answers piped, in a folder of its own."""
    d = tempfile.mkdtemp(prefix="native-", dir=work)
    subprocess.run([native], input=answers.encode(), cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=600)
    p = os.path.join(d, "Zapis.txt")
    return open(p, "rb").read() if os.path.exists(p) else None


def lines_text(lines):
    return "".join(l + "\n" for l in lines)


def example_text(name):
    with open(os.path.join(examples, name + ".txt"), encoding="utf-8") as f:
        return f.read()


class Browser:
    def __init__(self, width=1280, height=720):
        self.downloads = tempfile.mkdtemp(prefix="downloads-", dir=work)
        self.d = chromium.start(work, width, height, self.downloads, lang="ru", script_timeout=300)
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        # Ctrl-V pastes what the page was given to paste, as a person's clipboard.
        self.d.execute_cdp_cmd("Browser.grantPermissions",
                               {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def state(self):
        return self.js("return document.body.getAttribute('data-run') || '';")

    def open(self, frag=""):
        self.d.get("about:blank")
        self.d.get(page_url + frag)
        chromium.wait(lambda: self.state() not in ("", "loading", "running"), 300)
        return self.state()

    def el(self, css):
        return self.d.find_element(By.CSS_SELECTOR, css)

    def console(self):
        return self.js("return document.getElementById('w-rows').textContent + document.getElementById('w-row').textContent;")

    def last_row(self):
        """The console's last row with text, as it shows: what is written
        beside the input line, or the last row ended before it."""
        return self.js("""var row = document.getElementById('w-row').textContent;
          if (row) return row;
          var t = document.getElementById('w-rows').textContent.replace(/\\n$/, '');
          return t.slice(t.lastIndexOf('\\n') + 1);""")

    def answers(self):
        return self.js("return document.getElementById('w-answers').value;")

    def focused(self):
        return self.js("return document.activeElement && document.activeElement.id;")

    def wait_reading(self, timeout=300):
        chromium.wait(lambda: self.state() == "reading" or re.match(r"exit|error|stopped", self.state()), timeout)
        return self.state()

    def wait_exit(self, timeout=600):
        chromium.wait(lambda: re.match(r"exit|error|stopped", self.state()), timeout)
        return self.state()

    def type_lines(self, lines):
        """Each line typed at the program's wait for it, then Enter."""
        for line in lines:
            if self.wait_reading() != "reading":
                return False
            n = len(self.console())
            self.el("#w-input").send_keys(line, Keys.ENTER)
            chromium.wait(lambda: len(self.console()) > n + len(line), 60)
        return True

    def paste(self, text):
        """Ctrl-V in the input line with text on the clipboard."""
        self.js("return navigator.clipboard.writeText(arguments[0]);", text)
        self.el("#w-input").send_keys(Keys.CONTROL, "v")

    def download(self, name="Zapis.txt", button="#w-download"):
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.el(button).click()
        p = os.path.join(self.downloads, name)
        chromium.wait(lambda: os.path.exists(p) and not any(f.endswith(".crdownload") for f in os.listdir(self.downloads)), 120)
        if not os.path.exists(p):
            return None
        time.sleep(0.2)
        return open(p, "rb").read()

    def shot(self, name):
        png = self.d.get_screenshot_as_png()
        with open(os.path.join(work, name), "wb") as f:
            f.write(png)
        return Image.open(io.BytesIO(png))

    def rect(self, css):
        return self.js("var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left, r.top, r.right, r.bottom];", css)

    def quit(self):
        self.d.quit()


def same(got, want, what):
    if got == want and got is not None:
        return check(True, what)
    if got is None or want is None:
        return check(False, "%s: %s" % (what, "nothing downloaded" if got is None else "no native file"))
    k = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))
    return check(False, "%s: %d bytes, the native program's %d; first difference at byte %d: %r / %r"
                 % (what, len(got), len(want), k, got[max(0, k - 20):k + 20], want[max(0, k - 20):k + 20]))


def slip_and_run(b):
    """A slip corrected; the box holds the answers taken; Run makes the meant run."""
    b.open()
    meant = ["1"] + UNIFORM + ["20", "0.01"]
    b.type_lines(["1"] + UNIFORM + ["2O", "20", "0.01"])
    check(b.wait_exit() == "exit 0", "slip corrected: status 0: " + b.state())
    check("2O\n" in b.console() and "Введите время: \n20\n" in b.console(),
          "slip corrected: the refusal and the time asked again on the console: %r" % b.console()[-700:])
    check(b.answers() == lines_text(meant), "slip corrected: the Answers box holds the answers taken: %r" % b.answers())
    want = native_run(lines_text(meant))
    same(b.download(), want, "slip corrected: Zapis.txt")
    check(len(want or b"") > 90000, "the meant run is the long one: %d bytes" % len(want or b""))
    # Run again: the answers typed for the person, nothing refused, nothing asked.
    b.el("#w-run").click()
    check(b.wait_exit(300) == "exit 0", "Run again: status 0 with nothing typed: " + b.state())
    check("2O" not in b.console() and "Введите время: \n20\n" in b.console(),
          "Run again: no slip on the console: %r" % b.console()[-400:])
    same(b.download(), want, "Run again after a corrected slip: Zapis.txt")
    # A slip in a vector over two lines, and a point on a source: the box
    # keeps the lines the program took, the group asked again left out.
    b.el("#w-new").click()
    typed = ["2", "1 1 1", "1 1 1", "0 0 0", "1", "1 x", "1 1 1", "0 0.1 0", "0 0 1", "1", "0.01"]
    meant = ["2", "0 0 0", "1 1 1", "0 0.1 0", "0 0 1", "1", "0.01"]
    b.type_lines(typed)
    check(b.wait_exit() == "exit 0", "choice 2 with slips: status 0: " + b.state())
    check(b.answers() == lines_text(meant), "choice 2: the Answers box: %r" % b.answers())
    want = native_run(lines_text(meant))
    same(b.download(), want, "choice 2 with slips: Zapis.txt")
    b.el("#w-run").click()
    check(b.wait_exit(300) == "exit 0", "choice 2, Run again: " + b.state())
    same(b.download(), want, "choice 2, Run again: Zapis.txt")


def paste(b):
    """Ctrl-V of a block: taken line by line."""
    b.open()
    b.wait_reading()
    text = example_text("gyration")
    b.paste(text)
    check(b.wait_exit() == "exit 0", "a pasted example: status 0: " + b.state())
    check(b.js("return document.getElementById('w-input').value;") == "", "the pasted block left nothing in the input line")
    con = b.console()
    check("Введите начальные координаты скорости: \n" in con and "(1;0;0.05)" in con and "Выберете поле" in con,
          "the pasted block went in line by line: %r" % con[:600])
    same(b.download(), native_run(text), "a pasted gyration.txt: Zapis.txt")
    check(b.answers() == text, "a pasted example: the Answers box holds its answers: %r" % b.answers())
    b.shot("web-pasted.png")
    # A block with a slip: the program refuses it and drops the rest, as at
    # a terminal; the rest pasted again, and a last line left unfinished
    # in the input line until Enter.
    b.el("#w-new").click()
    b.wait_reading()
    b.paste("1\n1,0,0\n0 0 1\n0 0 0\n")
    chromium.wait(lambda: "отброшены" in b.console() and b.state() == "reading", 120)
    check("Строки, введённые после него, отброшены: ответьте на этот вопрос заново.\n" in b.console(),
          "a slip in a pasted block: its rest dropped, as the program says: %r" % b.console()[-500:])
    b.paste("1 0 0\n0 0 1\n0 0 0\n0 0 0\n1\n0.")
    chromium.wait(lambda: b.js("return document.getElementById('w-input').value;") == "0.", 30)
    check(b.js("return document.getElementById('w-input').value;") == "0.", "the unfinished last line stays in the input line")
    b.wait_reading()
    b.el("#w-input").send_keys("1", Keys.ENTER)
    check(b.wait_exit() == "exit 0", "the block pasted again: status 0: " + b.state())
    meant = ["1"] + UNIFORM + ["1", "0.1"]
    same(b.download(), native_run(lines_text(meant)), "a block with a slip, pasted again: Zapis.txt")
    check(b.answers() == lines_text(meant), "the block with a slip: the Answers box: %r" % b.answers())


def new_dialogue(b):
    """After the end: the input says what Enter does, and it does it; New dialogue."""
    b.open()
    b.type_lines(["0"])
    check(b.wait_exit() == "exit 0", "menu choice 0: status 0: " + b.state())
    ph = b.js("return document.getElementById('w-input').placeholder;")
    check("Enter" in ph and "нов" in ph, "after the end the input line says what Enter does: %r" % ph)
    st = b.el("#w-state").text
    check("«Запустить»" in st and "«Новый диалог»" in st, "after the end the page says what to do: %r" % st)
    img = b.shot("web-ended.png")
    box = tuple(int(v) for v in b.rect("#w-input"))
    check(chromium.count_near(img, box, [(0x8c, 0x8f, 0x9c)], 40) > 30,
          "the input line's words show in the screenshot (%s)" % (box,))
    b.el("#w-input").send_keys(Keys.ENTER)
    check(b.wait_reading(60) == "reading", "Enter after the end begins a new dialogue: " + b.state())
    check(b.console().startswith("Выберете поле"), "the new dialogue is at the menu: %r" % b.console()[:100])
    check(b.js("return document.getElementById('w-input').placeholder;") == "", "in a dialogue the input line has no words of its own")
    # A line typed after the end is the new dialogue's first answer.
    b.type_lines(["0"])
    b.wait_exit()
    b.el("#w-input").send_keys("1", Keys.ENTER)
    chromium.wait(lambda: "скорости" in b.console() and b.state() == "reading", 60)
    check(re.search(r"3\) Произвольное\.\n1\nВведите начальные координаты скорости: \n$", b.console()),
          "a line typed after the end answers the new dialogue's menu: %r" % b.console()[-200:])
    # After an example, New dialogue: the menu, the example's answers gone.
    sel = b.el("#w-examples")
    b.js("var s = document.getElementById('w-examples'); s.value = '1'; s.dispatchEvent(new Event('change'));")
    b.el("#w-run").click()
    check(b.wait_exit() == "exit 0", "the example ran: " + b.state())
    b.el("#w-new").click()
    check(b.wait_reading(60) == "reading" and b.console().startswith("Выберете поле"),
          "New dialogue after an example: at the menu: %s %r" % (b.state(), b.console()[:60]))
    check(b.answers() == "" and sel.get_attribute("value") == "", "New dialogue: no answers, no example chosen: %r" % b.answers())
    check(b.focused() == "w-input", "New dialogue: the focus in the input line: %s" % b.focused())
    meant = ["1"] + UNIFORM + ["2", "0.1"]
    b.type_lines(meant)
    check(b.wait_exit() == "exit 0", "the new dialogue: status 0: " + b.state())
    same(b.download(), native_run(lines_text(meant)), "the new dialogue: Zapis.txt")
    # Run with the box emptied by «—» begins at the menu too.
    b.js("var s = document.getElementById('w-examples'); s.value = '1'; s.dispatchEvent(new Event('change'));"
         "s.value = ''; s.dispatchEvent(new Event('change'));")
    check(b.answers() == "", "«—»: the example's answers leave the box: %r" % b.answers())


def interrupt(b):
    """Ctrl-C stops a run as Stop does; the last row the program's stop note."""
    b.open()
    check("Ctrl-C" in b.el(".w-hint").text, "the page's help names Ctrl-C: %r" % b.el(".w-hint").text)
    long = ["1"] + UNIFORM + ["50000", "0.01"]
    b.type_lines(long)
    chromium.wait(lambda: int(b.js("return document.body.getAttribute('data-zapis') || '0';") or 0) > 300000
                  or b.state().startswith("exit"), 600)
    chromium.wait(lambda: b.last_row().startswith("Шаг "), 30)
    check(b.state() == "running" and b.last_row().startswith("Шаг "), "the long run shows its status line: %s %r" % (b.state(), b.last_row()))
    # Ctrl-C with text selected in the input line copies it: the run goes on.
    b.js("var i = document.getElementById('w-input'); i.value = 'abc'; i.select();")
    b.el("#w-input").send_keys(Keys.CONTROL, "c")
    time.sleep(0.5)
    check(b.state() == "running", "Ctrl-C with text selected does not stop the run: " + b.state())
    b.js("document.getElementById('w-input').value = '';")
    b.el("#w-input").send_keys(Keys.CONTROL, "c")
    check(b.wait_exit(60) == "stopped", "Ctrl-C in the input line stops the run: " + b.state())
    got = b.download() or b""
    n = got.count(b"\n")
    want = native_run(lines_text(["1"] + UNIFORM + ["10000", "0.01"]))
    check(got.endswith(b"\n") and n > 1000 and want.startswith(got),
          "after Ctrl-C the file is whole lines, a beginning of the native one: %d bytes, %d lines" % (len(got), n))
    note = "Расчёт прерван после шага %d из 5000001; целых строк в файле «Zapis.txt»: %d." % (n, n)
    check(b.last_row() == note, "after Ctrl-C the console's last row is the stop note %r: %r" % (note, b.last_row()))
    check("Шаг " not in b.console().split("Расчёт: ")[-1], "no status line is left on the console: %r" % b.console()[-300:])
    check(("%d." % n) in b.el("#w-state").text, "the state names the lines kept: %r" % b.el("#w-state").text)
    img = b.shot("web-interrupted.png")
    # The note's row in the screenshot: text pixels just over the input line.
    l, t, r, bt = (int(v) for v in b.rect("#w-current"))
    check(chromium.count_near(img, (l, max(0, t - 40), r, t), [(220, 221, 227)], 40) > 150,
          "the note's row in the screenshot over the input line")
    # Ctrl-C at a prompt with a result there: the program's own words.
    b.el("#w-new").click()
    b.type_lines(["1", "1 0 0"])
    b.wait_reading()
    b.el("#w-input").send_keys(Keys.CONTROL, "c")
    check(b.wait_exit(60) == "stopped", "Ctrl-C at a prompt stops the program: " + b.state())
    check(b.console().endswith("^C\nПрограмма прервана; файл «Zapis.txt» не изменён: в нём результат прошлого запуска.\n"),
          "Ctrl-C at a prompt: the program's note: %r" % b.console()[-200:])
    same(b.download(), got, "Ctrl-C at a prompt leaves Zapis.txt as it was")
    # The Stop button during a run: the same note, no ^C.
    b.el("#w-new").click()
    b.type_lines(long)
    chromium.wait(lambda: int(b.js("return document.body.getAttribute('data-zapis') || '0';") or 0) > 100000, 600)
    b.el("#w-stop").click()
    check(b.wait_exit(60) == "stopped", "Stop: " + b.state())
    n = (b.download() or b"").count(b"\n")
    check(b.last_row() == "Расчёт прерван после шага %d из 5000001; целых строк в файле «Zapis.txt»: %d." % (n, n),
          "after Stop the console's last row is the stop note: %r" % b.last_row())
    # An answers file's run: Enter says the typing does not reach it, and
    # Ctrl-C stops it too.
    path = os.path.join(work, "long.txt")
    with open(path, "w") as f:
        f.write(lines_text(long))
    b.el("#w-file").send_keys(path)
    chromium.wait(lambda: int(b.js("return document.body.getAttribute('data-zapis') || '0';") or 0) > 100000, 600)
    b.el("#w-input").send_keys("1", Keys.ENTER)
    check("набранное не идёт программе" in b.el("#w-state").text and b.state() == "running",
          "Enter during an answers file's run says why nothing goes: %r" % b.el("#w-state").text)
    b.js("document.getElementById('w-input').value = '';")
    b.el("#w-input").send_keys(Keys.CONTROL, "c")
    check(b.wait_exit(60) == "stopped", "Ctrl-C stops an answers file's run: " + b.state())


def language(b):
    """The language switched mid-dialogue: the focus back in the input line."""
    b.open()
    b.type_lines(["1"])
    b.wait_reading()
    b.el("#w-lang").click()
    check(b.el("#w-run").text == "Run", "switched to English: %r" % b.el("#w-run").text)
    check(b.focused() == "w-input", "after the switch the focus is in the input line: %s" % b.focused())
    # The next answer typed where the focus is: its blanks and Enter go to
    # the program, not to the switch.
    b.d.switch_to.active_element.send_keys("1 0 0", Keys.ENTER)
    chromium.wait(lambda: "(1;0;0)" in b.console(), 60)
    check("(1;0;0)" in b.console() and b.el("#w-run").text == "Run",
          "the answer after the switch reached the program, the page stays in English: %r" % b.el("#w-run").text)
    b.el("#w-view #lang").click()
    check(b.focused() == "w-input" and b.el("#w-run").text == "Запустить",
          "the view's switch back: Russian, the focus in the input line: %s %r" % (b.focused(), b.el("#w-run").text))
    rest = UNIFORM[1:] + ["1", "0.1"]
    b.type_lines(rest)
    check(b.wait_exit() == "exit 0", "the dialogue through two switches: " + b.state())
    same(b.download(), native_run(lines_text(["1"] + UNIFORM + ["1", "0.1"])), "the dialogue through two switches: Zapis.txt")


def share(b):
    """Answers shared offline: the part after #, and the answers as a file."""
    b.open()
    meant = ["3", "0 0 0", "1 0 0", "0 0 1", "0.1 1 0", "1 2 2 1 1 1", "2", "0.01"]
    b.type_lines(meant)
    check(b.wait_exit() == "exit 0", "the dialogue to share: " + b.state())
    want = native_run(lines_text(meant))
    b.el("#w-copylink").click()
    frag = "#answers=" + urllib.parse.quote(lines_text(meant), safe="")
    link = b.el("#w-link").get_attribute("value")
    check(link == frag, "from file:// the part after # is given: %r" % link)
    st = b.el("#w-state").text
    check("только на этом компьютере" in st and "«Сохранить ответы»" in st and "веб-сервер" in st,
          "the page says what works from file://: %r" % st)
    saved = b.download("answers.txt", "#w-saveanswers")
    check(saved == lines_text(meant).encode(), "Save answers gives the answers as a file: %r" % saved)
    path = os.path.join(work, "answers.txt")
    with open(path, "wb") as f:
        f.write(saved or b"")
    # Another copy of the page (another folder) takes the part after # pasted
    # into its Answers box, and the file through Answers file….
    other = os.path.join(work, "другой компьютер")
    os.makedirs(other, exist_ok=True)
    shutil.copyfile(page, os.path.join(other, "pole-web.html"))
    b.d.get("about:blank")
    b.d.get("file://" + urllib.parse.quote(os.path.join(other, "pole-web.html")))
    chromium.wait(lambda: b.state() == "reading", 300)
    b.js("document.getElementById('w-answersbox').open = true;")
    b.js("return navigator.clipboard.writeText(arguments[0]);", link)
    b.el("#w-answers").click()
    b.el("#w-answers").send_keys(Keys.CONTROL, "v")
    chromium.wait(lambda: b.answers() == lines_text(meant), 30)
    check(b.answers() == lines_text(meant), "the part after # pasted into the Answers box gives the answers: %r" % b.answers())
    b.el("#w-run").click()
    check(b.wait_exit() == "exit 0", "the pasted part's answers run: " + b.state())
    same(b.download(), want, "the part after #, pasted into another copy: Zapis.txt")
    # A whole link pasted into the input line is taken the same way.
    b.el("#w-new").click()
    b.wait_reading()
    b.paste("file:///C:/Users/teacher/Desktop/pole-web.html" + frag)
    chromium.wait(lambda: b.answers() == lines_text(meant), 30)
    check(b.answers() == lines_text(meant) and b.js("return document.getElementById('w-input').value;") == "",
          "a whole link pasted into the input line fills the Answers box: %r" % b.answers())
    b.el("#w-file").send_keys(path)
    check(b.wait_exit() == "exit 0", "the saved answers file opened in another copy: " + b.state())
    same(b.download(), want, "the saved answers file, opened: Zapis.txt")


def main():
    b = Browser()
    try:
        for part in (slip_and_run, paste, new_dialogue, interrupt, language, share):
            if only and part.__name__ not in only:
                continue
            try:
                part(b)
            except Exception as e:
                check(False, "%s: %s: %s" % (part.__name__, type(e).__name__, str(e).splitlines()[0] if str(e) else ""))
        errors = [e["message"] for e in b.d.get_log("browser") if e["level"] == "SEVERE" and "favicon" not in e["message"]]
        check(not errors, "errors in the browser's log: %s" % errors[:5])
    finally:
        b.quit()
    sys.exit(chromium.tally.report())


main()
