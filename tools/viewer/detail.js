/* The level of detail: which positions of a run the screen needs, so that
 * what is drawn is what the screen can show, whatever the number of
 * positions (10^7 and more), and a drawing costs a frame or two.
 *
 *   const kept = PoleDetail.thin(src, { tol: 0.002 })
 *       -> Int32Array of position indices, in order; -1 where the path breaks
 *   src: { xyz, finite, n, map }  the run (PoleTrajectory.read's xyz and
 *        finite) and map(a, v), the coordinate v of axis a in the frame
 *        the tolerance is measured in (the box's frame, PoleTrajectory.normalise);
 *        or, where the map is (v - origin[a]) * scale, affine: { origin, scale }
 *   tol: the largest distance, in that frame, of a left-out position from
 *        the path drawn
 * Every position that starts or ends a stretch of finite positions is
 * kept, and so is every turning point: where the path turns back by more
 * than tol along the direction it took, the position of its furthest
 * reach is kept, so that thinning never shortens the path's extent. A
 * stretch that stays within tol of a straight line is drawn as one segment.
 *   thin({ xyz: [0,0,0, 1,0,0, 2,0,0, 3,0,0, 1,0,0], finite: [1,1,1,1,1], n: 5, map }, { tol: 0.1 })
 *       -> [0, 3, 4]     the straight run to 3, the turning point 3, the end
 *
 * Zoomed in, most of a run lies outside the view: with
 *   { tol, view: { m: [m00, m01, m02, m03, m10, m11, m12, m13], w, h, px } }
 * (the frame to the screen's pixels, x = m00 x + m01 y + m02 z + m03,
 * y likewise; the view w by h pixels; px pixels a unit of the frame)
 * a position d pixels outside the view may be d / 4 pixels off the path,
 * so that the path drawn stays true inside the view with far fewer
 * positions outside it.
 *
 * With { max: count } thinning gives up once it would keep more than
 * count positions and returns null: the caller takes a coarser tolerance.
 * PoleDetail.Thinner does the same work in slices (run(from, to)), for a
 * page that must answer keys while it thins 10^7 positions, or a position
 * at a time (add(k, x, y, z, finite); src then needs only map), for a file
 * read as a stream; with { values: true } it keeps the coordinates of the
 * positions it keeps in t.values (three a position, NaN where it breaks).
 *
 * Works as a CommonJS module (node) and as a browser global, PoleDetail. */
