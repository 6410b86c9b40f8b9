// The page's front end: defines the program's Module before juicebelt.js
// loads, then runs the game in the page. Saves live under /data, an IndexedDB
// file system mounted before the program starts; the game starts with the
// page address's query; every animation frame runs the program's fixed steps
// for the wall time passed and paints its draw list (painter.js); the primary
// pointer, Escape (back), the tab's visibility (pause) and Web Audio (after
// the first touch) go to the program through its jb_* functions.
//
// Rule a caller must know: only the first finger (or the left mouse button)
// plays; fingers that touch while it is down are ignored until it lifts.
// window.juicebelt is the page's read-only hook for tests and benchmarks.
'use strict';

(function () {
    const canvas = document.getElementById('screen');
    const message = document.getElementById('message');
    const FRAME_TIMES_KEPT = 4096;

    const frameTimes = [];  // milliseconds each of the last frames spent in jb_frame
    const drawTimes = [];   // milliseconds each of the last frames spent painting the canvas
    const timings = { runtimeReady: null, started: null, firstFrame: null, mainDrawn: null };
    let failure = null;
    let started = false;
    let painter = null;

    function fail(text) {
        if (failure !== null) return;
        failure = text;
        message.textContent = text;
        message.hidden = false;
        console.error('juicebelt page: ' + text);
    }

    // The program's runtime globals: a plain (not modularised) build puts them
    // on Module and in the page's global scope.
    function rt(name) {
        if (Module[name] !== undefined) return Module[name];
        return window[name];
    }

    // --- saves in the browser: IndexedDB under /data -----------------------
    // When the stored saves could not be read at start, nothing is written
    // back: a sync would replace them with this session's fresh state.
    let storageBroken = null;
    let syncing = false, syncAgain = false;

    function errorText(err) {
        if (err === null || err === undefined) return 'unknown error';
        if (typeof err === 'string') return err;
        let text = err.message || err.name || String(err);
        if (err.message && err.name && err.name !== 'Error') text = err.name + ': ' + err.message;
        if (err.errno !== undefined) text += ' (errno ' + err.errno + ')';
        return text;
    }

    function mountData() {
        const FS = rt('FS');
        try {
            FS.mkdir('/data');
            FS.mount(rt('IDBFS'), {}, '/data');
        } catch (err) {
            storageBroken = 'the browser storage cannot be mounted: ' + errorText(err);
            console.error('juicebelt page: ' + storageBroken + '; progress will not be kept');
            return;
        }
        rt('addRunDependency')('jb-data');
        FS.syncfs(true, (err) => {
            if (err) {
                storageBroken = 'the browser storage cannot be read: ' + errorText(err);
                console.error('juicebelt page: ' + storageBroken + '; progress will not be kept');
            }
            rt('removeRunDependency')('jb-data');
        });
    }

    function reportSync(ok, text) {
        try {
            Module.ccall('jb_storage_synced', null, ['number', 'string'], [ok ? 1 : 0, ok ? '' : text]);
        } catch (err) {
            fail('The game stopped: ' + errorText(err));
        }
    }

    function runSync() {
        syncing = true;
        syncAgain = false;
        rt('FS').syncfs(false, (err) => {
            syncing = false;
            reportSync(!err, err ? errorText(err) : '');
            if (syncAgain) runSync();
        });
    }

    // Called by the program after each save or settings write under /data.
    function syncData() {
        if (storageBroken !== null) {
            reportSync(false, storageBroken);
            return;
        }
        if (syncing) {
            syncAgain = true;  // one more sync after this one ends takes the newer files
            return;
        }
        runSync();
    }

    // --- the frame loop -----------------------------------------------------
    let lastTime = null;
    let badListReported = false;

    function drawList() {
        const ptr = Module._jb_draw_data(), n = Module._jb_draw_floats();
        if (!ptr || n <= 0) return null;
        return Module.HEAPF32.subarray(ptr >> 2, (ptr >> 2) + n);
    }

    // The logical screen follows the canvas's shape (a tall phone is filled)
    // and the UI keeps clear of the safe-area insets (page.css puts
    // env(safe-area-inset-*) in custom properties); sent when either
    // changes, before the frame that draws it.
    let screenKey = '';
    function fitScreen() {
        const w = canvas.clientWidth, h = canvas.clientHeight;
        const css = getComputedStyle(document.documentElement);
        const inset = (side) => parseFloat(css.getPropertyValue('--jb-safe-' + side)) || 0;
        const t = inset('top'), r = inset('right'), b = inset('bottom'), l = inset('left');
        const key = [w, h, t, r, b, l].join(',');
        if (key === screenKey) return;
        screenKey = key;
        if (w > 0 && h > 0) Module._jb_screen(w, h, t, r, b, l);
    }

    function frame(now) {
        if (failure !== null) return;
        const dt = lastTime === null ? 0 : Math.max(0, (now - lastTime) / 1000);
        lastTime = now;
        try {
            fitScreen();
            const t0 = performance.now();
            Module._jb_frame(dt);
            frameTimes.push(performance.now() - t0);
            if (frameTimes.length > FRAME_TIMES_KEPT) frameTimes.splice(0, frameTimes.length - FRAME_TIMES_KEPT);
            const list = drawList();
            const t1 = performance.now();
            if (list !== null && !painter.draw(list) && !badListReported) {
                badListReported = true;  // once: the same fault repeats every frame
                console.error('juicebelt page: a draw list this page cannot read (version ' + list[0] + ', ' +
                              list.length + ' floats); the screen stays black');
            }
            drawTimes.push(performance.now() - t1);
            if (drawTimes.length > FRAME_TIMES_KEPT) drawTimes.splice(0, drawTimes.length - FRAME_TIMES_KEPT);
            if (timings.firstFrame === null) timings.firstFrame = performance.now();
            if (timings.mainDrawn === null && list !== null && status().screen === 'main') {
                timings.mainDrawn = performance.now();
            }
        } catch (err) {
            fail('The game stopped: ' + errorText(err));
            return;
        }
        requestAnimationFrame(frame);
    }

    function status() {
        return JSON.parse(rt('UTF8ToString')(Module._jb_status()));
    }

    // --- input ----------------------------------------------------------------
    let primary = null;  // the pointerId that plays, null when none is down

    function logicalOf(e) {
        const box = canvas.getBoundingClientRect();
        return painter.cssToLogical(e.clientX - box.left, e.clientY - box.top);
    }

    function sendPointer(phase, e) {
        const p = logicalOf(e);
        Module._jb_pointer(phase, p.x, p.y);
    }

    function onPointerDown(e) {
        startAudio();
        if (!started || primary !== null) return;
        if (e.pointerType === 'mouse' && e.button !== 0) return;
        const p = logicalOf(e);
        if (p.x < 0 || p.y < 0 || p.x > painter.logicalWidth || p.y > painter.logicalHeight) return;  // on a bar
        primary = e.pointerId;
        try {
            canvas.setPointerCapture(e.pointerId);
        } catch (err) {
            // Capture is a convenience (moves outside the canvas); play goes on without it.
        }
        Module._jb_pointer(0, p.x, p.y);
        e.preventDefault();
    }

    function onPointerMove(e) {
        if (e.pointerId !== primary) return;
        sendPointer(1, e);
        e.preventDefault();
    }

    function onPointerUp(e) {
        if (e.pointerId !== primary) return;
        primary = null;
        sendPointer(2, e);
        e.preventDefault();
    }

    function onKeyDown(e) {
        startAudio();
        if (!started || e.key !== 'Escape' || e.repeat) return;
        Module._jb_back();
        e.preventDefault();
    }

    function onVisibility() {
        if (!started) return;
        const hidden = document.visibilityState === 'hidden';
        Module._jb_pause(hidden ? 1 : 0);
        if (audio !== null && audio.context !== null) {
            if (hidden) audio.context.suspend();
            else audio.context.resume();
        }
        lastTime = null;  // the time spent hidden is not game time
    }

    // --- sound: Web Audio after the first gesture --------------------------------
    let audio = null;
    const AUDIO_FRAMES = 1024;

    function startAudio() {
        if (audio !== null || !started) return;
        const AudioContextType = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextType) return;
        try {
            const context = new AudioContextType();
            if (Module._jb_audio_open(Math.round(context.sampleRate)) !== 0) {
                context.close();
                audio = { context: null };  // the program said why; no second try
                return;
            }
            const node = context.createScriptProcessor(AUDIO_FRAMES, 0, 2);
            let buffer = 0, bufferFrames = 0;
            node.onaudioprocess = (e) => {
                const out = e.outputBuffer, frames = out.length;
                const left = out.getChannelData(0), right = out.getChannelData(1);
                if (failure !== null) {
                    left.fill(0);
                    right.fill(0);
                    return;
                }
                if (frames > bufferFrames) {
                    if (buffer) Module._free(buffer);
                    buffer = Module._malloc(frames * 2 * 4);
                    bufferFrames = buffer ? frames : 0;
                    if (!buffer) return;
                }
                Module._jb_audio_mix(buffer, frames);
                const heap = Module.HEAPF32, base = buffer >> 2;  // read after the mix: memory may have grown
                for (let i = 0; i < frames; ++i) {
                    left[i] = heap[base + 2 * i];
                    right[i] = heap[base + 2 * i + 1];
                }
            };
            node.connect(context.destination);
            if (context.state === 'suspended') context.resume();
            audio = { context: context, node: node };
        } catch (err) {
            console.warn('juicebelt page: no sound: ' + errorText(err));
            audio = { context: null };
        }
    }

    // --- start ------------------------------------------------------------------
    function start() {
        timings.runtimeReady = performance.now();
        if (failure !== null) return;
        painter = new window.JuicebeltPainter(canvas, {
            texturePath: (id) => rt('UTF8ToString')(Module._jb_texture_path(id)),
            fontPath: (id) => rt('UTF8ToString')(Module._jb_font_path(id)),
            readFile: (path) => rt('FS').readFile(path),
            error: (text) => console.error(text),
        });
        let rc;
        try {
            rc = Module.ccall('jb_init', 'number', ['string'], [location.search.replace(/^\?/, '')]);
        } catch (err) {
            fail('The game could not start: ' + errorText(err));
            return;
        }
        if (rc !== 0) {
            fail('The game could not start (code ' + rc + '). The browser console has the reason.');
            return;
        }
        started = true;
        timings.started = performance.now();
        canvas.addEventListener('pointerdown', onPointerDown);
        canvas.addEventListener('pointermove', onPointerMove);
        canvas.addEventListener('pointerup', onPointerUp);
        canvas.addEventListener('pointercancel', onPointerUp);
        canvas.addEventListener('lostpointercapture', onPointerUp);
        canvas.addEventListener('contextmenu', (e) => e.preventDefault());
        window.addEventListener('keydown', onKeyDown);
        document.addEventListener('visibilitychange', onVisibility);
        if (document.visibilityState === 'hidden') Module._jb_pause(1);
        requestAnimationFrame(frame);
    }

    // Errors before the game runs (a missing asset package, a failed compile)
    // leave the page blank otherwise.
    window.addEventListener('error', (e) => {
        if (!started) fail('The game could not load: ' + (e.message || 'a file failed to load') + '.');
    });
    window.addEventListener('unhandledrejection', (e) => {
        if (!started) fail('The game could not load: ' + errorText(e.reason) + '.');
    });

    window.Module = {
        preRun: [mountData],
        onRuntimeInitialized: start,
        onAbort: (what) => fail('The game could not load or stopped: ' + errorText(what) + '.'),
        print: (line) => console.log(line),
        printErr: (line) => console.error(line),
        jbSyncData: syncData,
    };

    window.juicebeltPage = { fail: fail };

    window.juicebelt = Object.freeze({
        get ready() { return started && failure === null; },
        get failure() { return failure; },
        status: status,
        frameTimes: frameTimes,
        drawTimes: drawTimes,
        timings: timings,
        // null before the first touch; then the AudioContext's state, or 'off' when there is no sound.
        get audio() { return audio === null ? null : audio.context === null ? 'off' : audio.context.state; },
        // The last drawn frame's logical screen (1080 wide, as tall as the canvas's shape).
        get logical() { return painter === null ? null : { width: painter.logicalWidth, height: painter.logicalHeight }; },
        // Logical draw-list point -> CSS pixel of the page (for tests that touch or read objects).
        logicalToCss: (x, y) => painter.logicalToCss(x, y),
    });
})();
