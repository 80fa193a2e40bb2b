/* The saved picture: the view with its axes, labels, colour bar and title,
 * on a light background, as a PNG.
 *
 *   var c = PolePicture.draw({ scene: canvas, width, height, ratio, title,
 *                              labels: [{ text, x, y, cls, colour }],
 *                              stepLabel, ticks: [{ text, at }] })
 *       scene: the view drawn in light colours (PoleScene.picture), width
 *       and height its CSS size, ratio its device pixels a CSS pixel;
 *       labels as the page shows them (CSS pixels in the view); ticks, the
 *       colour bar's, at from 0 (top) to 1 (bottom)
 *   PolePicture.save(c, "name.png", done)   done(name, bytes) once it is saved */
var PolePicture = (function () {
  "use strict";
  var T = PoleTrajectory, FONT = "px DejaVu Sans, Arial, sans-serif";

  function draw(p) {
    var r = p.ratio, W = Math.round(p.width * r), H = Math.round(p.height * r);
    var titleH = Math.round(34 * r), barW = Math.round(150 * r);
    var c = document.createElement("canvas");
    c.width = W + barW; c.height = H + titleH;
    var g = c.getContext("2d");
    g.fillStyle = "#ffffff"; g.fillRect(0, 0, c.width, c.height);
    g.drawImage(p.scene, 0, titleH, W, H);
    // Labels where the page shows them.
    g.textAlign = "center"; g.textBaseline = "middle";
    p.labels.forEach(function (l) {
      g.font = (l.cls === "axis" ? "bold " + 15 * r : l.cls === "mark" ? "bold " + 13 * r : 12 * r) + FONT;
      g.fillStyle = l.cls === "mark" ? (l.colour === "#2ee66b" ? "#12863a" : "#c0271e") : l.cls === "axis" ? "#111" : "#333";
      g.fillText(l.text, l.x * r, titleH + l.y * r);
    });
    g.textAlign = "left"; g.fillStyle = "#111"; g.font = "bold " + 16 * r + FONT;
    g.fillText(p.title, 12 * r, titleH / 2, W + barW - 24 * r);
    // The colour bar.
    var bx = W + 16 * r, by = titleH + 30 * r, bh = Math.max(60 * r, H - 80 * r), bw = 20 * r;
    var grd = g.createLinearGradient(0, by + bh, 0, by);
    T.STOPS.forEach(function (st, i) { grd.addColorStop(i / (T.STOPS.length - 1), T.cssColour(st)); });
    g.fillStyle = grd; g.fillRect(bx, by, bw, bh);
    g.strokeStyle = "#555"; g.lineWidth = r; g.strokeRect(bx, by, bw, bh);
    g.fillStyle = "#111"; g.font = 12 * r + FONT;
    g.fillText(p.stepLabel, bx, by - 22 * r);
    p.ticks.forEach(function (t) { g.fillText(t.text, bx + bw + 4 * r, by + bh * t.at); });
    return c;
  }

  function save(c, name, done) {
    c.toBlob(function (blob) {
      var a = document.createElement("a");
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      if (done) done(name, blob.size);
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
    }, "image/png");
  }

  return { draw: draw, save: save };
})();
