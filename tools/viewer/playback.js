/* Playback: the marker steps through every position of the run, at a
 * speed from 1 step a second to a quarter of the run a second (on a
 * logarithmic slider; at first the whole run plays in 20 seconds).
 *
 *   const p = PolePlayback.create({ play, pos, speed, rate }, onMove)
 *       the Play button, the position and speed sliders, the rate's text;
 *       onMove(at): the marker is at position at (a fraction between
 *       positions while playing)
 *   p.setLength(n)           a run of n positions (0: none), marker at 0
 *   p.setAt(k); p.at()       the marker's place
 *   p.play(); p.pause(); p.toggle(); p.playing()
 *   p.setTexts(L)            Play or Pause and the rate, in L's words
 *
 * The clock, not the frame's time stamp, moves the marker; a pause longer
 * than a quarter second (a hidden tab) does not jump it. */
const PolePlayback = (function () {
  "use strict";

  function create(el, onMove) {
    let n = 0, at = 0, playing = false, lastTime = 0, L = null;

    function maxRate() { return Math.max(10, (n || 10) / 4); }
    function rate() { return Math.pow(maxRate(), el.speed.value / 1000); }
    function showRate() {
      if (!L) return;
      const r = rate();
      el.rate.textContent = L.rate(r < 10 ? r.toFixed(1) : Math.round(r));
    }
    function showButton() { if (L) el.play.textContent = playing ? L.pause : L.play; }

    function setAt(k) {
      if (!n) return;
      at = Math.min(Math.max(k, 0), n - 1);
      el.pos.value = Math.floor(at);
      onMove(at);
    }
    function tick() {
      if (!playing) return;
      const now = performance.now();
      const dt = lastTime ? Math.min(0.25, (now - lastTime) / 1000) : 0;
      lastTime = now;
      setAt(at + rate() * dt);
      if (at >= n - 1) { pause(); return; }
      requestAnimationFrame(tick);
    }
    function play() {
      if (!n) return;
      if (at >= n - 1) setAt(0);
      playing = true; lastTime = 0;
      showButton();
      requestAnimationFrame(tick);
    }
    function pause() { playing = false; showButton(); }

    function setLength(count) {
      pause();
      n = count;
      el.pos.max = Math.max(0, n - 1);
      el.speed.value = Math.round(1000 * Math.log(Math.max(1, Math.min(maxRate(), n / 20))) / Math.log(maxRate()));
      showRate();
      at = 0;
      el.pos.value = 0;
    }

    el.pos.addEventListener("input", function () { setAt(Number(el.pos.value)); });
    el.speed.addEventListener("input", showRate);

    return {
      setLength: setLength, setAt: setAt, play: play, pause: pause,
      toggle: function () { if (playing) pause(); else play(); },
      at: function () { return at; },
      playing: function () { return playing; },
      setTexts: function (texts) { L = texts; showButton(); showRate(); }
    };
  }

  return { create: create };
})();
