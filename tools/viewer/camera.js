/* The camera: the four views, the mouse and the fingers, and the map from
 * the box's frame to the screen.
 *
 *   const c = PoleCamera.create(onChange, onSettle)
 *       onChange(): the view moved (draw again); onSettle(): it has not
 *       moved for a moment (time for finer detail)
 *   c.attach(element)                the mouse turns (drag), pans (right or
 *                                    shift drag) and zooms (wheel, toward the
 *                                    cursor) on it; two fingers pinch and pan
 *   c.setBox(lowN, highN)            the box, in its frame
 *   c.setView("xz")  -> "xz"         3d, xy, xz or yz (anything else is 3d),
 *                                    the box fitted into the plot area again
 *   c.resize(width, height, { left, right, top, bottom })
 *                                    the view's CSS pixels and the margins of
 *                                    its plot area, kept for the labels
 *   c.toScreen([x, y, z]) -> [px, py]    CSS pixels from the view's top left
 *   c.fromScreen(px, py) -> [x, y, z]    the point there on the plane through
 *                                    the view's centre that faces the screen
 *   c.screenMatrix() -> [m00, m01, m02, m03, m10, m11, m12, m13]   toScreen as numbers
 *   c.pixelsPerUnit()                CSS pixels a unit of the frame
 *   c.zoomBy(factor, px, py)         zoom by factor, keeping the point at (px, py)
 *   c.camera                         three.js's camera, for rendering
 *
 * The camera is orthographic (a unit has one length on every axis, in
 * every view) and looks at the box's middle from outside its bounding
 * sphere, with the clip planes around that sphere: in the box's frame the
 * scene is a few units across whatever the file's range. */
