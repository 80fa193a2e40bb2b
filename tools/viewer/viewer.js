/* pole-viewer.html: one view filling the page. It shows the trajectory the
 * page holds (view-trajectory's pages: the file's text in the plain-text
 * script element of id trajectory, and in those of class trajectory-more
 * after it when the file is large), or waits for a file.
 * The URL fragment chooses the view, the marker's place and the language. */
(function () {
  "use strict";
  var frag = PoleTrajectory.parseFragment(location.hash);
  var view = PoleViewer.create(document.body, { lang: frag.lang, fragment: true });
  var data = document.getElementById("trajectory");
  if (data) {
    view.begin(data.getAttribute("data-name") || "Zapis.txt");
    view.append(data.textContent);
    document.querySelectorAll("script.trajectory-more").forEach(function (e) { view.append(e.textContent); });
    view.finish();
  }
  window.poleViewer = view;
})();
