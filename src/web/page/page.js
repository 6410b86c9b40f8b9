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
    let canvas = document.getElementById('screen');  // replaced when the WebGL context is lost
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

    // --- one game per origin -------------------------------------------------------
    // Two tabs of the game would each keep their own copy of the saves and the
    // later sync would win. The first tab holds a Web Lock for its lifetime;
    // a tab that cannot have it says the game is open elsewhere and never
    // starts the program, so it writes nothing. The browser frees the lock
    // when the holding tab closes. Without Web Locks the page runs unguarded.
    const LOCK_NAME = 'juicebelt-game';
    let lockState = 'pending';  // 'held', 'refused', or 'none' (no Web Locks here)
    const lockReady = new Promise((resolve) => {
        if (!navigator.locks || typeof navigator.locks.request !== 'function') {
            lockState = 'none';
            console.warn('juicebelt page: no Web Locks in this browser; a second tab of the game is not refused');
            resolve();
            return;
        }
        navigator.locks.request(LOCK_NAME, { ifAvailable: true }, (lock) => {
            lockState = lock ? 'held' : 'refused';
            resolve();
            return lock ? new Promise(() => {}) : undefined;  // held until the page goes away
        }).catch((err) => {
            lockState = 'none';
            console.warn('juicebelt page: the one-tab lock failed (' + errorText(err) + '); running unguarded');
            resolve();
        });
    });

    function refuse(text) {
        if (failure !== null) return;
        failure = text;
        holding = false;
        message.textContent = text;
        message.hidden = false;
        console.warn('juicebelt page: ' + text);
    }

    // Before the program starts: the lock and the saves. Run as soon as the
    // runtime script is parsed (Module.preInit), so the lock and the browser
    // storage's read go on while the program compiles, not after it. The
    // saves are read while the lock is asked for (reading writes nothing,
    // and both wait on the browser), so the program starts after the slower
    // of the two, not after both in turn.
    function prepare() {
        rt('addRunDependency')('jb-lock');
        const firstRead = readData();
        lockReady.then(() => {
            if (lockState === 'refused') {
                // The program does not start while the other tab holds the
                // lock: this tab writes no save. It queues for the lock and
                // starts when the other tab goes away, so a player who
                // closes that tab (or reloads this one while the closing
                // tab still lets go) is not left on the notice.
                refuse('Juicebelt is already open in another tab or window.\nPlay it there, or close it: ' +
                       'this page starts when it closes.');
                navigator.locks.request(LOCK_NAME, () => {
                    lockState = 'held';
                    failure = null;
                    message.hidden = true;
                    // The other tab may have saved since the first read: read again.
                    firstRead.then(() => (storageBroken === null ? syncFromStorage() : null)).then(startProgram);
                    return new Promise(() => {});  // held until the page goes away
                }).catch((err) => {
                    console.warn('juicebelt page: waiting for the one-tab lock failed (' + errorText(err) + ')');
                });
                return;
            }
            startProgram();
        });
    }

    function startProgram() {
        rt('removeRunDependency')('jb-lock');
    }

    // Mounts the browser storage at /data and reads it; the program waits
    // for the read (a run dependency). Resolves when the read is over,
    // whatever its outcome (a fault is kept in storageBroken).
    function readData() {
        const FS = rt('FS');
        try {
            FS.mkdir('/data');
            FS.mount(rt('IDBFS'), {}, '/data');
        } catch (err) {
            storageBroken = 'the browser storage cannot be mounted: ' + errorText(err);
            console.error('juicebelt page: ' + storageBroken + '; progress will not be kept');
            return Promise.resolve();
        }
        rt('addRunDependency')('jb-data');
        return syncFromStorage().then(() => rt('removeRunDependency')('jb-data'));
    }

    function syncFromStorage() {
        return new Promise((resolve) => {
            rt('FS').syncfs(true, (err) => {
                if (err) {
                    storageBroken = 'the browser storage cannot be read: ' + errorText(err);
                    console.error('juicebelt page: ' + storageBroken + '; progress will not be kept');
                }
                resolve();
            });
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
            else savesSynced(err ? errorText(err) : null);
        });
    }

    // Called by the program after each save or settings write under /data.
    function syncData() {
        askPersistence();
        if (storageBroken !== null) {
            savesSynced(storageBroken);
            reportSync(false, storageBroken);
            return;
        }
        if (syncing) {
            syncAgain = true;  // one more sync after this one ends takes the newer files
            return;
        }
        runSync();
    }

    // --- holding virtual time until the first whole frame ----------------------
    // A client that takes its picture after a budget of virtual time (a
    // headless browser's --screenshot with --virtual-time-budget) lets that
    // time run on whenever no network fetch is in flight. The browser storage
    // opening, the program's compile finishing and the pictures decoding all
    // happen off the page's thread, so they lost that race and the picture
    // showed black (or the belt without its sprites). Until the first frame
    // with every texture and font in it is painted (or the page fails), one
    // small request stays in flight: such a client waits for it, a plain
    // browser barely notices (one tiny request at a time, only during start).
    const HOLD_LIMIT = 20000;  // requests; past this the page stops holding
    let holding = true, holds = 0;

    function hold() {
        if (!holding || failure !== null || ++holds > HOLD_LIMIT) {
            holding = false;
            return;
        }
        fetch('page.css', { cache: 'no-store' }).then((r) => r.arrayBuffer()).then(hold, () => {
            holding = false;  // offline or refused: nothing left to hold with
        });
    }

    // --- the frame loop -----------------------------------------------------
    // Frames come from requestAnimationFrame; when none comes for
    // FRAME_FALLBACK_MS while the page is visible (a client that runs no
    // compositor frames, or stalls them on virtual time), a timer runs it.
    const FRAME_FALLBACK_MS = 100;
    const FIRST_STEP_SECONDS = 1 / 60;  // the first frame runs one step: the bootstrap opens the main page
    let lastTime = null;
    let badListReported = false;
    let rafId = 0, timerId = 0;

    function schedule() {
        rafId = requestAnimationFrame(onAnimationFrame);
        timerId = document.visibilityState === 'hidden' ? 0 : setTimeout(onFrameTimer, FRAME_FALLBACK_MS);
    }

    function onAnimationFrame(now) {
        if (timerId) clearTimeout(timerId);
        frame(now, true);
    }

    function onFrameTimer() {
        cancelAnimationFrame(rafId);
        frame(performance.now());
    }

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

    // --- keeping the frame rate: a smaller backing store when a run lags ------
    // A level run whose frames keep going over a 60 Hz frame's time (more
    // than half of BUDGET_FRAMES frames in a row past BUDGET_MS of work,
    // counted from the frame's start to the first task after it, so the
    // browser's raster and copy of the canvas are in it) steps the painter's
    // backing store down (2, 1.5, then 1 device pixel per CSS pixel), which
    // cuts that raster and copy in proportion: a phone-class processor keeps
    // 60 frames a second at a little less sharpness. It never steps up again
    // in a session (a size that flips back and forth shows). Only frames
    // from the browser's animation frames of a visible level run count.
    const BUDGET_FRAMES = 30, BUDGET_MS = 14;
    let budget = null, budgetScreen = '', frameStart = 0;
    const afterFrame = typeof MessageChannel === 'function' ? new MessageChannel() : null;
    if (afterFrame !== null) {
        afterFrame.port1.onmessage = () => {
            if (budget === null || painter === null) return;
            if (budgetScreen !== 'run' || document.visibilityState === 'hidden') {
                budget.reset();
            } else if (budget.add(performance.now() - frameStart) && painter.lowerBackingRatio()) {
                console.info('juicebelt page: frames are late; the canvas now has ' + painter.backingRatio() +
                             ' pixels per CSS pixel');
            }
        };
    }

    function frame(now, fromAnimationFrame) {
        if (failure !== null) return;
        if (fromAnimationFrame && afterFrame !== null) {
            frameStart = performance.now();
            afterFrame.port2.postMessage(0);  // its task runs after this frame's raster and commit
        }
        if (importState !== null) return;  // imported saves wait for their sync and the restart
        const dt = timings.firstFrame === null ? FIRST_STEP_SECONDS
                   : lastTime === null ? 0 : Math.max(0, (now - lastTime) / 1000);
        lastTime = now;
        try {
            fitScreen();
            const t0 = performance.now();
            Module._jb_frame(dt);
            frameTimes.push(performance.now() - t0);
            // Haptics: the buzz the game asked for, where the browser can vibrate.
            const buzz = Module._jb_take_vibration();
            if (buzz > 0 && typeof navigator.vibrate === 'function') navigator.vibrate(buzz);
            if (frameTimes.length > FRAME_TIMES_KEPT) frameTimes.splice(0, frameTimes.length - FRAME_TIMES_KEPT);
            const list = drawList();
            const t1 = performance.now();
            if (list !== null && !painter.draw(list) && !badListReported) {
                badListReported = true;  // once: the same fault repeats every frame
                console.error('juicebelt page: a draw list this page cannot read (version ' + list[0] + ', ' +
                              list.length + ' floats); the screen stays black');
            }
            drawTimes.push(performance.now() - t1);
            feedAudio();
            // The screen's own controls follow the game's screen every
            // FULLSCREEN_CHECK_FRAMES frames, and every frame while the saves
            // box shows: it covers the main page's lower buttons, so it must
            // go in the frame the settings panel closes, or it takes the
            // next touch meant for them.
            if (--framesToFullscreenCheck <= 0 || !savesBox.hidden) {
                framesToFullscreenCheck = FULLSCREEN_CHECK_FRAMES;
                const now = status();
                budgetScreen = now.screen;
                updateFullscreenButton(now.screen);
                updateSavesBox(now.screen);
                updateUnsavedNote(now);
            }
            if (drawTimes.length > FRAME_TIMES_KEPT) drawTimes.splice(0, drawTimes.length - FRAME_TIMES_KEPT);
            if (timings.firstFrame === null) timings.firstFrame = performance.now();
            if (timings.mainDrawn === null && list !== null && status().screen === 'main') {
                timings.mainDrawn = performance.now();
            }
            if (holding && list !== null && painter.pending() === 0) holding = false;
        } catch (err) {
            fail('The game stopped: ' + errorText(err));
            return;
        }
        schedule();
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
    // The game's mixer (jb_audio_mix) runs on this thread; an AudioWorklet
    // (audio_worklet.js) plays what it mixed: every frame the page tops the
    // worklet's queue up to AUDIO_LEAD seconds ahead of what it has played.
    // Where there is no AudioWorklet, a ScriptProcessorNode mixes in its
    // callback instead. A browser may suspend the context (a call, another
    // app, the tab hidden): every touch or key resumes it.
    let audio = null;
    const AUDIO_FRAMES = 1024;          // the script processor's buffer
    const AUDIO_LEAD = 0.08;            // seconds queued ahead in the worklet
    const AUDIO_MAX_CHUNK = 8192;       // frames mixed at most per page frame
    let mixBuffer = 0, mixBufferFrames = 0;

    // frames * 2 interleaved floats from the game's mixer, in a view of the
    // program's memory valid until its next call; null when there is no memory.
    function mix(frames) {
        if (frames > mixBufferFrames) {
            if (mixBuffer) Module._free(mixBuffer);
            mixBuffer = Module._malloc(frames * 2 * 4);
            mixBufferFrames = mixBuffer ? frames : 0;
            if (!mixBuffer) return null;
        }
        Module._jb_audio_mix(mixBuffer, frames);
        return Module.HEAPF32.subarray(mixBuffer >> 2, (mixBuffer >> 2) + frames * 2);  // after the mix: memory may grow
    }

    function startScriptProcessor(context) {
        const node = context.createScriptProcessor(AUDIO_FRAMES, 0, 2);
        node.onaudioprocess = (e) => {
            const out = e.outputBuffer, frames = out.length;
            const left = out.getChannelData(0), right = out.getChannelData(1);
            const samples = failure === null ? mix(frames) : null;
            if (samples === null) {
                left.fill(0);
                right.fill(0);
                return;
            }
            for (let i = 0; i < frames; ++i) {
                left[i] = samples[2 * i];
                right[i] = samples[2 * i + 1];
            }
        };
        node.connect(context.destination);
        audio.node = node;
        audio.path = 'script-processor';
    }

    function startWorklet(context) {
        audio.path = 'worklet-loading';
        context.audioWorklet.addModule('audio_worklet.js').then(() => {
            const node = new AudioWorkletNode(context, 'juicebelt-output',
                                              { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
            node.port.onmessage = (e) => {
                if (e.data && typeof e.data.played === 'number') audio.played = e.data.played;
            };
            node.connect(context.destination);
            audio.node = node;
            audio.path = 'worklet';
        }, (err) => {
            console.warn('juicebelt page: no audio worklet (' + errorText(err) + '); mixing in a script processor');
            startScriptProcessor(context);
        });
    }

    // Per page frame: the worklet's queue topped up to AUDIO_LEAD ahead.
    function feedAudio() {
        if (audio === null || audio.path !== 'worklet' || audio.context.state !== 'running') return;
        const queued = audio.posted - audio.played;
        let frames = Math.ceil(AUDIO_LEAD * audio.context.sampleRate) - queued;
        if (frames < 128) return;
        frames = Math.min(AUDIO_MAX_CHUNK, Math.ceil(frames / 128) * 128);
        const samples = mix(frames);
        if (samples === null) return;
        const copy = samples.slice();
        audio.node.port.postMessage({ samples: copy }, [copy.buffer]);
        audio.posted += frames;
    }

    // After a suspension or interruption, on the player's next touch.
    function resumeAudio() {
        if (audio === null || audio.context === null || document.visibilityState === 'hidden') return;
        if (audio.context.state !== 'running' && audio.context.state !== 'closed') {
            audio.context.resume().catch((err) => console.warn('juicebelt page: sound not resumed: ' + errorText(err)));
        }
    }

    function startAudio() {
        if (!started) return;
        if (audio !== null) {
            resumeAudio();
            return;
        }
        const AudioContextType = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextType) return;
        try {
            const context = new AudioContextType();
            if (Module._jb_audio_open(Math.round(context.sampleRate)) !== 0) {
                context.close();
                audio = { context: null, path: 'off' };  // the program said why; no second try
                return;
            }
            audio = { context: context, node: null, path: '', posted: 0, played: 0 };
            if (context.audioWorklet && typeof AudioWorkletNode === 'function') startWorklet(context);
            else startScriptProcessor(context);
            if (context.state === 'suspended') context.resume();
        } catch (err) {
            console.warn('juicebelt page: no sound: ' + errorText(err));
            audio = { context: null, path: 'off' };
        }
    }

    // --- saves that last: persistent storage, export and import ---------------------
    // At the first save the page asks the browser to keep its storage (a
    // browser may otherwise clear it when space runs short, or after a week
    // unused). The answer shows under the game's settings panel, with buttons
    // to export the saves to a file and to import them from one: the program
    // checks an imported file with its strict readers before it replaces
    // anything; once the new saves are in the browser's storage the page
    // starts again with them.
    const savesBox = document.getElementById('saves');
    const storageNote = document.getElementById('storage-note');
    const savesNote = document.getElementById('saves-note');
    const importFile = document.getElementById('import-file');
    const MAX_IMPORT_BYTES = 4 << 20;
    let persistence = 'unasked';  // 'asking', 'granted', 'not granted', 'unavailable'
    let importState = null;       // null, 'writing' (frames stopped until the sync), 'done'
    let lastErrorLine = '';

    const STORAGE_TEXTS = {
        'unasked': 'Nothing saved yet.',
        'asking': 'Asking the browser to keep the saves\u2026',
        'granted': 'Saves are kept: the browser will not clear them.',
        'not granted': 'The browser may clear saves when space runs short: export them to keep a copy.',
        'unavailable': 'This browser cannot promise to keep saves: export them to keep a copy.',
    };

    function askPersistence() {
        if (persistence !== 'unasked') return;
        const storage = navigator.storage;
        if (!storage || typeof storage.persist !== 'function') {
            persistence = 'unavailable';
            storageNote.textContent = STORAGE_TEXTS[persistence];
            return;
        }
        persistence = 'asking';
        storageNote.textContent = STORAGE_TEXTS[persistence];
        storage.persisted().then((already) => already || storage.persist()).then((kept) => {
            persistence = kept ? 'granted' : 'not granted';
            storageNote.textContent = STORAGE_TEXTS[persistence];
        }, (err) => {
            persistence = 'unavailable';
            storageNote.textContent = STORAGE_TEXTS[persistence];
            console.warn('juicebelt page: persistent storage: ' + errorText(err));
        });
    }

    // While the game cannot save its progress (the game's own notice says so
    // on the main page), the saves box says it too, with the cause, instead
    // of the storage's state; that comes back once a save works again.
    let unsavedShown = false;
    function updateUnsavedNote(now) {
        if (now.unsaved) {
            const text = 'Progress cannot be saved: ' + now.unsavedError +
                '. Free some space, or export the saves to keep a copy.';
            if (storageNote.textContent !== text) storageNote.textContent = text;
            unsavedShown = true;
        } else if (unsavedShown) {
            storageNote.textContent = STORAGE_TEXTS[persistence];
            unsavedShown = false;
        }
    }

    // The box sits under the settings panel's box (860 x 760 at the logical
    // screen's centre), only while the settings panel is open.
    function updateSavesBox(screenName) {
        const show = screenName === 'settings' || importState !== null;
        if (show) {
            const below = painter.logicalHeight / 2 + 410;
            const topLeft = painter.logicalToCss(110, below), bottomRight = painter.logicalToCss(970, below + 500);
            const box = canvas.getBoundingClientRect();
            savesBox.style.left = (box.left + topLeft.x) + 'px';
            savesBox.style.top = (box.top + topLeft.y) + 'px';
            savesBox.style.width = (bottomRight.x - topLeft.x) + 'px';
        }
        if (savesBox.hidden === show) savesBox.hidden = !show;
    }

    function exportSaves() {
        const text = rt('UTF8ToString')(Module._jb_export_saves());
        if (text === '') {
            savesNote.textContent = 'The saves could not be exported (the console says why).';
            return;
        }
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
        link.download = 'juicebelt-saves-' + new Date().toISOString().slice(0, 10) + '.json';
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
        savesNote.textContent = 'Saves exported to ' + link.download + '.';
    }

    function importChosen() {
        const file = importFile.files && importFile.files[0];
        importFile.value = '';
        if (!file) return;
        if (file.size > MAX_IMPORT_BYTES) {
            savesNote.textContent = 'Not imported: the file is larger than a save can be.';
            console.error('juicebelt page: import of saves refused, nothing changed: the file is too large');
            return;
        }
        file.text().then((text) => {
            lastErrorLine = '';
            const rc = Module.ccall('jb_import_saves', 'number', ['string'], [text]);
            if (rc !== 0) {
                const why = lastErrorLine.replace(/^.*nothing changed: /, '');
                savesNote.textContent = 'Not imported: ' + (why || 'the console says why') + '.';
                return;
            }
            savesNote.textContent = 'Imported. The game starts again with these saves\u2026';
            importState = 'writing';  // no more frames: nothing may save over the imported files
            if (!syncing && !syncAgain) savesSynced(storageBroken);
        }, (err) => {
            savesNote.textContent = 'Not imported: the file cannot be read (' + errorText(err) + ').';
        });
    }

    // After every sync of /data into the browser's storage: null when it worked.
    function savesSynced(error) {
        if (importState !== 'writing') return;
        if (error !== null) {
            savesNote.textContent = 'Imported, but the browser\'s storage refused the saves: ' + error;
            importState = 'done';
            return;
        }
        importState = 'done';
        location.reload();
    }

    // --- screen: full screen on the main page -------------------------------------
    // The button shows on the main page only (never over a level run), where
    // the browser allows full screen and the page is not already there or
    // installed as an app; full screen hides the browser's navigation where
    // it can and keeps the phone in portrait where that can be locked.
    const fullscreenButton = document.getElementById('fullscreen');
    const FULLSCREEN_CHECK_FRAMES = 15;
    let framesToFullscreenCheck = 0;

    function fullscreenAllowed() {
        const standalone = window.matchMedia && window.matchMedia('(display-mode: standalone)').matches;
        return !!document.fullscreenEnabled && !document.fullscreenElement && !standalone;
    }

    function updateFullscreenButton(screen) {
        const show = screen === 'main' && fullscreenAllowed();
        if (fullscreenButton.hidden === show) fullscreenButton.hidden = !show;
    }

    function enterFullscreen() {
        startAudio();
        const root = document.documentElement;
        if (!root.requestFullscreen) return;
        root.requestFullscreen({ navigationUI: 'hide' }).then(() => {
            fullscreenButton.hidden = true;
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(() => {});
        }, (err) => console.warn('juicebelt page: no full screen: ' + errorText(err)));
    }

    // --- installable and offline: the service worker (sw.js) ------------------------
    // Registered once the first frame is up, so its caching of the program
    // and assets never competes with the start. Where there is none (an
    // insecure address), the page simply runs online.
    function registerWorker() {
        if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
        navigator.serviceWorker.register('sw.js').catch((err) => {
            console.warn('juicebelt page: no offline copy: ' + errorText(err));
        });
    }

    // --- the painter ----------------------------------------------------------------
    // WebGL where the browser draws it on a graphics processor (which fills
    // the canvas; the page's thread only lists triangles), the 2D canvas
    // where it has none (WebGL in software there is read back to the page's
    // thread every frame), where the address says painter=2d, and for the
    // rest of the session once the WebGL context is lost: a canvas keeps the
    // kind of its first context, so the 2D painter gets a fresh canvas in
    // its place. painter=webgl takes WebGL even in software.
    const painterFiles = {
        texturePath: (id) => rt('UTF8ToString')(Module._jb_texture_path(id)),
        fontPath: (id) => rt('UTF8ToString')(Module._jb_font_path(id)),
        readFile: (path) => rt('FS').readFile(path),
        error: (text) => console.error(text),
    };

    function makePainter(kind, on) {
        if (kind !== '2d') {
            let gl = null;
            try {
                gl = window.JuicebeltGlPainter.create(on, painterFiles, kind === 'webgl');
            } catch (err) {
                console.warn('juicebelt page: WebGL cannot draw here (' + errorText(err) + '); drawing on a 2D canvas');
            }
            if (gl !== null) {
                if (on === canvas) gl.onLost = webglLost;
                return gl;
            }
            if (on === canvas) on = freshCanvas();
        }
        return new window.JuicebeltPainter(on, painterFiles);
    }

    function webglLost() {
        console.warn('juicebelt page: the WebGL context was lost; drawing on a 2D canvas from now on');
        const cap = painter.backingCap;
        painter = new window.JuicebeltPainter(freshCanvas(), painterFiles);
        painter.backingCap = cap;
    }

    // A new canvas in the place of the page's (its id, look and input).
    function freshCanvas() {
        const fresh = canvas.cloneNode(false);
        canvas.replaceWith(fresh);
        canvas = fresh;
        if (started) listenTo(fresh);
        return fresh;
    }

    function listenTo(c) {
        c.addEventListener('pointerdown', onPointerDown);
        c.addEventListener('pointermove', onPointerMove);
        c.addEventListener('pointerup', onPointerUp);
        c.addEventListener('pointercancel', onPointerUp);
        c.addEventListener('lostpointercapture', onPointerUp);
        c.addEventListener('contextmenu', (e) => e.preventDefault());
    }

    // --- start ------------------------------------------------------------------
    function start() {
        timings.runtimeReady = performance.now();
        if (failure !== null) return;
        budget = new window.JuicebeltPainter.FrameBudget(BUDGET_FRAMES, BUDGET_MS);
        const asked = /[?&]painter=(2d|webgl)(&|$)/.exec(location.search);
        painter = makePainter(asked ? asked[1] : 'auto', canvas);
        let rc;
        try {
            let query = location.search.replace(/^\?/, '');
            // The system's wish for less motion: fewer particles, little shake.
            if (window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches) {
                query += (query ? '&' : '') + 'reducedMotion=1';
            }
            rc = Module.ccall('jb_init', 'number', ['string'], [query]);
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
        fullscreenButton.addEventListener('click', enterFullscreen);
        document.getElementById('export-saves').addEventListener('click', exportSaves);
        document.getElementById('import-saves').addEventListener('click', () => importFile.click());
        importFile.addEventListener('change', importChosen);
        document.addEventListener('fullscreenchange', () => updateFullscreenButton(status().screen));
        listenTo(canvas);
        window.addEventListener('keydown', onKeyDown);
        document.addEventListener('visibilitychange', onVisibility);
        if (document.visibilityState === 'hidden') Module._jb_pause(1);
        frame(performance.now());  // the first picture now, not a compositor frame later
        registerWorker();
    }

    // Errors before the game runs (a missing asset package, a failed compile)
    // leave the page blank otherwise.
    window.addEventListener('error', (e) => {
        if (!started) fail('The game could not load: ' + (e.message || 'a file failed to load') + '.');
    });
    window.addEventListener('unhandledrejection', (e) => {
        if (!started) fail('The game could not load: ' + errorText(e.reason) + '.');
    });

    hold();

    // --- the program, fetched and compiled from the page's first moment ---------
    // The runtime script would start fetching juicebelt.wasm only once it is
    // itself downloaded and parsed, and compile it after that; here the
    // fetch and a streaming compile start before it (the asset package is
    // preloaded by index.html), so the compile runs while the script loads.
    // Without streaming compilation (or when the server's type for .wasm
    // refuses it) the bytes are compiled whole.
    const PROGRAM = 'juicebelt.wasm';
    function compileBytes() {
        return fetch(PROGRAM, { credentials: 'same-origin' }).then((r) => {
            if (!r.ok) throw new Error(PROGRAM + ': HTTP ' + r.status);
            return r.arrayBuffer();
        }).then((bytes) => WebAssembly.compile(bytes));
    }
    const program = typeof WebAssembly.compileStreaming === 'function'
        ? WebAssembly.compileStreaming(fetch(PROGRAM, { credentials: 'same-origin' })).catch(compileBytes)
        : compileBytes();
    program.catch(() => {});  // reported once the runtime asks for it (instantiate below)

    // The runtime's hook for making its instance: from the module compiled above.
    function instantiateProgram(imports, receive) {
        program.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
            .catch((err) => fail('The game\'s program (' + PROGRAM + ') could not be loaded: ' + errorText(err) + '.'));
        return {};  // the exports come later, through `receive`
    }

    window.Module = {
        preInit: [prepare],
        instantiateWasm: instantiateProgram,
        onRuntimeInitialized: start,
        onAbort: (what) => fail('The game could not load or stopped: ' + errorText(what) + '.'),
        print: (line) => console.log(line),
        printErr: (line) => {
            lastErrorLine = line;
            console.error(line);
        },
        jbSyncData: syncData,
    };

    window.juicebeltPage = { fail: fail };

    window.juicebelt = Object.freeze({
        get ready() { return started && failure === null; },
        get failure() { return failure; },
        // The answer to the persistent-storage request: 'unasked' (no save yet), 'asking',
        // 'granted', 'not granted' or 'unavailable'; the settings panel shows it.
        get persistence() { return persistence; },
        // 'pending', 'held', 'refused' (another tab has the game) or 'none' (no Web Locks).
        get lock() { return lockState; },
        status: status,
        frameTimes: frameTimes,
        drawTimes: drawTimes,
        timings: timings,
        // null before the first touch; then the AudioContext's state, or 'off' when there is no sound.
        get audio() { return audio === null ? null : audio.context === null ? 'off' : audio.context.state; },
        // How the sound is played: 'worklet', 'script-processor', 'worklet-loading', 'off'; null before a touch.
        get audioPath() { return audio === null ? null : audio.path; },
        // Frames the worklet has played from the game's mixer (0 on the other paths).
        get audioPlayed() { return audio === null || audio.played === undefined ? 0 : audio.played; },
        // The sound's context, for tests that interrupt it (suspend()); null before a touch.
        get audioContext() { return audio === null ? null : audio.context; },
        // Backing pixels per CSS pixel of the canvas (2 on a phone, lower once runs lagged).
        get backingRatio() { return painter === null ? null : painter.backingRatio(); },
        // The last drawn frame's logical screen (1080 wide, as tall as the canvas's shape).
        get logical() { return painter === null ? null : { width: painter.logicalWidth, height: painter.logicalHeight }; },
        // Logical draw-list point -> CSS pixel of the page (for tests that touch or read objects).
        logicalToCss: (x, y) => painter.logicalToCss(x, y),
        // 'webgl' or '2d': the painter drawing the canvas now.
        get painter() { return painter === null ? null : painter.kind; },
        // The canvas's [r, g, b] at backing-store points [[x, y], ...], as the player sees them.
        pixels: (points) => painter.readPixels(points),
        // For tests that compare the painters: a copy of the program's last
        // wire draw list, and a painter of either kind on a canvas of their
        // own, reading the program's files through wrap(files) when given.
        wireList: () => { const list = drawList(); return list === null ? null : list.slice(); },
        newPainter: (kind, on, wrap) => {
            const files = wrap ? wrap(painterFiles) : painterFiles;
            if (kind === 'webgl') return window.JuicebeltGlPainter.create(on, files, true);
            return new window.JuicebeltPainter(on, files);
        },
    });
})();
