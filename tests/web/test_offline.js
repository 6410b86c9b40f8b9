// The page as an installed phone game: it names a web manifest (portrait,
// standalone, our icons) and registers a service worker that caches the
// page, its program and its assets; with the network gone it starts again
// from that cache and plays a level; a new version served replaces the old
// cache and is what the next start loads. One server (one origin, one
// browser storage) for the whole run: it serves a copy of the built page that
// the update test changes, and going offline makes it drop every request.
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, before, after } = require('node:test');

const { Harness, waitStatus, PAGE_DIR } = require('./harness.js');
const { serve, address } = require('../../src/web/serve.js');

const h = new Harness();
const TIMEOUT = { timeout: 180000 };
let dir, server, base, context;
let offline = false;

before(async () => {
    await h.start();
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'jb-offline-'));
    fs.cpSync(PAGE_DIR, dir, { recursive: true });
    server = await serve(dir, 0);
    const [handler] = server.listeners('request');
    server.removeAllListeners('request');
    server.on('request', (req, res) => (offline ? req.socket.destroy() : handler(req, res)));
    base = address(server);
    context = await h.newContext();
});

after(async () => {
    if (context) await context.close();
    if (server) {
        server.close();
        server.closeAllConnections();
    }
    await h.stop();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

function cachedFiles() {
    const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
    return {
        version: sw.match(/const VERSION = '([^']+)'/)[1],
        files: JSON.parse(sw.match(/const FILES = (\[[^\]]*\])/)[1].replace(/'/g, '"')),
    };
}

// The page's caches and what the newest one holds, once the worker is active.
async function caches(page) {
    return page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const names = await window.caches.keys();
        const held = {};
        for (const name of names) {
            held[name] = (await (await window.caches.open(name)).keys()).map((r) => new URL(r.url).pathname);
        }
        return held;
    });
}

test('the page is installable: manifest, icons and an active service worker caching every file', TIMEOUT,
     async () => {
    const page = await context.newPage();
    await page.goto(base);
    await waitStatus(page, (s) => s.screen === 'main');
    const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const answer = await fetch(link.href);
        const json = await answer.json();
        const icons = [];
        for (const icon of json.icons) {
            const img = new Image();
            img.src = new URL(icon.src, link.href).href;
            await img.decode();
            icons.push([icon.sizes, img.naturalWidth + 'x' + img.naturalHeight]);
        }
        return { json, icons };
    });
    assert.strictEqual(manifest.json.name, 'Juicebelt');
    assert.strictEqual(manifest.json.display, 'standalone');
    assert.strictEqual(manifest.json.orientation, 'portrait');
    assert.match(manifest.json.theme_color, /^#[0-9a-f]{6}$/);
    assert.deepStrictEqual(manifest.icons, [['192x192', '192x192'], ['512x512', '512x512']]);

    const { version, files } = cachedFiles();
    for (const wanted of ['index.html', 'juicebelt.js', 'juicebelt.wasm', 'juicebelt.data', 'manifest.json']) {
        assert.ok(files.includes(wanted), wanted + ' in ' + files);
    }
    const held = await caches(page);
    assert.deepStrictEqual(Object.keys(held), ['juicebelt-' + version]);
    assert.deepStrictEqual(held['juicebelt-' + version].sort(), files.map((f) => '/' + f).sort());
    await page.close();
});

test('with the network off the game starts again from the cache and plays a level', TIMEOUT, async () => {
    const page = await context.newPage();
    await page.goto(base);
    await waitStatus(page, (s) => s.screen === 'main');
    await caches(page);
    offline = true;
    try {
        const refused = await page.evaluate(() => fetch('/not-cached.txt').then(() => 'answered', () => 'refused'));
        assert.strictEqual(refused, 'refused', 'the server is gone');
        await page.goto(base + '?autoplay=1&levels=1&speed=16');
        const won = await waitStatus(page, (s) => s.levelsWon >= 1 && s.autoplayDone, 100000);
        assert.ok(won.gold > 0, JSON.stringify(won));
        assert.strictEqual(await page.evaluate(() => window.juicebelt.failure), null);
    } finally {
        offline = false;
    }
    await page.close();
});

test('a new version served replaces the cached one, and the next start loads it', TIMEOUT, async () => {
    const page = await context.newPage();
    await page.goto(base);
    await waitStatus(page, (s) => s.screen === 'main');
    const old = cachedFiles().version;
    await caches(page);

    // What a new build serves: a changed page, and a worker with a new version.
    const html = path.join(dir, 'index.html');
    fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('<head>', '<head>\n<meta name="jb-build" content="next">'));
    const sw = path.join(dir, 'sw.js');
    fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace("const VERSION = '" + old + "'", "const VERSION = 'next'"));

    // The browser looks for a new worker on its own schedule; ask it now
    // (under this test driver the check itself may take up to a minute).
    page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update()).catch(() => {});
    let names = [];
    for (let i = 0; i < 500 && !(names.length === 1 && names[0] === 'juicebelt-next'); ++i) {
        await page.waitForTimeout(200);
        names = await page.evaluate(() => window.caches.keys());
    }
    assert.deepStrictEqual(names, ['juicebelt-next'], 'the new version\'s cache, the old one dropped');
    await page.reload();
    await waitStatus(page, (s) => s.screen === 'main');
    assert.strictEqual(await page.evaluate(() => document.querySelector('meta[name="jb-build"]')?.content), 'next');
    await page.close();
});
