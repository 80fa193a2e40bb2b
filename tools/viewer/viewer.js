/* pole-viewer.html: one view filling the page. It shows the trajectory the
 * page holds (view-trajectory's pages: the file's text in the plain-text
 * script element of id trajectory, and in those of class trajectory-more
 * after it when the file is large), or waits for a file. The URL fragment
 * chooses the view, the marker's place, the language and the steps.
 *
 * The page's text becomes a file again (a Blob of its parts, which the
 * browser keeps out of the page's memory) and is read as a file opened
 * with Open… is, in a worker; the elements are dropped, so that the text
 * and its positions are not both held in the page. */
(function () {
  "use strict";
  const frag = PoleTrajectory.parseFragment(location.hash);
  const view = PoleViewer.create(document.body, { lang: frag.lang, fragment: true });
  window.poleViewer = view;
  const first = document.getElementById("trajectory");
  if (!first) return;
  const elements = [first].concat(Array.prototype.slice.call(document.querySelectorAll("script.trajectory-more")));
  const name = first.getAttribute("data-name") || "Zapis.txt";
  const file = new File(elements.map(function (e) { return e.textContent; }), name, { type: "text/plain" });
  elements.forEach(function (e) { e.remove(); });
  view.open(file);
})();
