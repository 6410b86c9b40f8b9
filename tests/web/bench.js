// The page's benchmark, run by hand (scripts/test_web.sh --bench); prints
// its figures, judges nothing:
//   - time from navigation to the main page drawn (the first frame whose
//     status screen is "main", painted) against a page that only draws one
//     rectangle, both from the same server in the same browser, the median of
//     several runs each, every run in a fresh context (empty storage, nothing
//     cached: the server forbids caching);
//   - time in jb_frame (steps + draw list + wire copy) and in painting the
//     canvas per animation frame, p50 / p99, over about 600 frames of a level
//     run played by the autoplay at speed 1, and over 2 400 frames from a
//     level's start through its win, the popup, the collect, the screen
//     fades and the gold counting up on the main page (every effect on: the
//     page's default without prefers-reduced-motion); the page's time per step at
//     speed 64 (about 64 steps a frame: steps dominate); against the native
//     headless autoplay's mean wall time per frame (build/release/src/app/
//     juicebelt, when built: steps only, no drawing) and the native page
//     frame of bench/web_front (a step, the draw list, its wire copy);
//   - the wall time of 600 animation frames of an autoplay level at speed 1
//     with the CPU throttled 4x (a mid-range phone's stand-in) at 390 x 844
//     and 3 device pixels per CSS pixel (goal: <= 10.5 s, 57 fps or more),
//     with the backing-store ratio the page ended at (it steps down from 2
//     when a run's frames lag), the WebGL and the 2D painter interleaved, in
//     two browsers: one compositing on the graphics processor as a phone's
//     does (here SwiftShader, the processor emulated on the CPU in Chromium's
//     GPU process, which the throttling leaves alone, as a phone's GPU works
//     beside its CPU), and headless Chromium's default, which composites in
//     software and so reads the WebGL picture back to the page's thread
//     every frame (a desktop without a usable GPU). A trace of each run
//     gives the busy milliseconds a frame of the page's thread and, apart,
//     of the GPU process (its work on a phone is the GPU's);
//   - the painting time per frame of each painter over the won level above;
//   - gzipped size of juicebelt.wasm + juicebelt.js (and the asset package).
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const { Harness, waitStatus, PAGE_DIR } = require('./harness.js');

const RUNS = Number(process.env.JB_BENCH_RUNS || 7);
const FRAMES = 600;
const WON_FRAMES = 2400;  // level 1 takes about 28 s at speed 1: its win, the popup and the main page after it
const THROTTLED_RUNS = Number(process.env.JB_BENCH_THROTTLED_RUNS || 3);
// Chromium switches for compositing on the graphics processor: SwiftShader
// as the GPU, which headless Chromium otherwise refuses to composite with.
const GPU_COMPOSITING = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
const PAINTERS = ['webgl', '2d'];
const HOT_CALLS = 2000, HOT_ROUNDS = 3;
const NATIVE_LEVELS = 5;  // enough frames for the printed wall time's two decimals
const ROOT = path.resolve(__dirname, '..', '..');

function median(xs) {
    const s = [...xs].sort((a, b) => a - b);
    return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}
function percentile(xs, p) {
    const s = [...xs].sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))];
}
const ms = (x) => x.toFixed(x < 0.1 ? 4 : x < 10 ? 2 : 0) + ' ms';
const kb = (x) => (x / 1024).toFixed(0) + ' KB';

async function loadTime(h, file, ready) {
    const times = [];
    for (let i = 0; i < RUNS; ++i) {
        const context = await h.newContext();
        const { page } = await h.open('', { context, file });
        const handle = await page.waitForFunction(ready, undefined, { timeout: 30000, polling: 'raf' });
        times.push(await handle.jsonValue());
        await context.close();
    }
    return times;
}

async function frameTimes(h, speed, levels, frames = FRAMES, painter = 'webgl') {
    const context = await h.newContext();
    const { page } = await h.open('autoplay=1&levels=' + levels + '&speed=' + speed + '&painter=' + painter, { context });
    await waitStatus(page, (s) => s.screen === 'run', 30000);
    const from = await page.evaluate(() => window.juicebelt.frameTimes.length);
    const start = await page.evaluate(() => window.juicebelt.status());
    await page.waitForFunction((n) => window.juicebelt.frameTimes.length >= n, from + frames,
                               { timeout: 120000 + frames * 50, polling: 200 });
    const got = await page.evaluate(([a, n]) => ({
        frame: window.juicebelt.frameTimes.slice(a, a + n),
        draw: window.juicebelt.drawTimes.slice(a, a + n),
        status: window.juicebelt.status(),
        painter: window.juicebelt.painter,
        ratio: window.juicebelt.backingRatio,
    }), [from, frames]);
    await context.close();
    got.steps = got.status.frames - start.frames;
    got.gameSeconds = got.status.gameTime - start.gameTime;
    return got;
}