(function (root, factory) {
  if (typeof module === "object" && module.exports) module.exports = factory();
  else root.PoleDetail = factory();
})(typeof self !== "undefined" ? self : this, function () {
  "use strict";
  const MARGIN = 16;     // pixels around the view where the tolerance is tol's

  // The thinner keeps, for the positions that may yet be kept (the
  // anchor a, the last taken l, the furthest reach f), their index and
  // their coordinates as given (the anchor's place in the frame too), in
  // plain numbers,
  // so that it can take a run one position at a time (add) without
  // looking back and without making an object a position.
  function Thinner(src, options) {
    this.src = src;
    this.map = src.map;
    // A map that is (v - origin) * scale on every axis, given as such, is
    // done here rather than called.
    this.scale = src.affine ? src.affine.scale : 0;
    this.ox = src.affine ? src.affine.origin[0] : 0;
    this.oy = src.affine ? src.affine.origin[1] : 0;
    this.oz = src.affine ? src.affine.origin[2] : 0;
    this.tol = options.tol;
    this.max = options.max || Infinity;
    this.view = options.view || null;
    this.out = new Int32Array(1024);
    this.values = options.values ? [] : null;   // the coordinates kept, when asked
    this.count = 0;
    this.failed = false;
    this.open = false;   // a stretch is being drawn
    this.ak = this.lk = this.fk = 0; this.ax = this.lx = this.fx = 0; this.ay = this.ly = this.fy = 0;
    this.az = this.lz = this.fz = 0; this.anx = this.any = this.anz = 0;
    // The stretch drawn as one segment: from the anchor, the direction
    // taken (none until a position is more than the tolerance away), the
    // furthest reach along it.
    this.dir = false; this.dx = 0; this.dy = 0; this.dz = 0; this.reach = 0;
    this.band = 0;       // how far outside the view the stretch lies
    this.t = 0; this.t2 = 0;   // its tolerance, and squared
    // The position being added.
    this.pk = 0; this.px = 0; this.py = 0; this.pz = 0; this.pnx = 0; this.pny = 0; this.pnz = 0;
  }

  Thinner.prototype.emit = function (k, x, y, z) {
    if (this.count >= this.out.length) {
      const o = new Int32Array(2 * this.out.length);
      o.set(this.out);
      this.out = o;
    }
    this.out[this.count++] = k;
    if (this.values) this.values.push(x, y, z);
    if (this.count > this.max) this.failed = true;
  };
  Thinner.prototype.emitLast = function () { this.emit(this.lk, this.lx, this.ly, this.lz); };
  Thinner.prototype.emitFar = function () { this.emit(this.fk, this.fx, this.fy, this.fz); };

  // The tolerance of a band: tol inside the view and MARGIN pixels around
  // it; a quarter of the distance to the view beyond.
  Thinner.prototype.tolerance = function (band) {
    if (band === 0) return this.tol;
    return Math.max(this.tol, MARGIN * Math.pow(2, band - 3) / this.view.px);
  };
  Thinner.prototype.bandOf = function (x, y, z) {
    const v = this.view;
    if (!v) return 0;
    const m = v.m, sx = m[0] * x + m[1] * y + m[2] * z + m[3], sy = m[4] * x + m[5] * y + m[6] * z + m[7];
    const d = Math.max(-sx, sx - v.w, -sy, sy - v.h);
    if (!(d > MARGIN)) return 0;
    return Math.min(60, Math.floor(Math.log2(d / MARGIN)) + 1);
  };

  // The new anchor: the position being added (p), the last taken (l) or
  // the furthest reach (f); it is also the stretch's last and furthest.
  Thinner.prototype.anchorP = function (band) {
    this.ak = this.pk; this.ax = this.px; this.ay = this.py; this.az = this.pz;
    this.anx = this.pnx; this.any = this.pny; this.anz = this.pnz;
    this.restart(band);
  };
  Thinner.prototype.anchorL = function (band) {
    this.ak = this.lk; this.ax = this.lx; this.ay = this.ly; this.az = this.lz;
    this.mapAnchor();
    this.restart(band);
  };
  Thinner.prototype.anchorF = function (band) {
    this.ak = this.fk; this.ax = this.fx; this.ay = this.fy; this.az = this.fz;
    this.mapAnchor();
    this.restart(band);
  };
  // The anchor's place in the frame (kept only for it: the positions
  // taken keep their coordinates as given).
  Thinner.prototype.mapAnchor = function () {
    if (this.scale) {
      this.anx = (this.ax - this.ox) * this.scale; this.any = (this.ay - this.oy) * this.scale; this.anz = (this.az - this.oz) * this.scale;
    } else {
      this.anx = this.map(0, this.ax); this.any = this.map(1, this.ay); this.anz = this.map(2, this.az);
    }
  };
  Thinner.prototype.restart = function (band) {
    this.lk = this.fk = this.ak; this.lx = this.fx = this.ax; this.ly = this.fy = this.ay; this.lz = this.fz = this.az;
    this.dir = false; this.reach = 0;
    this.band = band;
    this.t = this.tolerance(band);
    this.t2 = this.t * this.t;
  };
  Thinner.prototype.takeLast = function () { this.lk = this.pk; this.lx = this.px; this.ly = this.py; this.lz = this.pz; };
  Thinner.prototype.takeFar = function () { this.fk = this.pk; this.fx = this.px; this.fy = this.py; this.fz = this.pz; };

  // Position k, with coordinates x, y, z (finite says whether all three
  // are), after every position before it.
  Thinner.prototype.add = function (k, x, y, z, finite) {
    if (this.failed) return;
    if (!finite) {
      // The path breaks: the stretch ends at its last position.
      if (this.open) {
        if (this.lk !== this.ak) this.emitLast();
        this.emit(-1, NaN, NaN, NaN);
        this.open = false;
      }
      return;
    }
    this.pk = k; this.px = x; this.py = y; this.pz = z;
    if (this.scale) {
      this.pnx = (x - this.ox) * this.scale; this.pny = (y - this.oy) * this.scale; this.pnz = (z - this.oz) * this.scale;
    } else {
      const map = this.map;
      this.pnx = map(0, x); this.pny = map(1, y); this.pnz = map(2, z);
    }
    const band = this.view ? this.bandOf(this.pnx, this.pny, this.pnz) : 0;
    if (!this.open) { this.open = true; this.emit(k, x, y, z); this.anchorP(band); return; }
    if (band !== this.band) {
      // A stretch lies in one band: it ends at its last position, and
      // this one starts the next from there.
      if (this.lk !== this.ak) { this.emitLast(); this.anchorL(band); }
      else { this.band = band; this.t = Math.min(this.t, this.tolerance(band)); this.t2 = this.t * this.t; }
    }
    this.take();
  };

  Thinner.prototype.take = function () {
    const vx = this.pnx - this.anx, vy = this.pny - this.any, vz = this.pnz - this.anz;
    const r2 = vx * vx + vy * vy + vz * vz;
    if (!this.dir) {
      // Near the anchor: no direction yet.
      if (r2 <= this.t2) { this.takeLast(); return; }
      const r = Math.sqrt(r2);
      this.dx = vx / r; this.dy = vy / r; this.dz = vz / r;
      this.dir = true; this.reach = r;
      this.takeFar(); this.takeLast();
      return;
    }
    const along = vx * this.dx + vy * this.dy + vz * this.dz, side2 = r2 - along * along;
    if (side2 <= this.t2 && along >= this.reach - this.t) {
      if (along > this.reach) { this.reach = along; this.takeFar(); }
      this.takeLast();
      return;
    }
    // The path leaves the stretch: sideways, the stretch ends at its last
    // position; backwards, at its furthest reach, the turning point.
    if (along < this.reach - this.t) { this.emitFar(); this.anchorF(this.band); }
    else { this.emitLast(); this.anchorL(this.band); }
    this.take();
  };

  // Positions from to to (exclusive) of src (xyz, finite), in order.
  Thinner.prototype.run = function (from, to) {
    const xyz = this.src.xyz, fin = this.src.finite;
    for (let k = from; k < to && !this.failed; k++) this.add(k, xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2], fin[k]);
  };

  // The indices kept so far, with the last position taken: the path up to
  // it, for a run still growing (the thinner goes on from there).
  Thinner.prototype.sofar = function () {
    const k = this.out.slice(0, this.count);
    if (!this.open || this.lk === this.ak) return k;
    const o = new Int32Array(this.count + 1);
    o.set(k);
    o[this.count] = this.lk;
    return o;
  };

  // The indices kept (-1 where the path breaks), once every position is
  // in; null when they were more than max.
  Thinner.prototype.result = function () {
    if (this.open && this.lk !== this.ak) this.emitLast();
    this.open = false;
    if (this.failed) return null;
    return this.out.subarray(0, this.count);
  };

  function thin(src, options) {
    const t = new Thinner(src, options);
    t.run(0, src.n);
    return t.result();
  }

  return { thin: thin, Thinner: Thinner, MARGIN: MARGIN };
});
