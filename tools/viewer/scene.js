/* The scene: three.js's renderer and what it draws, all in the frame of
 * the axes' box (which maps into [-1, 1] on its largest axis, see
 * PoleTrajectory.axes), so that the graphics card's single precision and
 * its clip planes see the same few units whatever the file's range.
 *
 *   var s = PoleScene.create(stage)   the canvas goes first into stage
 *   s.show({ path: { pos, col }, ref: { pos } or null,
 *            grid: [x, y, z, ...], axes: [x, y, z, ...],
 *            dots: [{ at: [x, y, z], rgb: 0x2ee66b, size: 13 }] })
 *   s.setMarker([x, y, z]) or s.setMarker(null)
 *   s.setSize(width, height, dpr); s.render(camera)
 *   s.clear()                         nothing drawn
 *   s.picture(camera)                 the scene once more in light colours,
 *                                     on white, as the canvas it drew into
 * pos and col hold two points a segment (x, y, z each), in the box's frame;
 * the path is 2.5 CSS pixels wide, the reference 1.25, at any pixel ratio.
 * The renderer is made on the first show(): a page that never draws needs
 * no WebGL. */
var PoleScene = (function () {
  "use strict";
  var PATH_WIDTH = 2.5, REF_WIDTH = 1.25, BACKGROUND = 0x15161b;

  // three.js renamed addAttribute to setAttribute (r110).
  function attr(g, name, array, size) {
    var b = new THREE.BufferAttribute(array, size);
    if (g.setAttribute) g.setAttribute(name, b); else g.addAttribute(name, b);
  }

  function create(stage) {
    var renderer = null, scene = null, width = 1, height = 1, dpr = 1;
    var wides = [], dots = [], marker = null, grid = null, axes = null, refLine = null, disc = null;

    function ensureRenderer() {
      if (renderer) return;
      renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
      renderer.setClearColor(BACKGROUND);
      renderer.setPixelRatio(dpr);
      renderer.setSize(width, height);
      stage.insertBefore(renderer.domElement, stage.firstChild);
    }

    function plainLines(pts, colour, order) {
      var g = new THREE.BufferGeometry();
      attr(g, "position", new Float32Array(pts), 3);
      var l = new THREE.LineSegments(g, new THREE.LineBasicMaterial({ color: colour, depthTest: false, depthWrite: false }));
      l.renderOrder = order;
      l.frustumCulled = false;
      return l;
    }
    // Wide lines: one quad a segment (three.js's LineSegments2), as wide in
    // pixels as asked whatever the browser's limit for GL lines (one pixel).
    function wideLines(pos, col, widthCss, colour, order) {
      var g = new THREE.LineSegmentsGeometry();
      g.setPositions(pos);
      if (col) g.setColors(col);
      var m = new THREE.LineMaterial({ linewidth: widthCss * dpr, color: colour, vertexColors: col ? THREE.VertexColors : THREE.NoColors,
        depthTest: order >= 0, depthWrite: order >= 0 });
      m.resolution.set(width * dpr, height * dpr);
      var l = new THREE.LineSegments2(g, m);
      l.frustumCulled = false;
      l.renderOrder = order;
      l.userData.css = widthCss;
      return l;
    }
    function dot(p, rgb, size, order) {
      if (!disc) {
        var c = document.createElement("canvas"); c.width = c.height = 64;
        var g = c.getContext("2d"); g.fillStyle = "#fff";
        g.beginPath(); g.arc(32, 32, 30, 0, 2 * Math.PI); g.fill();
        disc = new THREE.CanvasTexture(c);
      }
      var geo = new THREE.BufferGeometry();
      attr(geo, "position", new Float32Array(p), 3);
      var pts = new THREE.Points(geo, new THREE.PointsMaterial({ color: rgb, size: size * dpr, sizeAttenuation: false,
        map: disc, alphaTest: 0.5, transparent: true, depthTest: false }));
      pts.frustumCulled = false;
      pts.renderOrder = order;
      pts.userData.css = size;
      scene.add(pts);
      return pts;
    }

    function clear() {
      if (scene) scene.traverse(function (o) {
        if (o.geometry) o.geometry.dispose();
        if (o.material) o.material.dispose();
      });
      scene = null; wides = []; dots = []; marker = null; grid = axes = refLine = null;
      if (renderer) renderer.clear();
    }

    function show(parts) {
      ensureRenderer();
      clear();
      scene = new THREE.Scene();
      // Grid and axes first and without depth: neither hides the path, not
      // even in a view along the plane of a planar run.
      grid = plainLines(parts.grid, 0x3a3c46, -3);
      axes = plainLines(parts.axes, 0xb8bac4, -2);
      scene.add(grid); scene.add(axes);
      var path = wideLines(parts.path.pos, parts.path.col, PATH_WIDTH, 0xffffff, 0);
      scene.add(path);
      wides.push(path);
      if (parts.ref) {
        refLine = wideLines(parts.ref.pos, null, REF_WIDTH, 0xc8c8d0, -1);
        scene.add(refLine);
        wides.push(refLine);
      }
      parts.dots.forEach(function (d) { dots.push(dot(d.at, d.rgb, d.size, 2)); });
      marker = dot([0, 0, 0], 0xffffff, 11, 3);
      marker.visible = false;
      dots.push(marker);
    }

    function setMarker(p) {
      if (!marker) return;
      marker.visible = !!p;
      if (!p) return;
      var mp = marker.geometry.attributes.position;
      mp.setXYZ(0, p[0], p[1], p[2]);
      mp.needsUpdate = true;
    }

    function setSize(w, h, ratio) {
      width = w; height = h; dpr = ratio;
      if (!renderer) return;
      renderer.setPixelRatio(dpr);
      renderer.setSize(width, height);
      wides.forEach(function (l) { l.material.resolution.set(width * dpr, height * dpr); l.material.linewidth = l.userData.css * dpr; });
      dots.forEach(function (d) { d.material.size = d.userData.css * dpr; });
    }

    function render(camera) {
      if (renderer && scene) renderer.render(scene, camera);
    }

    function picture(camera) {
      var keep = [grid.material.color.getHex(), axes.material.color.getHex(), marker.material.color.getHex(),
        refLine ? refLine.material.color.getHex() : 0];
      renderer.setClearColor(0xffffff);
      grid.material.color.setHex(0xd4d6de); axes.material.color.setHex(0x50525c);
      marker.material.color.setHex(0x111111);
      if (refLine) refLine.material.color.setHex(0x606270);
      renderer.render(scene, camera);
      var c = document.createElement("canvas");
      c.width = renderer.domElement.width; c.height = renderer.domElement.height;
      c.getContext("2d").drawImage(renderer.domElement, 0, 0);
      renderer.setClearColor(BACKGROUND);
      grid.material.color.setHex(keep[0]); axes.material.color.setHex(keep[1]);
      marker.material.color.setHex(keep[2]);
      if (refLine) refLine.material.color.setHex(keep[3]);
      renderer.render(scene, camera);
      return c;
    }

    return {
      show: show, clear: clear, setMarker: setMarker, setSize: setSize, render: render, picture: picture,
      canvas: function () { return renderer ? renderer.domElement : null; }
    };
  }

  return { create: create };
})();
