// Placed before everything else in the program's JavaScript (--extern-pre-js),
// so it holds before the asset package starts loading. Under node, the files
// beside the program (the .wasm and the preloaded .data package) are found
// next to the script rather than in the working folder; a page keeps
// emscripten's default (beside the page's URL). The exit status stays a
// failure until main returns: a package that fails to load never reaches main,
// and node would otherwise end with status 0.
var Module = typeof Module != 'undefined' ? Module : {};
if (typeof process == 'object' && typeof __dirname == 'string') {
  Module['locateFile'] = function(path, prefix) { return (prefix || (__dirname + '/')) + path; };
  process.exitCode = 1;
}
