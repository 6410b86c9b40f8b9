// What the browser tests and the benchmark share: the built page served on
// the loopback address, Debian's Chromium driven headless through
// playwright-core (installed under build/ by scripts/test_web.sh), a phone's
// touch viewport, and small helpers that read the page's test hook
// (window.juicebelt) and touch the logical screen.
//
// Rule a caller must know: start() before the first page and stop() after
// the last; every page gets a context of its own (its own browser storage)
// unless one is passed in. JB_WEB_PAINTER=webgl (or 2d) in the environment
// opens every page with that painter (headless Chromium has no GPU, so the
// page's own choice there is the 2D painter).
'use strict';

const fs = require('fs');
const path = require('path');

const { serve, address } = require('../../src/web/serve.js');

const ROOT = path.resolve(__dirname, '..', '..');
const PAGE_DIR = process.env.JB_WEB_PAGE_DIR || path.join(ROOT, 'build', 'web', 'page');
const NODE_MODULES = process.env.JB_WEB_NODE_MODULES || path.join(ROOT, 'build', 'web-test', 'node_modules');
const CHROMIUM = process.env.JB_CHROMIUM || '/usr/bin/chromium';
const PAINTER = process.env.JB_WEB_PAINTER || '';

// A phone in portrait: 390 x 844 CSS pixels at 3 device pixels each, touch.
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
// The logical screen the game takes on that phone: 1080 wide and as tall as
// the canvas's shape (9:19.5, within 9:16 .. 9:21), so no letterbox bars.
const LOGICAL = { width: 1080, height: Math.round(1080 * PHONE.viewport.height / PHONE.viewport.width) };

class Harness {
    // `args`: more command-line switches for Chromium.
    constructor(args = []) {
        this.args = args;
    }

    async start() {
        if (!fs.existsSync(path.join(PAGE_DIR, 'index.html'))) {
            throw new Error('no built page in ' + PAGE_DIR + ' (run scripts/build_web.sh)');
        }
        const { chromium } = require(path.join(NODE_MODULES, 'playwright-core'));
        this.server = await serve(PAGE_DIR, 0);
        this.base = address(this.server);
        this.browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: this.args });
    }

    async stop() {
        if (this.browser) await this.browser.close();
        if (this.server) {
            this.server.close();
            this.server.closeAllConnections();
        }
    }

    async newContext() {
        return this.browser.newContext(PHONE);
    }

    // Opens `file` (default the game's page) with `query`; `errors` collects
    // console errors, uncaught page errors and failed requests as text.
    // `ownPainter` keeps JB_WEB_PAINTER out of the query (tests of the
    // painter's choice).
    async open(query = '', options = {}) {
        const context = options.context || (await this.newContext());
        const page = await context.newPage();
        const errors = [];
        page.on('console', (m) => {
            if (m.type() === 'error') errors.push('console: ' + m.text());
        });
        page.on('pageerror', (e) => errors.push('page error: ' + e.message));
        page.on('requestfailed', (r) => {
            // A navigation (a reload) cancels what was in flight, such as the
            // page's start-up hold request: no fault of the page.
            if ((r.failure() || {}).errorText === 'net::ERR_ABORTED') return;
            errors.push('request failed: ' + r.url());
        });
        if (options.route) await options.route(page);
        // JB_WEB_PAINTER=webgl runs every test on the WebGL painter, =2d on the 2D one.
        if (PAINTER && !options.file && !options.ownPainter && !/(^|&)painter=/.test(query)) {
            query += (query ? '&' : '') + 'painter=' + PAINTER;
        }
        await page.goto(this.base + (options.file || '') + (query ? '?' + query : ''));
        return { page, context, errors };
    }
}

// Waits until the page's game runs and `pred(status, arg)` holds (pred runs
// in the page: it sees only its arguments); returns that status.
async function waitStatus(page, pred, timeout = 30000, arg = null) {
    const handle = await page.waitForFunction(
        '(() => { const j = window.juicebelt; if (!j || !j.ready) return false; const s = j.status(); ' +
            'return (' + pred.toString() + ')(s, ' + JSON.stringify(arg) + ') ? s : false; })()',
        undefined, { timeout, polling: 50 });
    return handle.jsonValue();
}

async function status(page) {
    return page.evaluate(() => window.juicebelt.status());
}

// The letterbox as the test works it out from the canvas's own size: backing
// pixels per logical pixel and the screen's offset (centred).
async function letterbox(page) {
    const c = await page.evaluate(() => {
        const el = document.getElementById('screen');
        return { width: el.width, height: el.height, cssWidth: el.clientWidth, cssHeight: el.clientHeight,
                 logical: (window.juicebelt && window.juicebelt.logical) || null };
    });
    // The logical screen the page uses now: the phone's shape, or 1080 x 1920
    // with bars where the window's shape is outside the portrait range.
    const logical = c.logical || LOGICAL;
    const scale = Math.min(c.width / logical.width, c.height / logical.height);
    return Object.assign(c, {
        scale,
        offsetX: (c.width - logical.width * scale) / 2,
        offsetY: (c.height - logical.height * scale) / 2,
        dpr: c.width / c.cssWidth,
    });
}

// A logical point -> CSS pixel of the page.
function toCss(box, x, y) {
    return { x: (box.offsetX + x * box.scale) / box.dpr, y: (box.offsetY + y * box.scale) / box.dpr };
}

// The canvas's pixels [r, g, b] at backing-store points [[x, y], ...], read
// through the page's painter (a WebGL canvas has no 2D context to read).
async function backingPixels(page, points) {
    return page.evaluate((pts) => window.juicebelt.pixels(pts), points);
}

// The canvas's pixels at logical points, read in one go with the letterbox
// they are placed by (the page may give its canvas fewer pixels between two
// calls when its frames lag).
async function logicalPixels(page, points) {
    return page.evaluate(([pts, fallback]) => {
        const el = document.getElementById('screen');
        const logical = (window.juicebelt && window.juicebelt.logical) || fallback;
        const scale = Math.min(el.width / logical.width, el.height / logical.height);
        const offsetX = (el.width - logical.width * scale) / 2, offsetY = (el.height - logical.height * scale) / 2;
        return window.juicebelt.pixels(pts.map(([x, y]) => [offsetX + x * scale, offsetY + y * scale]));
    }, [points, LOGICAL]);
}

// Touch input through the browser's own touch pipeline (as a phone sends it).
class Touch {
    constructor(page) {
        this.page = page;
        this.cdp = null;
        this.down = new Map();  // id -> {x, y} in CSS pixels
    }
    async send(type) {
        if (this.cdp === null) this.cdp = await this.page.context().newCDPSession(this.page);
        const touchPoints = [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id }));
        await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    }
    async press(id, logicalX, logicalY) {
        const box = await letterbox(this.page);
        this.down.set(id, toCss(box, logicalX, logicalY));
        await this.send('touchStart');
    }
    async release(id) {
        this.down.delete(id);
        await this.send('touchEnd');
    }
    async tap(logicalX, logicalY) {
        await this.press(1, logicalX, logicalY);
        await this.page.waitForTimeout(60);
        await this.release(1);
    }
}

// colour [r, g, b] 0..255 against want [r, g, b] 0..1, within `tolerance` steps.
function near(got, want, tolerance = 8) {
    return got.every((v, i) => Math.abs(v - Math.round(want[i] * 255)) <= tolerance);
}

module.exports = { Harness, Touch, waitStatus, status, letterbox, toCss, backingPixels, logicalPixels, near, LOGICAL,
                   PAGE_DIR };
