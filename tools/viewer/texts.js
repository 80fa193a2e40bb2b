/* The viewer's texts in English and Russian, and the language switch.
 *
 * A text is a string, or a function of the numbers and names it shows:
 *   PoleTexts.en.summary({ n: 2141, repeat: 1, kept: 2141 })  -> "2141 positions, one per step"
 *   PoleTexts.ru.summary({ n: 2141, repeat: 1, kept: 2141 })  -> "2141 позиция, по одной на шаг"
 *   PoleTexts.ru.rate("12.5")                                  -> "12.5 шаг./с"
 * summary is the one line that names a run: the page's title, the tools'
 * line on standard output and plot-trajectory's heading all are this text.
 * |Δr| holds a word joiner after its first bar, so that a narrow readout
 * does not break it there.
 *
 * For the page and for any page that embeds the viewer:
 *   PoleTexts.choose(["de-DE", "ru"])    -> "ru"   the first language known, else "en"
 *   PoleTexts.add({ en: { run: "Run" }, ru: { run: "Пуск расчёта" } })
 *                                              adds a page's own texts to both catalogues
 *   PoleTexts.apply(root, "ru")               fills every element under root that
 *                                              names a text: data-t (its text),
 *                                              data-t-title (title), data-t-label (aria-label)
 * A view (PoleViewer) applies its language to its own elements and says when
 * it changes, so that the page around it can follow.
 *
 * Works as a CommonJS module (node) and as a browser global, PoleTexts. */
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PoleTexts = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";
  // Russian nouns after a number: 1, 21 позиция; 2-4, 22 позиции; 5-20, 25 позиций.
  function ru(n, one, few, many) {
    const m10 = n % 10, m100 = n % 100;
    return m10 === 1 && m100 !== 11 ? one : m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14) ? few : many;
  }
  const TEXTS = {
    en: {
      canvasLabel: "View of the trajectory: the mouse turns it, the arrow keys move it",
      noFile: "No trajectory open", view: "View:", open: "Open…", openRef: "Reference…",
      save: "Save picture", langSwitch: "RU", langTitle: "Русский",
      dropHint: "Open a trajectory file (Zapis.txt) with the Open button above, or drop it here. " +
        "Drop two files, or use Reference…, to see a second run beside the first.",
      colourStep: "Colour: step", start: "start", end: "end", marker: "marker",
      mouse: "Drag to turn (in XY, XZ, YZ to move), right-drag to move, wheel to zoom toward the pointer; space plays or pauses.",
      play: "Play", pause: "Pause", speed: "speed", position: "position",
      rate: function (r) { return r + " steps/s"; },
      reading: function (name) { return "Reading " + name + "…"; },
      summary: function (t) {
        let s = t.n + (t.n === 1 ? " position" : " positions");
        if (t.repeat) s += ", one per step";
        if (t.kept !== t.n) s += " (" + (t.n - t.kept) + " not finite, left out)";
        return s;
      },
      growing: function (n) { return n + (n === 1 ? " position" : " positions") + " so far…"; },
      step: function (k, n) { return "step " + k + " of " + n; },
      stepOnly: function (k) { return "step " + k; },
      notFinite: "not finite", stepLength: "|\u2060Δr|", refDistance: "distance to the reference",
      refNone: "the reference has no finite position at this step",
      grid: function (plane, axis, at, square) {
        return "Grid: " + plane + " at " + axis + " = " + at + ", behind the path; square " + square + ".";
      },
      units: "One scale on all axes.",
      thinned: function (m, n) {
        return "The path is drawn through " + m + " of the " + n + " positions, none left out farther than a pixel from it " +
          "(start, end and every turn kept); the playback steps through all.";
      },
      leftOut: function (c) { return c + (c === 1 ? " position is" : " positions are") + " not finite: the path breaks there."; },
      blowUp: function (k, n) {
        return "The run is not finite from step " + k + " of " + n + " on: drawn up to step " + (k - 1) + ", its last finite position.";
      },
      nothing: function (name, why) { return "Nothing can be drawn from " + name + ": " + why; },
      noFinite: "no position has three finite coordinates.",
      notTrajectory: function (name, line, why) { return name + " is not a trajectory file (line " + line + ": " + why + ")."; },
      why: { "expected three numbers": "expected three numbers", "not a number": "not a number" },
      chart: "|Δr| per step (the speed times the step)", chartRef: "grey: the reference",
      chartWindow: function (w) { return "from " + w + " positions around each (the file's six digits)"; },
      chartRounding: function (x) { return "the file's rounding (±" + x + ") dominates"; },
      reference: function (name, summary) { return "reference: " + name + ", " + summary; },
      cannotRead: function (name, why) { return name + " cannot be read: " + why; },
      failed: "The view could not be shown",
      save2: "×2", save2Title: "Save the picture at twice its size", viewToolbar: "View",
      viewName: { "3d": "3D view", xy: "XY view", xz: "XZ view", yz: "YZ view" },
      empty: function (name) { return name + " is empty (no step was written)."; },
      tooMany: function (name, limit) {
        return name + " holds more than " + limit + " positions, more than the viewer can hold.";
      },
      noMemory: function (name) { return name + " cannot be read: the browser has not the memory for its positions."; },
      sameTime: "at the same time", atTime: function (t) { return "t = " + t; },
      refBefore: "the reference has no position this early", refAfter: "the reference has ended by this time",
      sameTimeTitle: "Compared at the same time", stepOfRun: "step of the run", stepOfRef: "step of the reference",
      stepsGiven: "The positions are paired by time from the two steps.",
      stepsAssumed: function (n, m) {
        return "Without the steps both runs are taken to last as long, " + (n - 1) + " and " + (m - 1) + " steps.";
      },
      gridPlane: function (square) { return "Grid: at the numbers, behind the path; square " + square + "."; }
    },
    ru: {
      canvasLabel: "Вид траектории: мышь поворачивает его, клавиши со стрелками сдвигают",
      noFile: "Траектория не открыта", view: "Вид:", open: "Открыть…", openRef: "Сравнить с…",
      save: "Сохранить рисунок", langSwitch: "EN", langTitle: "English",
      dropHint: "Откройте файл траектории (Zapis.txt) кнопкой «Открыть…» вверху или перетащите его сюда. " +
        "Два файла сразу или кнопка «Сравнить с…» покажут второй расчёт рядом с первым.",
      colourStep: "Цвет: шаг", start: "начало", end: "конец", marker: "маркер",
      mouse: "Перетаскивание поворачивает (в XY, XZ, YZ сдвигает), правой кнопкой сдвигает, колесо увеличивает к указателю; пробел запускает и останавливает.",
      play: "Пуск", pause: "Пауза", speed: "скорость", position: "позиция",
      rate: function (r) { return r + " шаг./с"; },
      reading: function (name) { return "Читается " + name + "…"; },
      summary: function (t) {
        let s = t.n + " " + ru(t.n, "позиция", "позиции", "позиций");
        if (t.repeat) s += ", по одной на шаг";
        if (t.kept !== t.n) {
          const c = t.n - t.kept;
          s += " (" + c + " " + ru(c, "не конечна, пропущена", "не конечны, пропущены", "не конечны, пропущены") + ")";
        }
        return s;
      },
      growing: function (n) { return "пока " + n + " " + ru(n, "позиция", "позиции", "позиций") + "…"; },
      step: function (k, n) { return "шаг " + k + " из " + n; },
      stepOnly: function (k) { return "шаг " + k; },
      notFinite: "не конечна", stepLength: "|\u2060Δr|", refDistance: "расстояние до сравниваемой",
      refNone: "у сравниваемой траектории нет конечной позиции на этом шаге",
      grid: function (plane, axis, at, square) {
        return "Сетка: " + plane + " при " + axis + " = " + at + ", позади линии; клетка " + square + ".";
      },
      units: "Один масштаб на всех осях.",
      thinned: function (m, n) {
        return "Линия проведена через " + m + " из " + n + " позиций, пропущенные не дальше пикселя от неё " +
          "(начало, конец и каждый поворот сохранены); маркер проходит все.";
      },
      leftOut: function (c) {
        return c + " " + ru(c, "позиция не конечна", "позиции не конечны", "позиций не конечны") + ": линия там прерывается.";
      },
      blowUp: function (k, n) {
        return "Расчёт не конечен с шага " + k + " из " + n + ": показан до шага " + (k - 1) + ", последней конечной позиции.";
      },
      nothing: function (name, why) { return "Из " + name + " нечего нарисовать: " + why; },
      noFinite: "ни у одной позиции нет трёх конечных координат.",
      notTrajectory: function (name, line, why) { return name + " — не файл траектории (строка " + line + ": " + why + ")."; },
      why: { "expected three numbers": "ожидались три числа", "not a number": "не число" },
      chart: "|Δr| за шаг (скорость, умноженная на шаг)", chartRef: "серая: сравниваемая",
      chartWindow: function (w) { return "по " + w + " позициям вокруг каждой (в файле шесть цифр)"; },
      chartRounding: function (x) { return "преобладает округление файла (±" + x + ")"; },
      reference: function (name, summary) { return "сравниваемая: " + name + ", " + summary; },
      cannotRead: function (name, why) { return name + " не читается: " + why; },
      failed: "Вид не удалось показать",
      save2: "×2", save2Title: "Сохранить рисунок вдвое крупнее", viewToolbar: "Вид",
      viewName: { "3d": "вид 3D", xy: "вид XY", xz: "вид XZ", yz: "вид YZ" },
      empty: function (name) { return name + " пуст (ни один шаг не записан)."; },
      tooMany: function (name, limit) {
        return "В " + name + " больше " + limit + " позиций — больше, чем вмещает просмотр.";
      },
      noMemory: function (name) { return name + " не читается: браузеру не хватает памяти для его позиций."; },
      sameTime: "в тот же момент", atTime: function (t) { return "t = " + t; },
      refBefore: "у сравниваемой нет позиции так рано", refAfter: "сравниваемая к этому моменту закончилась",
      sameTimeTitle: "Сравнение в один момент времени", stepOfRun: "шаг расчёта", stepOfRef: "шаг сравниваемой",
      stepsGiven: "Позиции сопоставлены по времени из двух шагов.",
      stepsAssumed: function (n, m) {
        return "Без шагов оба расчёта считаются одинаково долгими: " + (n - 1) + " и " + (m - 1) + " шагов.";
      },
      gridPlane: function (square) { return "Сетка: по числам осей, позади линии; клетка " + square + "."; }
    }
  };

  const LANGUAGES = ["en", "ru"];

  // The first of the browser's languages (navigator.languages) that the
  // viewer speaks; English when none.
  function choose(list) {
    list = list && list.length ? list : ["en"];
    for (let i = 0; i < list.length; i++) {
      const tag = String(list[i]).toLowerCase();
      for (let k = 0; k < LANGUAGES.length; k++)
        if (tag === LANGUAGES[k] || tag.indexOf(LANGUAGES[k] + "-") === 0) return LANGUAGES[k];
    }
    return "en";
  }

  function add(entries) {
    LANGUAGES.forEach(function (lang) {
      const e = entries[lang] || {};
      Object.keys(e).forEach(function (key) { TEXTS[lang][key] = e[key]; });
    });
  }

  function apply(root, lang) {
    const L = TEXTS[lang];
    [["data-t", null], ["data-t-title", "title"], ["data-t-label", "aria-label"]].forEach(function (p) {
      root.querySelectorAll("[" + p[0] + "]").forEach(function (e) {
        const v = L[e.getAttribute(p[0])];
        if (typeof v !== "string") return;
        if (p[1]) e.setAttribute(p[1], v); else e.textContent = v;
      });
    });
  }

  return { en: TEXTS.en, ru: TEXTS.ru, languages: LANGUAGES, choose: choose, add: add, apply: apply };
});
