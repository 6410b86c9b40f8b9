// Loads the page's program (build/web/page/juicebelt.js) in node with a small
// stand-in for the page: MEMFS at /data instead of the browser's store, a
// jbSyncData that answers at once, the page's calls in the page's order. It
// runs the autoplay for a few hundred frames and checks the status, the
// draw list's wire header, the sound mix, a pointer, pause and back, and
// that a failed store sync is reported (one error line and a count) without
// stopping the game. Exit status 0 when every check holds.
// Usage: node --no-experimental-fetch tests/web_core/node_check.js [page folder] [frames]
'use strict';
const path = require('path');

const pageDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build', 'web', 'page'));
const frames = Number(process.argv[3] || 600);
const failures = [];
const errorLines = [];
let syncCalls = 0;

function check(ok, what) {
  if (!ok) failures.push(what);
}

function finish() {
  if (failures.length) {
    console.error('web core check: ' + failures.length + ' failed:\n  ' + failures.join('\n  '));
    process.exit(1);
  }
  console.log('web core check: ok');
  process.exit(0);
}

globalThis.Module = {
  locateFile: (file) => path.join(pageDir, file),
  print: (text) => console.log(text),
  printErr: (text) => {
    errorLines.push(text);
    console.error(text);
  },
  preRun: [() => {
    Module.FS.mkdir('/data');
    Module.FS.mount(Module.FS.filesystems.MEMFS, {}, '/data');
  }],
  jbSyncData: () => {
    ++syncCalls;
    // The page syncs asynchronously; answer on a later turn like it.
    setTimeout(() => Module._jb_storage_synced(1, 0), 0);
  },
  onRuntimeInitialized: () => {
    setTimeout(run, 0);
  },
};

function status() {
  const text = Module.UTF8ToString(Module._jb_status());
  try {
    return JSON.parse(text);
  } catch (e) {
    failures.push('jb_status is not JSON: ' + text);
    return {};
  }
}

function withString(text, fn) {
  const n = Module.lengthBytesUTF8(text) + 1;
  const p = Module._malloc(n);
  Module.stringToUTF8(text, p, n);
  try {
    return fn(p);
  } finally {
    Module._free(p);
  }
}

async function run() {
  const early = status();
  check(early.frames === 0 && early.errors === 0 && 'syncFailures' in early, 'status before jb_init: ' +
        JSON.stringify(early));
  const rc = withString('autoplay=1&speed=8&seed=3&levels=1&unknown=x', (p) => Module._jb_init(p));
  check(rc === 0, 'jb_init returned ' + rc);
  if (rc !== 0) return finish();
  let steps = 0, busy = 0;
  for (let i = 0; i < frames; ++i) {
    const t0 = process.hrtime.bigint();
    steps += Module._jb_frame(1 / 60);
    busy += Number(process.hrtime.bigint() - t0) / 1e6;
    if (i % 50 === 0) await new Promise((r) => setTimeout(r, 0));  // let the sync answers in
  }
  await new Promise((r) => setTimeout(r, 10));
  const s = status();
  check(steps >= frames * 7, 'steps run: ' + steps + ' for ' + frames + ' frames at speed 8');
  check(s.frames === steps, 'status frames ' + s.frames + ' != steps ' + steps);
  check(s.errors === 0, 'error lines: ' + s.errors + ' (' + errorLines.join(' | ') + ')');
  check(s.autoplay === true, 'autoplay not on');
  check(typeof s.screen === 'string' && s.screen !== 'other', 'screen: ' + s.screen);
  check(s.saveWrites >= 1 && s.syncRequests >= 1 && syncCalls === s.syncRequests,
        'saves ' + s.saveWrites + ', sync requests ' + s.syncRequests + ', jbSyncData calls ' + syncCalls);
  check(s.syncsDone === syncCalls, 'syncs answered ' + s.syncsDone + ' of ' + syncCalls);
  check(Module.FS.readdir('/data').includes('PlayerInfo.xml'), 'no PlayerInfo.xml in /data');

  // The wire copy: header, then commands.
  const ptr = Module._jb_draw_data(), n = Module._jb_draw_floats();
  check(ptr !== 0 && ptr % 4 === 0 && n >= 16, 'draw data at ' + ptr + ', ' + n + ' floats');
  const wire = Module.HEAPF32.subarray(ptr / 4, ptr / 4 + n);
  check(wire[0] === 1 && wire[5] === 1080 && wire[6] === 1920, 'wire header ' + Array.from(wire.subarray(0, 8)));
  const need = 16 + wire[1] * 32 + wire[2] * 4 + wire[3] * 2 + wire[4] * 4;
  check(need === n && wire[1] > 0, 'wire size ' + n + ', header says ' + need);
  let textures = 0;
  for (let c = 0; c < wire[1]; ++c) {
    const id = wire[16 + c * 32 + 24];
    if (id >= 0) {
      const file = Module.UTF8ToString(Module._jb_texture_path(id));
      // A picture is a packed asset or one the game made and wrote under /made/.
      const placed = file.startsWith('/assets/') || file.startsWith('/made/');
      check(placed && Module.FS.analyzePath(file).exists, 'texture ' + id + ': ' + file);
      ++textures;
    }
  }
  check(textures > 0, 'no textured command');

  // Sound: stereo floats, silence is fine, nothing out of range.
  check(Module._jb_audio_open(48000) === 0, 'jb_audio_open failed');
  const buf = Module._malloc(512 * 2 * 4);
  Module._jb_audio_mix(buf, 512);
  const mixed = Module.HEAPF32.subarray(buf / 4, buf / 4 + 1024);
  check(mixed.every((v) => v >= -1 && v <= 1), 'mix out of range');
  Module._free(buf);

  // Pointer, pause (no steps while paused), back.
  Module._jb_pointer(0, 540, 960);
  Module._jb_pointer(1, 2000, -5);
  Module._jb_pointer(2, 540, 960);
  Module._jb_pause(1);
  check(Module._jb_frame(0.1) === 0 && status().paused === true, 'steps while paused');
  Module._jb_pause(0);
  Module._jb_back();
  check(Module._jb_frame(1 / 60) >= 0, 'frame after resume');

  // A failed store sync: one error line and a count, the game goes on.
  console.log('web core check: a store sync fails on purpose; one error line about it follows');
  const before = status().errors;
  withString('QuotaExceededError: the store is full', (p) => Module._jb_storage_synced(0, p));
  const after = status();
  check(after.syncFailures === 1 && after.errors === before + 1, 'failed sync: ' + JSON.stringify(after));
  check(after.lastSyncError.includes('QuotaExceededError'), 'last sync error: ' + after.lastSyncError);
  check(Module._jb_frame(1 / 60) >= 0, 'frame after a failed sync');
  console.log('web core check: ' + steps + ' steps, screen ' + after.screen + ', ' + after.saveWrites + ' saves, ' +
              after.crushes + ' crushes, ' + after.levelsWon + ' levels won, ' + (busy / frames).toFixed(3) +
              ' ms per jb_frame (' + (steps / frames).toFixed(1) + ' steps each)');
  finish();
}

// Run as the page runs it: a classic script in the global scope, so its
// `var Module` is the Module above (require() would give it a scope of its own).
const fs = require('fs');
const vm = require('vm');
globalThis.require = require;
globalThis.__dirname = pageDir;
globalThis.__filename = path.join(pageDir, 'juicebelt.js');
vm.runInThisContext(fs.readFileSync(globalThis.__filename, 'utf8'), {filename: globalThis.__filename});