// The native benchmark's loop in the page: jb_frame(1/60) called back to
// back (one fixed step, the draw list and its wire copy each), a few seconds
// into a level run the autoplay plays, as BM_PageFrame does natively; the
// mean milliseconds a call over `calls` calls, `rounds` times. The page's own
// frames stop meanwhile (the loop holds the page's thread).
async function hotLoop(h, calls, rounds) {
    const context = await h.newContext();
    const { page } = await h.open('autoplay=1&levels=all&seed=5&speed=1', { context });
    await waitStatus(page, (s) => s.screen === 'run', 30000);
    const means = await page.evaluate(([n, r]) => {
        for (let i = 0; i < 300; ++i) Module._jb_frame(1 / 60);  // 5 s of play, as the native page
        const out = [];
        for (let k = 0; k < r; ++k) {
            const t0 = performance.now();
            for (let i = 0; i < n; ++i) Module._jb_frame(1 / 60);
            out.push((performance.now() - t0) / n);
        }
        return out;
    }, [calls, rounds]);
    await context.close();
    return means;
}

// Busy milliseconds a frame of the page's thread and of the GPU process's
// threads (its main thread and the display compositor) in a trace of
// `frames` frames: the union of each thread's top-level tasks.
function busyPerFrame(events, frames) {
    const names = new Map();
    for (const e of events) {
        if (e.ph === 'M' && e.name === 'thread_name') names.set(e.pid + ':' + e.tid, e.args.name);
    }
    const tasks = new Map();  // thread -> [[start, end], ...]
    for (const e of events) {
        if (e.ph !== 'X' || !/(^|,)toplevel(,|$)/.test(e.cat) || !(e.dur > 0)) continue;
        const key = e.pid + ':' + e.tid;
        if (!tasks.has(key)) tasks.set(key, []);
        tasks.get(key).push([e.ts, e.ts + e.dur]);
    }
    const busy = (key) => {
        const spans = (tasks.get(key) || []).sort((a, b) => a[0] - b[0]);
        let total = 0, end = -Infinity;
        for (const [a, b] of spans) {
            if (b <= end) continue;
            total += b - Math.max(a, end);
            end = b;
        }
        return total;
    };
    let page = 0, gpu = 0;
    for (const [key, name] of names) {
        if (name === 'CrRendererMain') page += busy(key);
        else if (name === 'CrGpuMain' || name === 'VizCompositorThread') gpu += busy(key);
    }
    return { page: page / 1000 / frames, gpu: gpu / 1000 / frames };
}

// Wall milliseconds of FRAMES animation frames of a level run, CPU throttled
// `rate` times, with the painter asked for; traced for busyPerFrame().
async function throttledRun(h, rate, painter) {
    const context = await h.newContext();
    const { page } = await h.open('autoplay=1&levels=1&speed=1&painter=' + painter, { context });
    await waitStatus(page, (s) => s.screen === 'run', 30000);
    const cdp = await context.newCDPSession(page);
    const events = [];
    cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
    const traced = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.start', { transferMode: 'ReportEvents',
                                      traceConfig: { includedCategories: ['toplevel', '__metadata'] } });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    const wall = await page.evaluate((n) => new Promise((resolve) => {
        let count = 0;
        const t0 = performance.now();
        const step = () => (++count >= n ? resolve(performance.now() - t0) : requestAnimationFrame(step));
        requestAnimationFrame(step);
    }), FRAMES);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.send('Tracing.end');
    await traced;
    const ratio = await page.evaluate(() => window.juicebelt.backingRatio);
    const kind = await page.evaluate(() => window.juicebelt.painter);
    await context.close();
    return Object.assign({ wall, ratio, kind }, busyPerFrame(events, FRAMES));
}

