// Placed at the start of the page's program (--pre-js), once Module exists:
// error lines (the program's stderr) go to console.error, as the page's tests
// expect, instead of emscripten's default console.warn - unless the page
// chose where they go itself.
if (!Module['printErr']) {
  Module['printErr'] = function(text) { console.error(text); };
}
