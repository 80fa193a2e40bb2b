"""The workbook buttons of the pages in Chromium (Selenium): on the viewer
page, the file it shows with its answers file; on the program's page, at
a phone's size, the gyration example run and its workbook saved. Each
workbook read by openpyxl and by LibreOffice Calc in a Russian and an
English profile against the native program's file (workbook_check.py).

    workbook_browser.py WORK VIEWER.html WEB.html POLE EXAMPLES_DIR
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
import workbook_check as wc  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

work, viewer, web, pole, examples = [os.path.abspath(a) for a in sys.argv[1:6]]
check = chromium.tally.check
downloads = os.path.join(work, "downloads")
os.makedirs(downloads)
answers = os.path.join(examples, "gyration.txt")
runs = os.path.join(work, "runs")
os.makedirs(runs)
with open(answers, "rb") as f:
    subprocess.run([pole], stdin=f, cwd=runs, stdout=subprocess.DEVNULL, check=True)
zapis = os.path.join(runs, "Zapis.txt")
gyration = os.path.join(runs, "gyration.txt")
with open(zapis, "rb") as f, open(gyration, "wb") as g:
    g.write(f.read())


def saved(d, name, what):
    """Waits for the page to say the workbook is saved and for the file to
    be in the downloads; its path, or None."""
    state = chromium.wait(lambda: (d.find_element(By.TAG_NAME, "body").get_attribute("data-workbook") or "").startswith(("saved", "error")), 300)
    state = d.find_element(By.TAG_NAME, "body").get_attribute("data-workbook") or ""
    path = os.path.join(downloads, name)
    ok = check(state.startswith("saved " + name), "%s: the page says it saved %s: %r" % (what, name, state))
    chromium.wait(lambda: os.path.exists(path) and not any(f.endswith(".crdownload") for f in os.listdir(downloads)), 120)
    time.sleep(0.3)
    if not check(ok and os.path.exists(path), "%s: %s downloaded (%r)" % (what, name, os.listdir(downloads))):
        return None
    check(os.path.getsize(path) == int(state.split()[-1]), "%s: the file has the bytes the page made" % what)
    return path


def inside(d, css, what):
    r = d.execute_script("var r = document.querySelector(arguments[0]).getBoundingClientRect();"
                         "return [r.left, r.top, r.right, r.bottom, document.documentElement.clientWidth];", css)
    return check(r[0] >= 0 and r[2] <= r[4] + 0.5 and r[3] > r[1], "%s: %s within the window's width: %r" % (what, css, r))


workbooks = []   # (path, expected, lang)

# ---- The viewer page: the file it shows, then its answers file, then the button.
d = chromium.start(work, 1280, 800, downloads, lang="en-US")
try:
    d.get("file://" + viewer)
    chromium.wait(lambda: d.find_element(By.TAG_NAME, "body").get_attribute("data-status") == "waiting", 60)
    button = d.find_element(By.ID, "workbook")
    check(not button.is_enabled(), "viewer: the workbook button waits for a file")
    check(button.text == "Workbook (.xlsx)", "viewer: the button's text: %r" % button.text)
    d.find_element(By.ID, "file").send_keys(gyration)
    chromium.wait(lambda: d.find_element(By.TAG_NAME, "body").get_attribute("data-status") == "rendered", 120)
    chromium.wait(lambda: button.is_enabled(), 30)
    check(button.is_enabled(), "viewer: the button is enabled once the run is shown")
    d.find_element(By.ID, "wbanswersfile").send_keys(answers)
    chromium.wait(lambda: d.find_element(By.TAG_NAME, "body").get_attribute("data-workbook-answers") == "gyration.txt", 30)
    inside(d, "#workbook", "viewer 1280x800")
    button.click()
    p = saved(d, "gyration.xlsx", "viewer")
    if p:
        workbooks.append((p, wc.expected(gyration, answers), "en"))
    # In Russian, the button follows the switch.
    d.find_element(By.ID, "lang").click()
    check(button.text == "Таблица (.xlsx)", "viewer: the button in Russian: %r" % button.text)
    d.save_screenshot(os.path.join(work, "viewer-workbook.png"))
    errors = [e["message"] for e in d.get_log("browser") if e["level"] == "SEVERE"]
    check(not errors, "viewer: no errors in the console: %r" % errors[:3])
finally:
    d.quit()

# ---- The program's page at a phone's size: the gyration example run,
# the button enabled when it has ended, the workbook saved.
d = chromium.start(work, 390, 844, downloads, lang="ru", extra=("--force-device-scale-factor=3",))
try:
    d.get("file://" + web)
    body = d.find_element(By.TAG_NAME, "body")
    chromium.wait(lambda: body.get_attribute("data-run") in ("reading", "idle"), 120)
    button = d.find_element(By.ID, "workbook")
    check(button.text == "Таблица (.xlsx)", "web: the button's text: %r" % button.text)
    check(not button.is_enabled(), "web: the button waits for a run to end")
    d.execute_script("var s = document.getElementById('w-examples');"
                     "for (var i = 0; i < s.options.length; i++) if (s.options[i].text === 'gyration') s.value = s.options[i].value;"
                     "s.dispatchEvent(new Event('change'));")
    d.execute_script("document.getElementById('w-run').click();")
    chromium.wait(lambda: body.get_attribute("data-run") == "exit 0", 300)
    check(body.get_attribute("data-run") == "exit 0", "web: the example ran: %r" % body.get_attribute("data-run"))
    chromium.wait(lambda: button.is_enabled(), 120)
    check(button.is_enabled(), "web: the button is enabled once the run has ended")
    inside(d, "#workbook", "web 390x844")
    d.execute_script("arguments[0].scrollIntoView(); arguments[0].click();", button)
    p = saved(d, "Zapis.xlsx", "web")
    if p:
        workbooks.append((p, wc.expected(zapis, answers), "ru"))
    d.save_screenshot(os.path.join(work, "web-workbook.png"))
    errors = [e["message"] for e in d.get_log("browser") if e["level"] == "SEVERE"]
    check(not errors, "web: no errors in the console: %r" % errors[:3])
finally:
    d.quit()

for path, e, lang in workbooks:
    axes = wc.check_openpyxl(check, path, e, lang)
    check(axes == ("x", "y"), "%s: the helix seen along its axis (XY): %r" % (path, axes))
    import openpyxl
    values = [list(r) for r in openpyxl.load_workbook(path)["Ответы"].iter_rows(values_only=True)]
    wc.answers_sheet(check, values, e, "openpyxl %s Ответы" % path)
for locale in ("ru-RU", "en-US"):
    with wc.Calc(work, locale) as calc:
        for path, e, lang in workbooks:
            calc.check(check, path, e, lang, png=path[:-5] + "-" + locale + ".png", axes=("x", "y"))
keep = os.environ.get("WORKBOOK_TEST_KEEP")
if keep:
    import shutil
    os.makedirs(keep, exist_ok=True)
    for f in os.listdir(work):
        if f.endswith(".png"):
            shutil.copy(os.path.join(work, f), keep)
    for f in os.listdir(downloads):
        if f.endswith(".png"):
            shutil.copy(os.path.join(downloads, f), keep)
sys.exit(chromium.tally.report())
