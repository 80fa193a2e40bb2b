"""A workbook of a run checked against the trajectory file it was made from,
by readers that share no code with its writer: openpyxl, and LibreOffice
Calc driven headless through python3-uno, in a Russian and an English
profile. Used by workbook_test.py (the tool) and workbook_browser.py (the
pages).

    import workbook_check as wc
    wc.check_openpyxl(check, "g.xlsx", wc.expected("Zapis.txt", "examples/gyration.txt"))
    with wc.Calc(work, "ru-RU") as calc: calc.check(check, "g.xlsx", expected, png="g-ru.png")

Every value of the run's sheet is compared with Python's float() of the
file's text, which reads it exactly (correctly rounded); the time with the
decimal k·Δt rounded once (Decimal); |Δr| with the distance from the
position before, as the docs define it.
"""
import math
import os
import re
import shutil
import subprocess
import tempfile
import time
from decimal import Decimal

SHEET_LIMIT = 1048576


def lines_of(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    lines = [l.split() for l in text.replace("\r\n", "\n").split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def answers_of(path):
    """Menu choice, Δt's text and the numbers of each answer, read from the
    answers file as the program's prompts order them (README's table)."""
    if path is None:
        return None
    with open(path, encoding="utf-8") as f:
        rows = [l.split() for l in f.read().splitlines() if l.strip()]
    model = int(rows[0][0])
    count = {1: 7, 2: 7, 3: 9}[model]   # the menu, then six answers (eight for 3)
    return {"model": model, "dt": rows[count - 1][0], "rows": rows[:count]}


def expected(zapis, answers=None, name=None):
    lines = lines_of(zapis)
    repeat = len(lines) > 1 and lines[-1] == lines[-2]
    pos = lines[:-1] if repeat else lines
    return {"name": name or os.path.basename(zapis), "pos": pos, "repeat": repeat, "answers": answers_of(answers)}


def cell_of(text):
    """What a coordinate's cell holds: the number, or the text of one that
    is not finite."""
    v = float(text)
    if math.isinf(v):
        return "inf" if v > 0 else "-inf"
    if math.isnan(v):
        return "nan"
    return v


def rows_expected(e):
    """The rows of the run's sheet: [step, (t,) x, y, z, |Δr| or None]."""
    dt = e["answers"]["dt"] if e["answers"] else None
    out, prev = [], None
    for k, f in enumerate(e["pos"]):
        v = [float(x) for x in f]
        row = [k + 1]
        if dt is not None:
            row.append(float(Decimal(k + 1) * Decimal(dt)))
        row += [cell_of(x) for x in f]
        if prev is None:
            row.append(None)
        elif all(math.isfinite(c) for c in v + prev):
            dx, dy, dz = v[0] - prev[0], v[1] - prev[1], v[2] - prev[2]
            d2 = dx * dx + dy * dy + dz * dz
            row.append(math.sqrt(d2) if 1e-300 < d2 < 1e300 else math.hypot(dx, dy, dz))
        else:
            row.append("nan")
        out.append(row)
        prev = v
    return out


def same(a, b):
    if isinstance(a, float) and isinstance(b, float):
        return a == b and math.copysign(1, a) == math.copysign(1, b) or (a == 0 and b == 0)
    if isinstance(a, (int, float)) and isinstance(b, (int, float)) and not isinstance(a, bool):
        return float(a) == float(b)
    return a == b


def compare_rows(check, what, got, e):
    """got: the sheet's rows under the header, each a list of the table's
    cells (None for an empty one). One failure line for the first rows that
    differ, and the count."""
    want = rows_expected(e)
    ncols = len(want[0]) if want else 0
    bad = [i for i in range(max(len(want), len(got)))
           if i >= len(want) or i >= len(got) or len(got[i]) < ncols
           or not all(same(g, w) for g, w in zip(got[i][:ncols], want[i]))]
    check(len(got) == len(want), "%s: %d rows, expected %d (one a position, the repeat left out)" % (what, len(got), len(want)))
    if not check(not bad, "%s: every value equal to the file's: %d rows differ" % (what, len(bad))):
        for i in bad[:3]:
            print("   row %d: got %r, expected %r" % (i + 2, got[i] if i < len(got) else None, want[i] if i < len(want) else None))
    return len(want)


def header_expected(e, lang):
    step = {"en": "step", "ru": "шаг"}[lang]
    return [step] + (["t"] if e["answers"] else []) + ["x", "y", "z", "|Δr|"]


def sheet_name(e):
    return re.sub(r"\.[^.]*$", "", e["name"])


# ---- openpyxl.

def check_openpyxl(check, path, e, lang="en"):
    import openpyxl
    from openpyxl.chart import ScatterChart
    wb = openpyxl.load_workbook(path)
    name = sheet_name(e)
    check(wb.sheetnames == [name, "Ответы"], "openpyxl %s: sheets %r" % (path, wb.sheetnames))
    ws = wb[name]
    head = header_expected(e, lang)
    got_head = [c.value for c in ws[1][:len(head)]]
    check(got_head == head, "openpyxl %s: header %r, expected %r" % (path, got_head, head))
    rows = [list(r) for r in ws.iter_rows(min_row=2, max_col=len(head), values_only=True)]
    while rows and all(v is None for v in rows[-1]):
        rows.pop()
    compare_rows(check, "openpyxl " + path, rows, e)
    # Every coordinate a number (no text but inf/nan).
    texts = [v for r in rows for v in r[len(head) - 4:len(head) - 1] if isinstance(v, str) and v not in ("inf", "-inf", "nan")]
    check(not texts, "openpyxl %s: coordinates stored as text: %r" % (path, texts[:3]))
    notes = " ".join(str(ws.cell(row=r, column=len(head) + 2).value or "") for r in range(1, 8))
    if e["repeat"]:
        check(str(len(e["pos"]) + 1) in notes, "openpyxl %s: a note names the repeated line %d: %r" % (path, len(e["pos"]) + 1, notes))
    # The chart: a scatter of the two columns of a projection, titled with
    # the file's name, both axes named.
    charts = ws._charts
    if check(len(charts) == 1, "openpyxl %s: one chart on the run's sheet, found %d" % (path, len(charts))):
        c = charts[0]
        check(isinstance(c, ScatterChart), "openpyxl %s: the chart is XY (scatter): %s" % (path, type(c).__name__))
        title = rich_text(c.title)
        check(e["name"] in title, "openpyxl %s: the chart's title names the file: %r" % (path, title))
        xt, yt = rich_text(c.x_axis.title), rich_text(c.y_axis.title)
        check(xt in ("x", "y", "z") and yt in ("x", "y", "z") and xt != yt, "openpyxl %s: axes named %r, %r" % (path, xt, yt))
        s = c.series[0]
        refs = (s.xVal.numRef.f, s.yVal.numRef.f)
        col = {a: chr(ord("A") + head.index(a)) for a in "xyz"}
        n = len(e["pos"]) + 1
        check(refs == ("'%s'!$%s$2:$%s$%d" % (name, col[xt], col[xt], n), "'%s'!$%s$2:$%s$%d" % (name, col[yt], col[yt], n)),
              "openpyxl %s: the series takes the columns %s, %s of every row: %r" % (path, xt, yt, refs))
        return xt, yt
    return None


def rich_text(title):
    if title is None or title.tx is None or title.tx.rich is None:
        return ""
    return "\n".join("".join(r.t for r in (p.r or [])) for p in title.tx.rich.p)


def answers_sheet(check, values, e, what):
    """The answers' sheet: each answer's numbers in the row of its prompt."""
    a = e["answers"]
    flat = [v for r in values for v in r]
    if a is None:
        check(any(isinstance(v, str) and "-a" in v for v in flat), "%s: the answers' sheet says how to give them" % what)
        return
    rows = [r for r in values[1:] if r and r[0] not in (None, "")]
    for i, answer in enumerate(a["rows"]):
        want = [float(x) for x in answer]
        got = [v for v in (rows[i][1:1 + len(want)] if i < len(rows) else [])]
        check(len(got) == len(want) and all(same(float(g), w) for g, w in zip(got, want)),
              "%s: answer %d %r in row %d: %r" % (what, i + 1, answer, i + 2, got))


# ---- LibreOffice Calc, headless, through UNO.

class Calc:
    """soffice with a profile of its own whose locale is given (ru-RU,
    en-US), listening on a pipe; loads workbooks and reads their cells."""

    def __init__(self, work, locale):
        self.locale = locale
        self.dir = tempfile.mkdtemp(prefix="lo-" + locale + "-", dir=work)
        user = os.path.join(self.dir, "user")
        os.makedirs(user)
        ui = locale.split("-")[0]
        with open(os.path.join(user, "registrymodifications.xcu"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    '<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" '
                    'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                    '<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse">'
                    '<value>%s</value></prop></item>\n'
                    '<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse">'
                    '<value>%s</value></prop></item>\n'
                    '<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="DefaultLocale" oor:op="fuse">'
                    '<value>%s</value></prop></item>\n'
                    '</oor:items>\n' % (locale, ui, locale))
        self.pipe = "pole%d%s" % (os.getpid(), locale.replace("-", ""))

    def __enter__(self):
        import uno
        env = dict(os.environ)
        env["LANG"] = env["LC_ALL"] = self.locale.replace("-", "_") + ".UTF-8"
        self.proc = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                                      "-env:UserInstallation=file://" + self.dir,
                                      "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        end = time.time() + 180
        while True:
            try:
                self.ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except Exception:
                if time.time() > end or self.proc.poll() is not None:
                    raise RuntimeError("LibreOffice did not start")
                time.sleep(0.3)
        self.desktop = self.ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)
        return self

    def __exit__(self, *exc):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def prop(self, name, value):
        from com.sun.star.beans import PropertyValue
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p

    def load(self, path):
        import uno
        return self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                                 (self.prop("Hidden", True),))

    @staticmethod
    def used(sheet):
        cur = sheet.createCursor()
        cur.gotoEndOfUsedArea(False)
        a = cur.getRangeAddress()
        return a.EndColumn + 1, a.EndRow + 1

    def check(self, check, path, e, lang, png=None, axes=None):
        what = "Calc %s %s" % (self.locale, path)
        doc = self.load(path)
        if not check(doc is not None, what + ": opened"):
            return
        try:
            sheets = doc.getSheets()
            names = list(sheets.getElementNames())
            name = sheet_name(e)
            check(names == [name, "Ответы"], "%s: sheets %r" % (what, names))
            sh = sheets.getByName(name)
            head = header_expected(e, lang)
            cols, nrows = self.used(sh)
            data = sh.getCellRangeByPosition(0, 0, len(head) - 1, nrows - 1).getDataArray()
            check(list(data[0]) == head, "%s: header %r" % (what, data[0]))
            rows = [[None if v == "" else v for v in r] for r in data[1:]]
            while rows and all(v is None for v in rows[-1]):
                rows.pop()
            compare_rows(check, what, rows, e)
            # The locale is the profile's: a number is shown with its
            # decimal separator (0,05 in Russian), and still is a number.
            c = sh.getCellByPosition(head.index("x"), 2)
            sep = "," if self.locale.startswith("ru") else "."
            shown = c.getString()
            check(sep in shown or "." not in shown and "," not in shown,
                  "%s: C3 shown in the profile's locale (%s): %r" % (what, sep, shown))
            from com.sun.star.table.CellContentType import VALUE
            check(c.getType() == VALUE, "%s: C3 is a number" % what)
            self.chart(check, what, doc, sh, e, png, axes, len(head))
            ans = sheets.getByName("Ответы")
            acols, arows = self.used(ans)
            values = [[None if v == "" else v for v in r] for r in ans.getCellRangeByPosition(0, 0, max(acols, 4) - 1, arows - 1).getDataArray()]
            answers_sheet(check, values, e, what + " Ответы")
        finally:
            doc.close(True)

    def chart(self, check, what, doc, sh, e, png, axes, ncols):
        charts = sh.getCharts()
        if not check(charts.getCount() == 1, "%s: one chart on the sheet, found %d" % (what, charts.getCount())):
            return
        cd = charts.getByIndex(0).getEmbeddedObject()
        title = cd.getTitle().String if cd.HasMainTitle else ""
        check(e["name"] in title, "%s: the chart's title names the file: %r" % (what, title))
        dia = cd.getDiagram()
        xt = dia.getXAxisTitle().String if dia.HasXAxisTitle else ""
        yt = dia.getYAxisTitle().String if dia.HasYAxisTitle else ""
        if axes:
            check((xt, yt) == axes, "%s: axes named %r, %r, expected %r" % (what, xt, yt, axes))
        check("XYDiagram" in dia.getDiagramType(), "%s: an XY diagram: %s" % (what, dia.getDiagramType()))
        if not png:
            return
        # Rendered: the chart's cells alone as the print area, exported to
        # PDF, the first page rasterised.
        from com.sun.star.table import CellRangeAddress
        r = CellRangeAddress()
        r.Sheet, r.StartColumn, r.StartRow, r.EndColumn, r.EndRow = 0, ncols + 1, 0, ncols + 14, 45
        sh.setPrintAreas((r,))
        style = doc.getStyleFamilies().getByName("PageStyles").getByName(sh.PageStyle)
        style.ScaleToPages = 1
        pdf = png[:-4] + ".pdf"
        import uno
        doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(pdf)), (self.prop("FilterName", "calc_pdf_Export"),))
        subprocess.run(["pdftoppm", "-r", "100", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, png[:-4]], check=True)
        check_render(check, what, png, e, axes)


