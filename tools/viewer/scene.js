/* The scene: three.js's renderer and the paths it draws, in the frame of
 * the axes' box (which maps into [-1, 1] on its largest axis, see
 * PoleTrajectory.axes), so that the graphics card's single precision and
 * its clip planes see the same few units whatever the file's range. The
 * canvas is transparent: the frame (grid, axes) is drawn under it, the
 * labels and marks over it (PoleFrame).
 *
 *   const s = PoleScene.create(under)         the canvas goes just over the element under
 *   s.setPath({ pos, col }); s.setReference({ pos } or null)
 *       pos: two points a segment (x, y, z each) in the box's frame;
 *       col: their colours (r, g, b in [0, 1]); the path is 2.5 CSS pixels
 *       wide, the reference 1.25 and grey, at any pixel ratio
 *   s.setSize(width, height, dpr); s.render(camera)
 *   s.setClip({ left, top, right, bottom })   the paths only within (CSS pixels), or null
 *   s.finish()            waits until what was rendered is drawn (for the
 *                         time to the screen)
 *   s.clear()             nothing drawn
 *   s.picture(camera, scale, light)   the paths drawn again at scale times
 *                         the canvas's pixels (light: the reference darker,
 *                         for a white page) as a new canvas
 *   s.segments()          how many segments the scene draws
 *
 * A wide line here is a ribbon: a quad a segment, turned to face the
 * screen in the vertex shader and as wide in pixels as asked, with square
 * ends that cover the joints. Unlike three.js's LineSegments2 it costs the
 * fragment shader nothing, which keeps a frame short in software WebGL. The
 * renderer is made on the first path: a page that never draws needs no
 * WebGL. */
