// pole.js under node (emcc --pre-js): the program's environment is node's
// own.  emscripten gives a program a made-up one (USER=web_user, PATH=/,
// HOME=/home/web_user, LANG=C.UTF-8, ...); the program reads
// PRINTF_EXPONENT_DIGITS, PATH and HOME, which must mean what they mean to
// the native program started in the same environment.
Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  const made_up = ["USER", "LOGNAME", "PATH", "PWD", "HOME", "LANG", "_"];
  for (let i = 0; i < made_up.length; ++i) ENV[made_up[i]] = undefined;
  for (const name in process.env) ENV[name] = process.env[name];
});

// node's open flags for the program's, worked out in JavaScript by a loop
// over every flag on each open (the program opens Zapis.txt for every
// line): remembered, being a function of the flags alone.
Module["preRun"].push(function () {
  const flagsForNode = NODEFS.flagsForNode, seen = {};
  NODEFS.flagsForNode = function (flags) {
    if (!(flags in seen)) seen[flags] = flagsForNode(flags);
    return seen[flags];
  };
});