const PoleCamera = (function () {
  "use strict";
  // A direction to look from and the screen's up.
  const VIEWS = {
    "3d": { from: [0.62, -1, 0.72], up: [0, 0, 1] },
    xy: { from: [0, 0, 1], up: [0, 1, 0] },
    xz: { from: [0, -1, 0], up: [0, 0, 1] },
    yz: { from: [1, 0, 0], up: [0, 0, 1] }
  };
  const SETTLE_MS = 180;
  const ZOOM_MIN = 0.05, ZOOM_MAX = 1e6;

  // The inverse of a matrix: invert() from three.js r123 on, getInverse()
  // before it (Debian's r111).
  function inverse(m) {
    const r = new THREE.Matrix4();
    return r.invert ? r.copy(m).invert() : r.getInverse(m);
  }

  function create(onChange, onSettle) {
    const camera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.1, 20);
    let controls = null, element = null, view = "3d", low = [-1, -1, -1], high = [1, 1, 1];
    let fit = [1, 1], width = 1, height = 1, margins = { left: 0, right: 0, top: 0, bottom: 0 };
    let settleTimer = 0;

    function changed() {
      if (onChange) onChange();
      clearTimeout(settleTimer);
      settleTimer = setTimeout(function () { if (onSettle) onSettle(); }, SETTLE_MS);
    }

    // The frustum: the box's projection fills the plot area, its middle at
    // the area's middle.
    function frame() {
      const pw = Math.max(20, width - margins.left - margins.right), ph = Math.max(20, height - margins.top - margins.bottom);
      const px = Math.min(pw / (2 * fit[0] || 1), ph / (2 * fit[1] || 1));
      const cx = margins.left + pw / 2, cy = margins.top + ph / 2;
      camera.left = -cx / px; camera.right = (width - cx) / px;
      camera.top = cy / px; camera.bottom = -(height - cy) / px;
      camera.updateProjectionMatrix();
    }

    function setView(name) {
      view = VIEWS[name] ? name : "3d";
      const V = VIEWS[view];
      camera.up.set(V.up[0], V.up[1], V.up[2]);
      camera.position.set(V.from[0], V.from[1], V.from[2]).normalize().multiplyScalar(6);
      camera.near = 0.1; camera.far = 12;
      camera.zoom = 1;
      camera.lookAt(0, 0, 0);
      camera.updateMatrixWorld();
      // The box's corners as the camera sees them: the extent to fit, with
      // a twentieth to spare.
      let inv = inverse(camera.matrixWorld), mx = 0, my = 0;
      for (let q = 0; q < 8; q++) {
        const v = new THREE.Vector3(q & 1 ? high[0] : low[0], q & 2 ? high[1] : low[1], q & 4 ? high[2] : low[2]).applyMatrix4(inv);
        mx = Math.max(mx, Math.abs(v.x)); my = Math.max(my, Math.abs(v.y));
      }
      fit = [1.04 * mx, 1.04 * my];
      if (element) {
        // New controls for a new view: their target and state start afresh.
        if (controls) controls.dispose();
        controls = new THREE.OrbitControls(camera, element);
        controls.screenSpacePanning = true;
        controls.enableZoom = false;        // the wheel zooms toward the cursor, below
        controls.enableKeys = false;
        // A projection is not turned: a drag, or one finger, moves it.
        if (view !== "3d") {
          controls.enableRotate = false;
          controls.mouseButtons = { LEFT: THREE.MOUSE.PAN, MIDDLE: THREE.MOUSE.DOLLY, RIGHT: THREE.MOUSE.PAN };
          if (controls.touches && THREE.TOUCH) controls.touches.ONE = THREE.TOUCH.PAN;
        }
        controls.addEventListener("change", changed);
        controls.update();
      }
      frame();
      changed();
      return view;
    }

    function toScreen(p) {
      const v = new THREE.Vector3(p[0], p[1], p[2]).project(camera);
      return [(v.x + 1) / 2 * width, (1 - v.y) / 2 * height];
    }
    function fromScreen(x, y) {
      const v = new THREE.Vector3(x / width * 2 - 1, 1 - y / height * 2, 0).unproject(camera);
      // On the plane through the target facing the screen.
      const target = controls ? controls.target : new THREE.Vector3();
      const dir = new THREE.Vector3();
      camera.getWorldDirection(dir);
      v.addScaledVector(dir, target.clone().sub(v).dot(dir));
      return [v.x, v.y, v.z];
    }
    function screenMatrix() {
      const o = toScreen([0, 0, 0]), m = [];
      const e = [toScreen([1, 0, 0]), toScreen([0, 1, 0]), toScreen([0, 0, 1])];
      for (let r = 0; r < 2; r++) m.push(e[0][r] - o[r], e[1][r] - o[r], e[2][r] - o[r], o[r]);
      return m;
    }
    function pixelsPerUnit() { return width / (camera.right - camera.left) * camera.zoom; }

    function zoomBy(factor, x, y) {
      const before = fromScreen(x, y);
      camera.zoom = Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, camera.zoom * factor));
      camera.updateProjectionMatrix();
      const after = fromScreen(x, y), d = new THREE.Vector3(before[0] - after[0], before[1] - after[1], before[2] - after[2]);
      camera.position.add(d);
      if (controls) { controls.target.add(d); controls.update(); }
      camera.updateMatrixWorld();
      changed();
    }

    // The wheel: a notch (100 pixels of scroll) zooms by a seventh.
    function wheel(e) {
      e.preventDefault();
      const r = element.getBoundingClientRect();
      const dy = e.deltaMode === 1 ? e.deltaY * 33 : e.deltaMode === 2 ? e.deltaY * 400 : e.deltaY;
      zoomBy(Math.exp(-dy * 0.0015), e.clientX - r.left, e.clientY - r.top);
    }
    // Two fingers apart or together: the zoom follows their distance,
    // about the point between them.
    let pinch = null;
    function touches(e) {
      const r = element.getBoundingClientRect(), a = e.touches[0], b = e.touches[1];
      return { d: Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY),
        x: (a.clientX + b.clientX) / 2 - r.left, y: (a.clientY + b.clientY) / 2 - r.top };
    }
    function touchStart(e) { pinch = e.touches.length === 2 ? touches(e) : null; }
    function touchMove(e) {
      if (!pinch || e.touches.length !== 2) return;
      const t = touches(e);
      if (pinch.d > 0 && t.d > 0) zoomBy(t.d / pinch.d, t.x, t.y);
      pinch = t;
    }

    return {
      camera: camera,
      attach: function (el) {
        if (el === element) return;
        element = el;
        el.addEventListener("wheel", wheel, { passive: false });
        el.addEventListener("touchstart", touchStart, { passive: true });
        el.addEventListener("touchmove", touchMove, { passive: true });
        setView(view);
      },
      setBox: function (lo, hi) { low = lo.slice(); high = hi.slice(); },
      setView: setView,
      view: function () { return view; },
      resize: function (w, h, m) { width = w; height = h; margins = m || margins; frame(); },
      toScreen: toScreen, fromScreen: fromScreen, screenMatrix: screenMatrix, pixelsPerUnit: pixelsPerUnit,
      zoomBy: zoomBy,
      zoom: function () { return camera.zoom; }
    };
  }

  return { create: create, VIEWS: VIEWS };
})();