// THROTTLED_RUNS runs of each painter, interleaved, in a browser started with `args`; printed.
async function throttledFigures(title, args) {
    const h = new Harness(args);
    await h.start();
    try {
        const runs = new Map(PAINTERS.map((p) => [p, []]));
        for (let i = 0; i < THROTTLED_RUNS; ++i) {
            for (const painter of PAINTERS) runs.get(painter).push(await throttledRun(h, 4, painter));
        }
        const fps = (wall) => ((FRAMES * 1000) / wall).toFixed(1);
        const range = (xs, f) => f(median(xs)) + ' (' + f(Math.min(...xs)) + ' .. ' + f(Math.max(...xs)) + ')';
        console.log(FRAMES + ' animation frames of a level run, CPU throttled 4x, 390 x 844 @3x, ' + title +
                    ', median (range) of ' + THROTTLED_RUNS + ' interleaved runs (goal: <= 10.50 s, 57 fps):');
        for (const [painter, list] of runs) {
            const walls = list.map((r) => r.wall / 1000);
            const drew = [...new Set(list.map((r) => r.kind))].join('/');
            console.log('  ' + painter.padEnd(5) + ' painter (drew with ' + drew +
                        '): ' + range(walls, (x) => x.toFixed(2)) + ' s, ' +
                        range(list.map((r) => (FRAMES * 1000) / r.wall), (x) => x.toFixed(1)) + ' fps; busy a frame: ' +
                        'page thread ' + range(list.map((r) => r.page), (x) => x.toFixed(2)) + ' ms, GPU process ' +
                        range(list.map((r) => r.gpu), (x) => x.toFixed(2)) + ' ms; pixels per CSS pixel at the end: ' +
                        list.map((r) => r.ratio).join(', ') + '   [' + walls.map((w) => w.toFixed(2)).join(', ') +
                        ' s = ' + list.map((r) => fps(r.wall)).join(', ') + ' fps]');
        }
    } finally {
        await h.stop();
    }
}

// The native headless autoplay over the first levels: frames and wall seconds.
function nativeFigure() {
    const game = path.join(ROOT, 'build', 'release', 'src', 'app', 'juicebelt');
    if (!fs.existsSync(game)) return null;
    const dataDir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'jb-bench-'));
    try {
        const args = ['--headless', '--autoplay', '--levels', String(NATIVE_LEVELS), '--mute', '--data-dir', dataDir];
        const out = execFileSync(game, args, { encoding: 'utf8', cwd: ROOT });
        const m = out.match(/(\d+) frames, ([\d.]+) s of game time in ([\d.]+) s wall/);
        return m ? { frames: Number(m[1]), wall: Number(m[3]) } : null;
    } finally {
        fs.rmSync(dataDir, { recursive: true, force: true });
    }
}

// The native page frame (one fixed step, the draw list and its wire copy) of
// bench/web_front, when built: the same work as one jb_frame at speed 1.
// Milliseconds, one figure per repetition (real time, as the page's clock).
function nativePageFrame(repetitions) {
    const bench = path.join(ROOT, 'build', 'release', 'bench', 'bench_web_front');
    if (!fs.existsSync(bench)) return null;
    const out = execFileSync(bench, ['--benchmark_filter=BM_PageFrame$', '--benchmark_format=json',
                                     '--benchmark_repetitions=' + repetitions],
                             { encoding: 'utf8', cwd: ROOT, stdio: ['ignore', 'pipe', 'ignore'] });
    const runs = JSON.parse(out).benchmarks.filter((b) => b.name === 'BM_PageFrame' && b.run_type !== 'aggregate');
    if (runs.length === 0) return null;
    return runs.map((run) => run.real_time * ({ ns: 1e-6, us: 1e-3, ms: 1 }[run.time_unit] || 1e-6));
}

function gzipped(file) {
    const p = path.join(PAGE_DIR, file);
    return fs.existsSync(p) ? zlib.gzipSync(fs.readFileSync(p), { level: 9 }).length : NaN;
}

