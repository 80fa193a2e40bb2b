// pole.js under node (emcc --pre-js): the program's environment is node's
// own.  emscripten gives a program a made-up one (USER=web_user, PATH=/,
// HOME=/home/web_user, LANG=C.UTF-8, ...); the program reads
// PRINTF_EXPONENT_DIGITS, PATH and HOME, which must mean what they mean to
// the native program started in the same environment.
Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  var made_up = ["USER", "LOGNAME", "PATH", "PWD", "HOME", "LANG", "_"];
  for (var i = 0; i < made_up.length; ++i) ENV[made_up[i]] = undefined;
  for (var name in process.env) ENV[name] = process.env[name];
});
