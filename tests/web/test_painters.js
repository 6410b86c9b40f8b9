// The page's two painters in headless Chromium: the WebGL painter draws the
// picture the 2D painter draws (the same wire list, both on canvases of the
// page's size, compared pixel by pixel within a small tolerance for
// antialiasing and glyph placement); the page takes the 2D painter where it
// is asked to (painter=2d), has no WebGL or only WebGL in software (unless
// painter=webgl asks for it anyway), and moves to it on a fresh
// canvas when the WebGL context is lost, and goes on drawing and playing.
'use strict';

const assert = require('assert');
const { test, before, after } = require('node:test');

const { Harness, Touch, waitStatus, logicalPixels, near, LOGICAL } = require('./harness.js');

const h = new Harness();
const TIMEOUT = { timeout: 120000 };
const START = { x: 540, y: LOGICAL.height - 275, colour: [0.2, 0.72, 0.3] };
const TOP_BAR = { y: 20, colour: [0.95, 0.52, 0.16] };

before(() => h.start());
after(() => h.stop());

// Draws the page's current wire list with a painter of each kind on a
// canvas of the page's own CSS size, until both have every texture and font
// in, and compares the two pictures: the share of pixels whose colour
// differs by more than `far` in a channel, the mean difference, and where
// the worst pixels are (for the message).
// With `fixture`, the list is that one instead: every kind of command, with
// the tints, alphas, rotations and clips the screens may not show, and a
// test picture of its own (texture id FIXTURE_TEXTURE, half transparent).
async function comparePainters(page, far, fixture = false) {
    return page.evaluate(async ([farStep, useFixture, fixtureText]) => {
        const screen = document.getElementById('screen');
        let list = window.juicebelt.wireList(), wrap;
        if (useFixture) {
            const fixture = eval(fixtureText);  // the function below, as text
            const made = await fixture(list);
            list = made.list;
            wrap = made.wrap;
        }
        const make = (kind) => {
            const c = document.createElement('canvas');
            c.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;width:' + screen.clientWidth +
                              'px;height:' + screen.clientHeight + 'px';
            document.body.appendChild(c);
            return window.juicebelt.newPainter(kind, c, wrap);
        };
        const painters = [make('2d'), make('webgl')];
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        for (let i = 0; i < 200; ++i) {
            for (const p of painters) p.draw(list);
            if (painters.every((p) => p.pending() === 0)) break;
            await frame();
        }
        for (const p of painters) p.draw(list);
        const [a, b] = painters.map((p) => p.readImage());
        const width = painters[0].canvas.width, height = painters[0].canvas.height;
        let farCount = 0, sum = 0;
        const worst = [];
        for (let i = 0; i < a.length; i += 4) {
            const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
            sum += d;
            if (d > farStep) {
                ++farCount;
                if (worst.length < 5) worst.push([(i / 4) % width, Math.floor(i / 4 / width), d]);
            }
        }
        const pixels = width * height;
        return { kinds: painters.map((p) => p.kind), size: [width, height, painters[1].canvas.width,
                                                              painters[1].canvas.height],
                 farShare: farCount / pixels, mean: sum / pixels, worst };
    }, [far, fixture, '(' + fixtureList.toString() + ')']);
}

