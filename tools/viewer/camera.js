/* The camera: the four views, the mouse, and the map from the box's frame
 * to the screen.
 *
 *   var c = PoleCamera.create(onChange)     onChange(): the view moved
 *   c.attach(canvas)                         the mouse turns, pans and zooms on it
 *   c.setBox(lowN, highN)                    the box, in its frame ([-1, 1] on its largest axis)
 *   c.setView("xz")  -> "xz"                 3d, xy, xz or yz; anything else is 3d
 *   c.resize(width, height)                  CSS pixels of the view
 *   c.toScreen([x, y, z]) -> [px, py]        CSS pixels from the view's top left
 *   c.camera                                 three.js's camera, for rendering
 *
 * The camera is orthographic (a unit has one length on every axis, in
 * every view) and looks at the box's middle from outside its bounding
 * sphere, with the clip planes around that sphere: in the box's frame the
 * scene is a few units across whatever the file's range. */
var PoleCamera = (function () {
  "use strict";
  // A direction to look from and the screen's up.
  var VIEWS = {
    "3d": { from: [0.62, -1, 0.72], up: [0, 0, 1] },
    xy: { from: [0, 0, 1], up: [0, 1, 0] },
    xz: { from: [0, -1, 0], up: [0, 0, 1] },
    yz: { from: [1, 0, 0], up: [0, 0, 1] }
  };
  // The box fills the view but for a margin for the labels: 80 CSS pixels
  // left and right, 46 above and below.
  var MARGIN_X = 80, MARGIN_Y = 46;

  // The inverse of a matrix: invert() from three.js r123 on, getInverse()
  // before it (Debian's r111).
  function inverse(m) {
    var r = new THREE.Matrix4();
    return r.invert ? r.copy(m).invert() : r.getInverse(m);
  }

  function create(onChange) {
    var camera = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.1, 20);
    var controls = null, canvas = null, view = "3d", low = [-1, -1, -1], high = [1, 1, 1];
    var fit = [1, 1], width = 1, height = 1;

    function changed() { if (onChange) onChange(); }

    function frame() {
      // Pixels a unit: the box's projection fits the view.
      var sx = Math.max(40, width - 2 * MARGIN_X) / (2 * fit[0] || 1), sy = Math.max(40, height - 2 * MARGIN_Y) / (2 * fit[1] || 1);
      var px = Math.min(sx, sy);
      camera.left = -width / 2 / px; camera.right = width / 2 / px;
      camera.top = height / 2 / px; camera.bottom = -height / 2 / px;
      camera.updateProjectionMatrix();
    }

    function setView(name) {
      view = VIEWS[name] ? name : "3d";
      var V = VIEWS[view];
      camera.up.set(V.up[0], V.up[1], V.up[2]);
      camera.position.set(V.from[0], V.from[1], V.from[2]).normalize().multiplyScalar(6);
      camera.near = 0.1; camera.far = 12;
      camera.zoom = 1;
      camera.lookAt(0, 0, 0);
      camera.updateMatrixWorld();
      // The box's corners as the camera sees them: the extent to fit.
      var inv = inverse(camera.matrixWorld), mx = 0, my = 0;
      for (var q = 0; q < 8; q++) {
        var v = new THREE.Vector3(q & 1 ? high[0] : low[0], q & 2 ? high[1] : low[1], q & 4 ? high[2] : low[2]).applyMatrix4(inv);
        mx = Math.max(mx, Math.abs(v.x)); my = Math.max(my, Math.abs(v.y));
      }
      fit = [mx, my];
      if (canvas) {
        // New controls for a new view: their target and state start afresh.
        if (controls) controls.dispose();
        controls = new THREE.OrbitControls(camera, canvas);
        controls.screenSpacePanning = true;
        controls.addEventListener("change", changed);
        controls.update();
      }
      frame();
      changed();
      return view;
    }

    function toScreen(p) {
      var v = new THREE.Vector3(p[0], p[1], p[2]).project(camera);
      return [(v.x + 1) / 2 * width, (1 - v.y) / 2 * height];
    }

    return {
      camera: camera,
      attach: function (c) { if (c !== canvas) { canvas = c; setView(view); } },
      setBox: function (lo, hi) { low = lo.slice(); high = hi.slice(); },
      setView: setView,
      view: function () { return view; },
      resize: function (w, h) { width = w; height = h; frame(); },
      toScreen: toScreen
    };
  }

  return { create: create, VIEWS: VIEWS };
})();