const PoleScene = (function () {
  "use strict";
  const PATH_WIDTH = 2.5, REF_WIDTH = 1.25;

  const VERTEX = [
    "attribute vec3 other;",
    "attribute vec2 side;",
    "attribute vec3 colour;",
    "uniform vec2 resolution;",
    "uniform float halfWidth;",
    "varying vec3 vColour;",
    "void main() {",
    "  vec4 a = projectionMatrix * modelViewMatrix * vec4(position, 1.0);",
    "  vec4 b = projectionMatrix * modelViewMatrix * vec4(other, 1.0);",
    // The segment's direction on the screen, in pixels; a segment of no
    // length is drawn as a square.
    "  vec2 d = (b.xy / b.w - a.xy / a.w) * resolution;",
    "  float l = length(d);",
    "  d = l > 0.0 ? d / l : vec2(1.0, 0.0);",
    // Across by side.x, and outwards past this end by half the width.
    "  vec2 off = (vec2(-d.y, d.x) * side.x - d * side.y) * halfWidth * 2.0 / resolution;",
    "  gl_Position = vec4(a.xy + off * a.w, a.z, a.w);",
    "  vColour = colour;",
    "}"].join("\n");
  const FRAGMENT = ["uniform vec3 tint;", "varying vec3 vColour;",
    "void main() { gl_FragColor = vec4(vColour * tint, 1.0); }"].join("\n");

  // three.js renamed addAttribute to setAttribute (r110).
  function attr(g, name, array, size) {
    const b = new THREE.BufferAttribute(array, size);
    if (g.setAttribute) g.setAttribute(name, b); else g.addAttribute(name, b);
  }

  // The ribbon of segments pos (and colours col, or one colour).
  function ribbon(pos, col, colour, widthCss, order) {
    const m = pos.length / 6, P = new Float32Array(12 * m), O = new Float32Array(12 * m), S = new Float32Array(8 * m);
    const C = new Float32Array(12 * m), I = new Uint32Array(6 * m);
    const SIDES = [-1, 1, 1, 1, 1, 1, -1, 1];    // (across, outwards) of the four corners
    for (let i = 0; i < m; i++) {
      for (let v = 0; v < 4; v++) {
        const o = 4 * i + v, here = v < 2 ? 0 : 3, there = 3 - here;
        for (let c = 0; c < 3; c++) {
          P[3 * o + c] = pos[6 * i + here + c];
          O[3 * o + c] = pos[6 * i + there + c];
          C[3 * o + c] = col ? col[6 * i + here + c] : colour[c];
        }
        S[2 * o] = SIDES[2 * v]; S[2 * o + 1] = SIDES[2 * v + 1];
      }
      // Corners 0, 1 at this end, 2, 3 at the other: at the other end
      // "across" turns with the direction, so 2 lies beside 0.
      I[6 * i] = 4 * i; I[6 * i + 1] = 4 * i + 1; I[6 * i + 2] = 4 * i + 3;
      I[6 * i + 3] = 4 * i; I[6 * i + 4] = 4 * i + 3; I[6 * i + 5] = 4 * i + 2;
    }
    const g = new THREE.BufferGeometry();
    attr(g, "position", P, 3); attr(g, "other", O, 3); attr(g, "side", S, 2); attr(g, "colour", C, 3);
    g.setIndex(new THREE.BufferAttribute(I, 1));
    const mat = new THREE.ShaderMaterial({
      uniforms: { resolution: { value: new THREE.Vector2(1, 1) }, halfWidth: { value: widthCss / 2 },
        tint: { value: new THREE.Vector3(1, 1, 1) } },
      vertexShader: VERTEX, fragmentShader: FRAGMENT, side: THREE.DoubleSide,
      depthTest: order >= 0, depthWrite: order >= 0 });
    const mesh = new THREE.Mesh(g, mat);
    mesh.frustumCulled = false;
    mesh.renderOrder = order;
    mesh.userData = { css: widthCss, segments: m };
    return mesh;
  }

  function create(under) {
    let renderer = null, scene = new THREE.Scene(), path = null, refLine = null;
    let width = 1, height = 1, dpr = 1;

    function ensureRenderer() {
      if (renderer) return;
      renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true, premultipliedAlpha: true, preserveDrawingBuffer: true });
      renderer.setClearColor(0x000000, 0);
      renderer.setPixelRatio(dpr);
      renderer.setSize(width, height);
      renderer.domElement.className = "paths";
      under.parentNode.insertBefore(renderer.domElement, under.nextSibling);
    }
    function uniforms(mesh, ratio) {
      mesh.material.uniforms.resolution.value.set(width * ratio, height * ratio);
      mesh.material.uniforms.halfWidth.value = mesh.userData.css * ratio / 2;
    }
    function replace(old, mesh) {
      // A path drawn again (as a run grows, every few tenths of a second)
      // keeps its material: a material let go takes its shader program
      // with it, and linking a new one stops the page for tens of ms.
      if (old && mesh && old.renderOrder === mesh.renderOrder && old.userData.css === mesh.userData.css) {
        mesh.material.dispose();
        mesh.material = old.material;
        scene.remove(old); old.geometry.dispose();
        old = null;
      }
      if (old) { scene.remove(old); old.geometry.dispose(); old.material.dispose(); }
      if (mesh) { ensureRenderer(); uniforms(mesh, dpr); scene.add(mesh); }
      return mesh;
    }

    function setPath(p) { path = replace(path, p && p.pos.length ? ribbon(p.pos, p.col, [1, 1, 1], PATH_WIDTH, 0) : null); }
    // The reference is drawn first and leaves no depth: it never hides the path.
    function setReference(p) {
      refLine = replace(refLine, p && p.pos.length ? ribbon(p.pos, null, [0.78, 0.78, 0.82], REF_WIDTH, -1) : null);
    }

    function setSize(w, h, ratio) {
      width = w; height = h; dpr = ratio;
      if (!renderer) return;
      renderer.setPixelRatio(dpr);
      renderer.setSize(width, height);
      [path, refLine].forEach(function (m) { if (m) uniforms(m, dpr); });
    }

    // A plot area the paths stay within (CSS pixels from the top left), or
    // none.
    let clip = null;
    function setClip(r) { clip = r; }
    function scissor(ratio) {
      renderer.setScissorTest(!!clip);
      // three.js takes the scissor in CSS pixels from the bottom left.
      if (clip) renderer.setScissor(clip.left, height - clip.bottom, clip.right - clip.left, clip.bottom - clip.top);
    }
    function render(camera) {
      if (!renderer) return;
      scissor();
      renderer.render(scene, camera);
    }

    // Reading a pixel back makes the graphics card finish what it was
    // given: after this, the next frame shows it.
    function finish() {
      if (!renderer) return;
      const gl = renderer.getContext(), px = new Uint8Array(4);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    }

    function clear() {
      setPath(null); setReference(null);
      if (renderer) renderer.clear();
    }

    function picture(camera, scale, light) {
      const ratio = dpr * scale;
      renderer.setPixelRatio(ratio);
      renderer.setSize(width, height, false);
      [path, refLine].forEach(function (m) { if (m) uniforms(m, ratio); });
      if (refLine && light) refLine.material.uniforms.tint.value.set(0.5, 0.5, 0.55);
      scissor();
      renderer.render(scene, camera);
      const c = document.createElement("canvas");
      c.width = renderer.domElement.width; c.height = renderer.domElement.height;
      c.getContext("2d").drawImage(renderer.domElement, 0, 0);
      if (refLine) refLine.material.uniforms.tint.value.set(1, 1, 1);
      setSize(width, height, dpr);
      renderer.render(scene, camera);
      return c;
    }

    return {
      setPath: setPath, setReference: setReference, setSize: setSize, setClip: setClip, render: render, finish: finish, clear: clear,
      picture: picture,
      canvas: function () { ensureRenderer(); return renderer.domElement; },
      segments: function () { return (path ? path.userData.segments : 0) + (refLine ? refLine.userData.segments : 0); }
    };
  }

  return { create: create };
})();