def check_render(check, what, png, e, axes):
    """The line drawn: pixels of the series' colour (2E80FF) over a box as
    wide and high, in proportion, as the data's two coordinates (one scale
    on both axes)."""
    from PIL import Image
    img = Image.open(png).convert("RGB")
    w, h = img.size
    px = img.load()
    xs, ys = [], []
    for y in range(h):
        for x in range(w):
            r, g, b = px[x, y]
            if abs(r - 0x2E) < 40 and abs(g - 0x80) < 40 and b > 200:
                xs.append(x)
                ys.append(y)
    if not check(len(xs) > 200, "%s: the chart's line is drawn (%d pixels of its colour)" % (what, len(xs))):
        return
    bw, bh = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    if axes:
        a, b = "xyz".index(axes[0]), "xyz".index(axes[1])
        va = [float(p[a]) for p in e["pos"] if all(math.isfinite(float(v)) for v in p)]
        vb = [float(p[b]) for p in e["pos"] if all(math.isfinite(float(v)) for v in p)]
        da, db = max(va) - min(va), max(vb) - min(vb)
        if da > 0 and db > 0 and 0.25 < da / db < 4 and bw > 20 and bh > 20:
            check(abs((bw / bh) / (da / db) - 1) < 0.15,
                  "%s: one scale on both axes: the line's box %dx%d px, the data %.4g x %.4g" % (what, bw, bh, da, db))
