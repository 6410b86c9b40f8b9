// A plain headless-Chromium picture of the page, taken the way a person
// takes one from the command line (--screenshot after a budget of virtual
// time, no test driver in the page): it shows the main page, not black. The
// picture is read back through a page of its own (a canvas) to sample pixels.
'use strict';

const assert = require('assert');
const { execFile } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, before, after } = require('node:test');

const { Harness, LOGICAL, near } = require('./harness.js');

const h = new Harness();
const TIMEOUT = { timeout: 120000 };
const WINDOW = { width: 390, height: 844 };

before(() => h.start());
after(() => h.stop());

// Chromium from the command line with the flags a careful person passes.
function screenshot(url, file, budget) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'jb-shot-profile-'));
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                  '--window-size=' + WINDOW.width + ',' + WINDOW.height, '--virtual-time-budget=' + budget,
                  '--screenshot=' + file, url];
    if (process.getuid?.() === 0) args.unshift('--no-sandbox');
    return new Promise((resolve, reject) => {
        execFile(process.env.JB_CHROMIUM || 'chromium', args, { timeout: 60000 }, (err) => {
            fs.rmSync(profile, { recursive: true, force: true });
            if (err) reject(err);
            else resolve();
        });
    });
}

// [r, g, b] of the PNG at the given CSS points of the picture.
async function pixelsOf(file, points) {
    const context = await h.browser.newContext();
    const page = await context.newPage();
    const data = 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
    const got = await page.evaluate(async ([src, pts]) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const ctx = c.getContext('2d');
        ctx.drawImage(img, 0, 0);
        return { width: img.width, height: img.height,
                 pixels: pts.map(([x, y]) => Array.from(ctx.getImageData(Math.floor(x), Math.floor(y), 1, 1).data.slice(0, 3))) };
    }, [data, points]);
    await context.close();
    return got;
}

test('a command-line screenshot after a virtual-time budget shows the main page', TIMEOUT, async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'jb-shot-'));
    try {
        const file = path.join(dir, 'shot.png');
        await screenshot(h.base, file, 5000);
        // The logical screen fitted into the window, centred (device pixel ratio 1).
        const scale = Math.min(WINDOW.width / LOGICAL.width, WINDOW.height / LOGICAL.height);
        const ox = (WINDOW.width - LOGICAL.width * scale) / 2, oy = (WINDOW.height - LOGICAL.height * scale) / 2;
        const at = (x, y) => [ox + x * scale, oy + y * scale];
        // The top bar, the start button and the main page's background.
        // (The screen takes the window's shape; the start button sits 275 above its bottom.)
        const startY = LOGICAL.height - 275;
        const { width, height, pixels } = await pixelsOf(file, [at(540, 20), at(200, startY), at(60, startY)]);
        assert.deepStrictEqual([width, height], [WINDOW.width, WINDOW.height]);
        assert.ok(near(pixels[0], [0.95, 0.52, 0.16], 12), 'top bar ' + pixels[0]);
        assert.ok(near(pixels[1], [0.2, 0.72, 0.3], 12), 'start button ' + pixels[1]);
        assert.ok(near(pixels[2], [0.99, 0.94, 0.82], 12), 'background ' + pixels[2]);
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
});