// Runs in the page: a wire list (the layout painter.js describes) on the
// page list's logical screen, and the files wrapper that serves its picture.
async function fixtureList(pageList) {
    const TEXTURE = 900;
    const c = document.createElement('canvas');
    c.width = 64;
    c.height = 48;
    const g = c.getContext('2d');
    const grad = g.createLinearGradient(0, 0, 64, 48);
    grad.addColorStop(0, 'rgba(255, 255, 255, 1)');
    grad.addColorStop(0.5, 'rgba(40, 200, 90, 0.5)');
    grad.addColorStop(1, 'rgba(30, 60, 220, 0.9)');
    g.fillStyle = grad;
    g.fillRect(0, 0, 64, 48);
    g.clearRect(40, 4, 16, 16);
    const bytes = new Uint8Array(await (await new Promise((r) => c.toBlob(r, 'image/png'))).arrayBuffer());
    const wrap = (files) => Object.assign({}, files, {
        texturePath: (id) => (id === TEXTURE ? '/fixture.png' : files.texturePath(id)),
        readFile: (path) => (path === '/fixture.png' ? bytes : files.readFile(path)),
    });
    const lw = pageList[5], lh = pageList[6];
    // The page's font: the first text command's.
    let font = -1;
    for (let i = 0; i < pageList[1]; ++i) {
        if (pageList[16 + i * 32] === 3) {
            font = pageList[16 + i * 32 + 25];
            break;
        }
    }
    const commands = [], glyphs = [], vertices = [], clips = [[100, 1200, 500, 300]];
    // A parallelogram's corners bl, br, tr, tl from its top-left, the top edge and the left edge.
    const quad = (x, y, ax, ay, bx, by) => [x + bx, y + by, x + ax + bx, y + ay + by, x + ax, y + ay, x, y];
    const rotated = (cx, cy, w, h, deg) => {
        const r = (deg * Math.PI) / 180, cs = Math.cos(r), sn = Math.sin(r);
        const x = cx - (w / 2) * cs + (h / 2) * sn, y = cy - (w / 2) * sn - (h / 2) * cs;
        return quad(x, y, w * cs, w * sn, -h * sn, h * cs);
    };
    const command = (kind, shape, clip, rgba, corners, uv, radius, texture, extra) => {
        const cmd = [kind, shape, clip, ...rgba, ...corners, ...uv, radius, texture, ...extra, 0];
        commands.push(cmd);
    };
    const noUv = Array(8).fill(0), fullUv = [0, 1, 1, 1, 1, 0, 0, 0], flippedUv = [1, 1, 0, 1, 0, 0, 1, 0];
    const none = [-1, 0, 0, 0, 0, 0];
    command(0, 0, 0, [1, 0.95, 0.85, 1], quad(0, 0, lw, 0, 0, lh), noUv, 0, -1, none);  // the ground
    command(0, 0, 0, [0.9, 0.2, 0.1, 0.6], rotated(300, 300, 400, 160, 30), noUv, 0, -1, none);
    command(0, 1, 0, [0.1, 0.5, 0.9, 0.8], rotated(750, 320, 420, 260, -12), noUv, 40, -1, none);
    command(0, 2, 0, [0.2, 0.8, 0.3, 0.5], rotated(540, 600, 500, 220, 20), noUv, 0, -1, none);
    for (let k = 0; k < 5; ++k) {
        const a = (k / 5) * 2 * Math.PI;
        vertices.push(300 + 180 * Math.cos(a), 900 + 160 * Math.sin(a));
    }
    command(1, 0, 0, [0.6, 0.3, 0.8, 0.7], Array(8).fill(0), noUv, 0, -1, [-1, 0, 0, 0, 0, 5]);
    command(2, 0, 0, [1, 0.5, 0.25, 0.7], rotated(760, 900, 384, 288, 15), fullUv, 0, TEXTURE, none);
    command(2, 0, 1, [1, 1, 1, 1], quad(200, 1150, 512, 0, 0, 384), flippedUv, 0, TEXTURE, none);
    const text = 'Juicy 42!';
    for (let k = 0; k < text.length; ++k) glyphs.push(text.codePointAt(k), 120 + 52 * k, 1750, 52);
    command(3, 0, 0, [0.2, 0.1, 0.6, 0.9], Array(8).fill(0), noUv, 0, -1, [font, 90, 70, 20, 0, text.length]);
    command(3, 0, 0, [0.9, 0.4, 0.1, 1], Array(8).fill(0), noUv, 0, -1, [font, 44.3, 34, 10, 0, text.length]);
    // The second text's glyphs: the same, smaller and lower.
    for (let k = 0; k < text.length; ++k) glyphs.push(text.codePointAt(k), 560 + 25.3 * k, 1900.4, 25.3);
    commands[commands.length - 1][29] = text.length;
    const f = [1, commands.length, glyphs.length / 4, vertices.length / 2, clips.length, lw, lh, 0.3, 0.3, 0.35, 1,
               0, 0, 0, 0, 0];
    for (const cmd of commands) f.push(...cmd);
    f.push(...glyphs, ...vertices);
    for (const clip of clips) f.push(...clip);
    return { list: new Float32Array(f), wrap };
}