async function main() {
    fs.copyFileSync(path.join(__dirname, 'bench_rect.html'), path.join(PAGE_DIR, 'bench_rect.html'));
    const h = new Harness();
    await h.start();
    try {
        const rect = await loadTime(h, 'bench_rect.html', () => window.rectDrawn);
        const game = await loadTime(h, '', () => window.juicebelt && window.juicebelt.timings.mainDrawn);
        console.log('navigation to first drawn frame, median of ' + RUNS + ' runs (headless Chromium, 390 x 844 @3x):');
        console.log('  one-rectangle page: ' + ms(median(rect)) + '   [' + rect.map(ms).join(', ') + ']');
        console.log('  game main page:     ' + ms(median(game)) + '   [' + game.map(ms).join(', ') + ']');
        console.log('  difference:         ' + ms(median(game) - median(rect)) + '   (goal: main page <= 150 ms)');

        const f = await frameTimes(h, 1, 1);
        console.log('level run, autoplay at speed 1, ' + f.frame.length + ' animation frames (' + f.steps +
                    ' fixed steps, ' + f.gameSeconds.toFixed(1) + ' s of game time):');
        console.log('  jb_frame (steps + draw list): p50 ' + ms(percentile(f.frame, 50)) + ', p99 ' +
                    ms(percentile(f.frame, 99)) + ', mean ' + ms(f.frame.reduce((a, b) => a + b, 0) / f.frame.length));
        console.log('  canvas painting:              p50 ' + ms(percentile(f.draw, 50)) + ', p99 ' +
                    ms(percentile(f.draw, 99)));
        // A whole won level and what follows it: the win popup, the collect,
        // the fades between the screens and the gold counting up; each
        // painter, interleaved.
        for (let round = 0; round < 2; ++round) {
            for (const painter of PAINTERS) {
                const won = await frameTimes(h, 1, 1, WON_FRAMES, painter);
                const both = won.frame.map((t, i) => t + (won.draw[i] || 0));
                console.log('a won level and the screens after it, ' + won.painter + ' painter, autoplay at speed 1, ' +
                            won.frame.length + ' animation frames (' + won.steps + ' fixed steps; last screen "' +
                            won.status.screen + '"; pixels per CSS pixel at the end ' + won.ratio + '):');
                console.log('  jb_frame: p50 ' + ms(percentile(won.frame, 50)) + ', p99 ' +
                            ms(percentile(won.frame, 99)) + ', max ' + ms(Math.max(...won.frame)) +
                            '; canvas painting: p50 ' + ms(percentile(won.draw, 50)) + ', p99 ' +
                            ms(percentile(won.draw, 99)) + '; the two together: p99 ' + ms(percentile(both, 99)) +
                            '   (goal: p99 < 4 ms)');
            }
        }
        // At speed 64 a frame runs about 64 steps and one draw list: the steps' cost.
        const fast = await frameTimes(h, 64, 'all');
        const fastTotal = fast.frame.reduce((a, b) => a + b, 0);
        console.log('  the same in the page at speed 64 (' + fast.steps + ' steps in ' + fast.frame.length +
                    ' frames): ' + ms(fastTotal / fast.steps) + ' a step, draw lists included');
        const native = nativeFigure();
        if (native) {
            console.log('  native headless autoplay, ' + NATIVE_LEVELS + ' levels (steps only, no drawing): ' +
                        native.frames + ' frames in ' + native.wall.toFixed(2) + ' s wall = ' +
                        ms((native.wall * 1000) / native.frames) + ' a frame');
        } else {
            console.log('  native figure: build/release/src/app/juicebelt not built (cmake --build --preset release)');
        }
        // Side by side: the page's loop, the native one, the page's again.
        const loopPage = await hotLoop(h, HOT_CALLS, HOT_ROUNDS);
        const pageFrames = nativePageFrame(HOT_ROUNDS);
        const loopPage2 = await hotLoop(h, HOT_CALLS, HOT_ROUNDS);
        const loops = [...loopPage, ...loopPage2];
        const spread = (xs) => ms(Math.min(...xs)) + ' .. ' + ms(Math.max(...xs));
        console.log('  page frame, the native benchmark\'s loop in the page (' + HOT_CALLS + ' jb_frame(1/60) calls ' +
                    'back to back, ' + loops.length + ' rounds): median ' + ms(median(loops)) + ' (' + spread(loops) + ')');
        if (pageFrames !== null) {
            const native = median(pageFrames);
            console.log('  native page frame (bench_web_front BM_PageFrame: a step, the draw list, its wire copy), ' +
                        pageFrames.length + ' repetitions: median ' + ms(native) + ' (' + spread(pageFrames) + ')');
            console.log('  page / native: ' + (median(loops) / native).toFixed(1) + 'x in the loop, ' +
                        (percentile(f.frame, 50) / native).toFixed(1) + 'x for the p50 animation frame ' +
                        '(goal: <= 4x)');
        } else {
            console.log('  native page frame: build/release/bench/bench_web_front not built');
        }
        await throttledFigures('compositing on the GPU (SwiftShader) as a phone', GPU_COMPOSITING);
        await throttledFigures('headless Chromium\'s software compositing', []);
        const wasm = gzipped('juicebelt.wasm'), js = gzipped('juicebelt.js'), data = gzipped('juicebelt.data');
        console.log('gzipped (level 9): juicebelt.wasm ' + kb(wasm) + ' + juicebelt.js ' + kb(js) + ' = ' +
                    kb(wasm + js) + '; asset package juicebelt.data ' + kb(data) + '; in all ' +
                    kb(wasm + js + data) + ' (goal <= 500 KB in all)');
    } finally {
        await h.stop();
        fs.rmSync(path.join(PAGE_DIR, 'bench_rect.html'), { force: true });
    }
}

main().catch((err) => {
    console.error(err);
    process.exit(1);
});
