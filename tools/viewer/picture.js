/* The saved picture: the view as the screen shows it (its axes with their
 * names and numbers, the grid, the marks and their names), the title with
 * the view's name, and the colour bar and the key beside it, on a white
 * background, as a PNG of the screen's size or larger.
 *
 *   const c = PolePicture.draw({ width, height, ratio, title, view,
 *                              frame(g, s, oy), paths, labels(g, s, oy),
 *                              stepLabel, ticks: [{ text, at }], keys: [{ text, colour, line }] })
 *       width, height: the view's CSS size; ratio: the picture's pixels a
 *       CSS pixel (the screen's, or twice it); frame(g, s, oy) and
 *       labels(g, s, oy) draw the grid and axes, and the names, numbers and
 *       marks, onto g at scale s, oy CSS pixels down (PoleFrame.picture);
 *       paths: the paths drawn at ratio
 *       (PoleScene.picture); ticks, the colour bar's, at from 0 (top) to 1
 *   PolePicture.save(c, "name.png", done)   done(name, bytes) once it is saved
 *   PolePicture.saveBlob(blob, "name.xlsx")  any file the page made, as a download */
const PolePicture = (function () {
  "use strict";
  const T = PoleTrajectory, FONT = "px DejaVu Sans, Arial, sans-serif";

  function draw(p) {
    const r = p.ratio, W = p.width, H = p.height, titleH = 34, barW = 170;
    const c = document.createElement("canvas");
    c.width = Math.round((W + barW) * r); c.height = Math.round((H + titleH) * r);
    const g = c.getContext("2d");
    g.setTransform(r, 0, 0, r, 0, 0);
    g.fillStyle = "#ffffff"; g.fillRect(0, 0, W + barW, H + titleH);
    // The view: frame, paths, labels, each at the view's place.
    g.save();
    g.beginPath(); g.rect(0, titleH, W, H); g.clip();
    p.frame(g, r, titleH);
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.drawImage(p.paths, 0, titleH * r, W * r, H * r);
    p.labels(g, r, titleH);
    g.restore();
    g.setTransform(r, 0, 0, r, 0, 0);
    g.textAlign = "left"; g.textBaseline = "middle"; g.fillStyle = "#111"; g.font = "bold 16" + FONT;
    g.fillText(p.title + "  —  " + p.view, 12, titleH / 2, W + barW - 24);
    // The colour bar and the key.
    const bx = W + 16, by = titleH + 30, bh = Math.max(60, Math.min(260, H - 150)), bw = 20;
    const grd = g.createLinearGradient(0, by + bh, 0, by);
    T.STOPS.forEach(function (st, i) { grd.addColorStop(i / (T.STOPS.length - 1), T.cssColour(st)); });
    g.fillStyle = grd; g.fillRect(bx, by, bw, bh);
    g.strokeStyle = "#555"; g.lineWidth = 1; g.strokeRect(bx, by, bw, bh);
    g.fillStyle = "#111"; g.font = "12" + FONT;
    g.fillText(p.stepLabel, bx, by - 16, barW - 20);
    p.ticks.forEach(function (t) { g.fillText(t.text, bx + bw + 4, by + bh * t.at, barW - bw - 24); });
    let ky = by + bh + 24;
    p.keys.forEach(function (k) {
      g.fillStyle = k.colour;
      if (k.line) g.fillRect(bx, ky - 1, 18, 2); else { g.beginPath(); g.arc(bx + 6, ky, 5, 0, 2 * Math.PI); g.fill(); }
      g.fillStyle = "#111";
      g.fillText(k.text, bx + 24, ky, barW - 40);
      ky += 18;
    });
    return c;
  }

  // A file the page made, saved as the browser's download; its address is
  // let go once the download has surely taken it.
  function saveBlob(blob, name) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  }

  function save(c, name, done) {
    c.toBlob(function (blob) {
      saveBlob(blob, name);
      if (done) done(name, blob.size);
    }, "image/png");
  }

  return { draw: draw, save: save, saveBlob: saveBlob };
})();