test('the WebGL painter draws the picture the 2D painter draws, on the main page and in a run', TIMEOUT, async () => {
    const { page, context, errors } = await h.open('painter=webgl', { ownPainter: true });
    await waitStatus(page, (s) => s.screen === 'main');
    await page.waitForFunction(() => window.juicebelt.timings.mainDrawn !== null);
    assert.strictEqual(await page.evaluate(() => window.juicebelt.painter), 'webgl');
    for (const name of ['main page', 'level run']) {
        if (name === 'level run') {
            await new Touch(page).tap(START.x, START.y);
            await waitStatus(page, (s) => s.screen === 'run');
            await page.waitForTimeout(1500);  // fruit on the belt, the hint shown
        }
        const got = await comparePainters(page, 48);
        assert.deepStrictEqual(got.kinds, ['2d', 'webgl'], name);
        assert.strictEqual(got.size[0], got.size[2], name);
        assert.strictEqual(got.size[1], got.size[3], name);
        // Edges and glyphs are antialiased a little differently (about 0.05 %
        // of the pixels, mean 0.4 steps); a missing or misplaced object, a
        // wrong tint, colour or blend shows far more.
        assert.ok(got.farShare < 0.005, name + ': ' + JSON.stringify(got));
        assert.ok(got.mean < 1.5, name + ': ' + JSON.stringify(got));
    }
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('the WebGL painter draws every kind of command as the 2D painter does: tints, alphas, turns, clips', TIMEOUT,
     async () => {
    const { page, context, errors } = await h.open('', { ownPainter: true });
    await waitStatus(page, (s) => s.screen === 'main');
    await page.waitForFunction(() => window.juicebelt.timings.mainDrawn !== null);
    const got = await comparePainters(page, 48, true);
    assert.deepStrictEqual(got.kinds, ['2d', 'webgl']);
    assert.ok(got.farShare < 0.005, JSON.stringify(got));
    assert.ok(got.mean < 1.5, JSON.stringify(got));
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('the 2D painter draws where the address asks for it or WebGL is missing or in software', TIMEOUT, async () => {
    const noWebGl = async (page) => {
        await page.addInitScript(() => {
            const getContext = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (kind, options) {
                return /webgl/.test(kind) ? null : getContext.call(this, kind, options);
            };
        });
    };
    // [name, query, set-up before the page loads, the painter wanted; 'gpu':
    // WebGL where the browser has it on a graphics processor, else 2d]
    const cases = [['painter=2d', 'painter=2d', null, '2d'], ['no WebGL', '', noWebGl, '2d'],
                   ['no WebGL, painter=webgl asked', 'painter=webgl', noWebGl, '2d'], ['default', '', null, 'gpu'],
                   ['painter=webgl', 'painter=webgl', null, 'webgl'],
                   ['another painter= value', 'painter=x', null, 'gpu']];
    for (const [name, query, route, want] of cases) {
        const { page, context, errors } = await h.open(query, { route, ownPainter: true });
        await waitStatus(page, (s) => s.screen === 'main');
        await page.waitForFunction(() => window.juicebelt.timings.mainDrawn !== null);
        await page.waitForTimeout(300);
        const onGpu = await page.evaluate(() => {
            const gl = document.createElement('canvas').getContext('webgl');
            return gl !== null && !window.JuicebeltGlPainter.drawsInSoftware(gl);
        });
        const expected = want === 'gpu' ? (onGpu ? 'webgl' : '2d') : want;
        assert.strictEqual(await page.evaluate(() => window.juicebelt.painter), expected, name);
        const [topBar, start] = await logicalPixels(page, [[540, TOP_BAR.y], [START.x - 300, START.y]]);
        assert.ok(near(topBar, TOP_BAR.colour), name + ': top bar ' + topBar);
        assert.ok(near(start, START.colour), name + ': start button ' + start);
        assert.deepStrictEqual(errors, [], name);
        await context.close();
    }
});

test('a lost WebGL context moves the page to the 2D painter on a fresh canvas, and play goes on', TIMEOUT, async () => {
    const { page, context, errors } = await h.open('painter=webgl', { ownPainter: true });
    await waitStatus(page, (s) => s.screen === 'main');
    await page.waitForFunction(() => window.juicebelt.timings.mainDrawn !== null);
    const warnings = [];
    page.on('console', (m) => {
        if (m.type() === 'warning') warnings.push(m.text());
    });
    const lost = await page.evaluate(() => {
        const c = document.getElementById('screen');
        const gl = c.getContext('webgl2') || c.getContext('webgl');
        const ext = gl && gl.getExtension('WEBGL_lose_context');
        if (!ext) return false;
        window.oldScreen = c;
        ext.loseContext();
        return true;
    });
    assert.ok(lost, 'the page\'s canvas has a WebGL context that can be lost');
    await page.waitForFunction(() => window.juicebelt.painter === '2d');
    assert.ok(await page.evaluate(() => document.getElementById('screen') !== window.oldScreen &&
                                        !document.body.contains(window.oldScreen)));
    assert.ok(warnings.some((w) => /WebGL context was lost/.test(w)), warnings.join('\n'));
    await page.waitForTimeout(300);
    const [topBar, start] = await logicalPixels(page, [[540, TOP_BAR.y], [START.x - 300, START.y]]);
    assert.ok(near(topBar, TOP_BAR.colour), 'top bar ' + topBar);
    assert.ok(near(start, START.colour), 'start button ' + start);
    // Touch reaches the game through the new canvas.
    await new Touch(page).tap(START.x, START.y);
    await waitStatus(page, (s) => s.screen === 'run');
    assert.deepStrictEqual(errors, []);
    await context.close();
});
