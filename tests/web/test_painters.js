// The page's two painters in headless Chromium: the WebGL painter draws the
// picture the 2D painter draws (the same wire list, both on canvases of the
// page's size, compared pixel by pixel within a small tolerance for
// antialiasing and glyph placement); the page takes the 2D painter where it
// is asked to (painter=2d) or has no WebGL, and moves to it on a fresh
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
async function comparePainters(page, far) {
    return page.evaluate(async (farStep) => {
        const screen = document.getElementById('screen');
        const list = window.juicebelt.wireList();
        const make = (kind) => {
            const c = document.createElement('canvas');
            c.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;width:' + screen.clientWidth +
                              'px;height:' + screen.clientHeight + 'px';
            document.body.appendChild(c);
            return window.juicebelt.newPainter(kind, c);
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
    }, far);
}

test('the WebGL painter draws the picture the 2D painter draws, on the main page and in a run', TIMEOUT, async () => {
    const { page, context, errors } = await h.open('', { ownPainter: true });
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

test('the 2D painter draws where the address asks for it or the browser has no WebGL', TIMEOUT, async () => {
    const noWebGl = async (page) => {
        await page.addInitScript(() => {
            const getContext = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (kind, options) {
                return /webgl/.test(kind) ? null : getContext.call(this, kind, options);
            };
        });
    };
    // [name, query, set-up before the page loads, the painter wanted]
    const cases = [['painter=2d', 'painter=2d', null, '2d'], ['no WebGL', '', noWebGl, '2d'],
                   ['default', '', null, 'webgl'], ['another painter= value', 'painter=webgl', null, 'webgl']];
    for (const [name, query, route, want] of cases) {
        const { page, context, errors } = await h.open(query, { route, ownPainter: true });
        await waitStatus(page, (s) => s.screen === 'main');
        await page.waitForFunction(() => window.juicebelt.timings.mainDrawn !== null);
        await page.waitForTimeout(300);
        assert.strictEqual(await page.evaluate(() => window.juicebelt.painter), want, name);
        const [topBar, start] = await logicalPixels(page, [[540, TOP_BAR.y], [START.x - 300, START.y]]);
        assert.ok(near(topBar, TOP_BAR.colour), name + ': top bar ' + topBar);
        assert.ok(near(start, START.colour), name + ': start button ' + start);
        assert.deepStrictEqual(errors, [], name);
        await context.close();
    }
});

test('a lost WebGL context moves the page to the 2D painter on a fresh canvas, and play goes on', TIMEOUT, async () => {
    const { page, context, errors } = await h.open('', { ownPainter: true });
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
